#pragma once

#include "store/installer.h"

namespace kalvestra::admin {

// The report layouts built into the tool, each under its file name.
QList<store::InstalledFile> reportLayouts();

} // namespace kalvestra::admin
