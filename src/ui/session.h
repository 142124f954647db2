#pragma once

#include "core/clock.h"
#include "core/context.h"
#include "core/prompter.h"
#include "store/database.h"
#include "store/installation.h"
#include "store/locks.h"

#include <functional>

namespace kalvestra::ui {

// What every window of a run works with: the working context, the installation and its open
// database, the locks, the message service and the clock. Owned by the application; windows get
// it by reference.
struct Session
{
    Context &context;
    store::Installation installation;
    store::Database &db;
    store::LockService &locks;
    Prompter &prompter;
    const Clock &clock;
    // Renews the main window's caption from the context (NaglG).
    std::function<void()> refreshCaption = [] {};
};

} // namespace kalvestra::ui
