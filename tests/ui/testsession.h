#pragma once

#include "store/locks.h"
#include "store/testdatabase.h"
#include "support/fixedclock.h"
#include "support/scriptedprompter.h"
#include "ui/session.h"

// What a window of the program works with, for a test: a fresh database on the engine of the
// run, its locks, the working context, scripted messages and a fixed clock. The caption
// refreshes are counted.
class TestSession
{
public:
    explicit TestSession(const QDateTime &now)
        : locks(database.folder(), database.settings())
        , context(database.folder() + QStringLiteral("/PROG"))
        , clock(now)
        , session{context,
                  kalvestra::store::Installation(database.folder()),
                  database.db(),
                  locks,
                  prompter,
                  clock,
                  [this] { ++captions; }}
    { }

    kalvestra::store::Database &db() { return database.db(); }

    TestDatabase database;
    kalvestra::store::LockService locks;
    kalvestra::Context context;
    kalvestra::test::ScriptedPrompter prompter;
    kalvestra::test::FixedClock clock;
    int captions = 0;
    kalvestra::ui::Session session;
};
