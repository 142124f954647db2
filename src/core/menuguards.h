#pragma once

#include "context.h"

namespace kalvestra {

class Prompter;

// The guard of "Wysyłka": whether the dispatch window may open after the month's control.
bool dispatchAllowed(const Context &context, Prompter &prompter);

// The guard of "Reorganizacja roku": only an administrator (an id beginning "admin") may close
// the year.
bool reorganisationAllowed(const Context &context, Prompter &prompter);

} // namespace kalvestra
