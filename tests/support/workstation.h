#pragma once

#include "core/clock.h"
#include "core/prompter.h"
#include "store/installation.h"
#include "store/locks.h"
#include "store/serverclock.h"
#include "ui/session.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace kalvestra::test {

// Another workstation, for the tests that run the program's rules in a second process: a session
// on the installation of a program folder. Every message is written out as one line
// "komunikat: <text>" (carriage returns as '|') and answered with the default button, Yes for a
// question.
class Workstation final : public Prompter
{
public:
    explicit Workstation(const QString &programFolder)
        : m_context(programFolder)
        , m_installation(store::Installation::fromProgramFolder(programFolder))
        , m_db(m_installation.openDatabase())
        , m_locks(m_installation)
        , m_clock(store::sessionClock(m_installation.connection()))
        , m_session{m_context, m_installation, *m_db, m_locks, *this, *m_clock}
    { }

    ui::Session &session() { return m_session; }

    Answer ask(const Message &message) override
    {
        QString text = message.text;
        text.replace(QLatin1Char('\r'), QLatin1Char('|'));
        say("komunikat: " + text.toStdString());
        switch (message.buttons) {
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
            return Answer::Yes;
        case Buttons::RetryCancel:
            return message.defaultButton == 0 ? Answer::Retry : Answer::Cancel;
        case Buttons::AbortRetryIgnore:
            return Answer::Retry;
        case Buttons::OkCancel:
        case Buttons::Ok:
            break;
        }
        return Answer::Ok;
    }
    void notify(const QString &, int) override { }

    static void say(const std::string &line)
    {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }

    // Keeps the session, and whatever it holds, until the test closes the standard input.
    static void holdUntilStdinCloses()
    {
        std::string line;
        while (std::getline(std::cin, line)) { }
    }

private:
    Context m_context;
    store::Installation m_installation;
    std::unique_ptr<store::Database> m_db;
    store::LockService m_locks;
    std::unique_ptr<const Clock> m_clock; // as the program chooses it
    ui::Session m_session;
};

} // namespace kalvestra::test
