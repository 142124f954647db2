#pragma once

#include "context.h"

namespace kalvestra {

class Prompter;

// The main window's caption before the login.
QString startupCaption();

// `NaglG`: the main window's caption from the working context: the program and version, the
// reporting port's name in capitals, the processed month's name in capitals, the year and the
// agent.
QString NaglG(const Context &context, Prompter &prompter);

} // namespace kalvestra
