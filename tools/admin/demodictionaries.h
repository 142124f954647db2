#pragma once

#include "store/installer.h"

namespace kalvestra::admin {

// The demonstration dictionaries built into the tool, one per table.
QList<store::DictionarySource> demoDictionaries();

} // namespace kalvestra::admin
