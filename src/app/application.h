#pragma once

#include "core/clock.h"
#include "core/context.h"
#include "core/errorhandler.h"
#include "store/database.h"
#include "store/installation.h"
#include "store/locks.h"
#include "ui/messages/qtprompter.h"
#include "ui/session.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QCoreApplication;

namespace kalvestra::ui {
class GuardedApplication;
class logow;
} // namespace kalvestra::ui

namespace kalvestra::app {

class MainWindow;

// Qt's own texts (the file and print dialogs, the print preview and its toolbar, the line edits'
// menu) in Polish like the rest of the program, whatever the system's language: to be called
// before any window is made. False where this system has no Polish translation of Qt (Debian's
// package qt6-translations-l10n); those texts then stay English.
bool installPolishQtTexts(QCoreApplication &application);

// The running program: its working context, database, locks, messages and main window. start()
// carries out the start-up up to the login window; `finished` tells the caller to end the event
// loop (the login closed without success, the first configuration cancelled, "Koniec").
class Application : public QObject
{
    Q_OBJECT

public:
    Application(ui::GuardedApplication &qapp, const QString &programFolder);
    ~Application() override;

    // False when the program must end at once (no users table, no database).
    bool start();

    MainWindow &mainWindow() { return *m_mainWindow; }
    Context &context() { return m_context; }
    ui::Session &session() { return *m_session; }

Q_SIGNALS:
    void finished();

private:
    bool openDatabase();
    void showLogin();
    void loggedIn();
    void koniec();
    void refreshCaption();
    void setBackground(const QString &picture);
    template <typename Window> std::function<void()> opens(bool onReportTables = false);

    ui::GuardedApplication &m_qapp;
    Context m_context;
    store::Installation m_installation;
    ui::QtPrompter m_prompter;
    Blad_prog m_errorHandler;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<store::Database> m_db;
    std::unique_ptr<const Clock> m_clock; // the server's on PostgreSQL, this computer's on SQLite
    std::unique_ptr<store::LockService> m_locks;
    std::unique_ptr<ui::Session> m_session;
    std::unique_ptr<ui::logow> m_login; // hidden after the login, holding the user's lock
};

} // namespace kalvestra::app
