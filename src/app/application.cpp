#include "application.h"

#include "core/caption.h"
#include "core/inifile.h"
#include "core/menuguards.h"
#include "mainmenu.h"
#include "mainwindow.h"
#include "store/backup.h"
#include "store/schemasql.h"
#include "store/serverclock.h"
#include "store/storeerror.h"
#include "ui/archiwizacja/archiwizacja.h"
#include "ui/base/reporttables.h"
#include "ui/dane_sszua/dane_sszua.h"
#include "ui/do_konfig/do_konfig.h"
#include "ui/errors/boundary.h"
#include "ui/errors/guardedapplication.h"
#include "ui/errors/storefailure.h"
#include "ui/indeks/indeks.h"
#include "ui/info/info.h"
#include "ui/kontrol_weja/kontrol_weja.h"
#include "ui/listow/listow.h"
#include "ui/logow/logow.h"
#include "ui/messages/transientnotice.h"
#include "ui/nowy_forma/nowy_forma.h"
#include "ui/okresy/okresy.h"
#include "ui/uzytkow/uzytkow.h"
#include "ui/wyb_portu/wyb_portu.h"
#include "ui/wyk_expa/wyk_expa.h"
#include "ui/wyk_sta/wyk_sta.h"
#include "ui/zmhasla/zmhasla.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QResource>
#include <QScreen>
#include <QTranslator>

namespace kalvestra::app {
namespace {

const QString noUsersTable = QStringLiteral("Brak zbioru \"nr 1\". Przetwarzanie nie może być zrealizowane.");

// Mirrors the working context into the user's INI file. The file is a copy only (every login
// takes the context from the tables): a file that cannot be written is told, and the work goes on.
void mirrorContext(const Context &context, Prompter &prompter)
{
    try {
        save_pele(context);
    } catch (const IniFileError &e) {
        prompter.ask(dorventa(e.message(), Buttons::Ok, Icon::Exclamation));
    }
}

// The desktop entry's icon at the sizes the build rendered it (src/app/CMakeLists.txt): pixels
// used in place, so that no SVG plug-in loads and no image is decoded before the login window.
QIcon windowIcon()
{
    QIcon icon;
    for (const int size : {KALVESTRA_ICON_SIZES}) {
        const QResource pixels(QStringLiteral(":/icons/kalvestra-%1.argb").arg(size));
        icon.addPixmap(QPixmap::fromImage(QImage(pixels.data(), size, size, QImage::Format_ARGB32_Premultiplied),
                                          Qt::NoFormatConversion));
    }
    return icon;
}

} // namespace

bool installPolishQtTexts(QCoreApplication &application)
{
    auto translator = std::make_unique<QTranslator>(&application);
    if (!translator->load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator.get()))
        return false;
    // The application owns it from here on.
    translator.release();
    return true;
}

Application::Application(ui::GuardedApplication &qapp, const QString &programFolder)
    : m_qapp(qapp)
    , m_context(programFolder)
    , m_installation(store::Installation::fromProgramFolder(programFolder))
    // A session taken over ends every event loop at once, without asking any window to close.
    , m_errorHandler(m_prompter, ui::endingTakenSession(m_prompter, [] { QCoreApplication::exit(1); }))
    , m_mainWindow(std::make_unique<MainWindow>(m_context))
{ }

Application::~Application()
{
    m_qapp.setErrorHandler(nullptr);
}

bool Application::start()
{
    // The desktop entry's icon and name: Wayland matches the windows to the entry by that name.
    QGuiApplication::setWindowIcon(windowIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("kalvestra"));
    m_mainWindow->setWindowTitle(startupCaption());
    // The whole screen also where no window manager maximises windows.
    if (const QScreen *screen = m_mainWindow->screen())
        m_mainWindow->setGeometry(screen->availableGeometry());
    // The login window is what the user waits for: the main window behind it paints after it.
    m_mainWindow->setUpdatesEnabled(false);
    m_mainWindow->showMaximized();
    if (!openDatabase())
        return false;
    m_qapp.setErrorHandler(&m_errorHandler);
    m_locks = std::make_unique<store::LockService>(m_installation.dataFolder(), m_installation.connection());
    // A server that dropped the program's connection dropped the session's locks too.
    m_db->setReconnectListener([this] { m_locks->confirmHeld(); });
    m_session = std::make_unique<ui::Session>(
        ui::Session{m_context, m_installation, *m_db, *m_locks, m_prompter, *m_clock, [this] {
                        // The windows call this whenever they change the context.
                        refreshCaption();
                        mirrorContext(m_context, m_prompter);
                    }});
    showLogin();
    return true;
}

// The users table must be reachable before anything else: without it nobody can log in.
bool Application::openDatabase()
{
    try {
        m_db = m_installation.openDatabase();
        m_clock = store::sessionClock(m_installation.connection());
    } catch (const store::StoreError &e) {
        m_mainWindow->setUpdatesEnabled(true);
        if (e.kind() == store::StoreError::Kind::NotFound) {
            ui::TransientNotice().showAndWait(noUsersTable, 0);
        } else {
            m_prompter.ask({QStringLiteral("Nie można otworzyć bazy danych veldoran.\r") + e.message(),
                            QStringLiteral("Błąd bazy danych"), Buttons::Ok, Icon::Stop, 0});
        }
        return false;
    }
    if (!store::tableExists(*m_db, QStringLiteral("uzyt"))) {
        m_mainWindow->setUpdatesEnabled(true);
        ui::TransientNotice().showAndWait(noUsersTable, 0);
        return false;
    }
    return true;
}

void Application::showLogin()
{
    m_login = std::make_unique<ui::logow>(*m_session,
                                          [this] { return ui::runFirstConfiguration(*m_session, m_mainWindow.get()); });
    connect(m_login.get(), &ui::logow::loggedIn, this, &Application::loggedIn);
    connect(m_login.get(), &ui::logow::closedWithoutLogin, this, &Application::finished, Qt::QueuedConnection);
    m_login->show();
    m_mainWindow->paintAfter(m_login->windowHandle());
}

// A menu item that opens a window of the session and waits for it. A window that works on the
// report tables holds them shared while it is open.
template <typename Window> std::function<void()> Application::opens(bool onReportTables)
{
    return ui::guarded(m_errorHandler, [this, onReportTables] {
        const store::GroupLock reportTables = onReportTables ? ui::useReportTables(*m_session) : store::GroupLock();
        Window window(*m_session, m_mainWindow.get());
        window.exec();
        // The keyboard back to the main window, also where no window manager hands it back.
        m_mainWindow->activateWindow();
    });
}

void Application::loggedIn()
{
    m_context.inifile = iniFileName(m_context.peluser);
    mirrorContext(m_context, m_prompter);
    MenuActions actions;
    actions.nowy = opens<ui::nowy_forma>(true);
    actions.aktualizacje = opens<ui::dane_sszua>(true);
    actions.zestawienie = opens<ui::listow>(true);
    actions.kontrola = opens<ui::kontrol_weja>();
    actions.przetwarzanePorty = opens<ui::wyb_portu>();
    actions.zmianaHasla = opens<ui::zmhasla>();
    actions.przetwarzanyMiesiac = opens<ui::okresy>();
    actions.nowiUzytkownicy = opens<ui::uzytkow>();
    actions.informacja = opens<ui::info>();
    actions.wysylka = ui::guarded(m_errorHandler, [this, dispatch = opens<ui::wyk_expa>(true)] {
        if (dispatchAllowed(m_context, m_prompter))
            dispatch();
    });
    actions.listowanie = opens<ui::wyk_sta>();
    actions.reorganizacja = ui::guarded(m_errorHandler, [this, archive = opens<ui::archiwizacja>()] {
        if (reorganisationAllowed(m_context, m_prompter))
            archive();
    });
    actions.indeksowanie = ui::guarded(m_errorHandler, [this] { ui::indeks(*m_session); });
    actions.withoutAction = [this] { setBackground(QStringLiteral("winieta.bmp")); };
    actions.koniec = ui::guarded(m_errorHandler, [this] { koniec(); });
    installMainMenu(*m_mainWindow->menuBar(), actions);
    m_mainWindow->menuBar()->show();
    setBackground(QStringLiteral("statek.jpg"));
    // The menu's Alt shortcuts work in the active window; the hidden login gave it up.
    m_mainWindow->activateWindow();
}

void Application::koniec()
{
    m_prompter.notify(QStringLiteral("Proszę czekać !!! Trwa aktualizacja bazy"), 0);
    try {
        store::backupAtExit(m_installation, *m_db);
    } catch (const store::StoreError &e) {
        // The live data are untouched: tell the user, and end all the same.
        m_prompter.ask(dorventa(e.message(), Buttons::Ok, Icon::Exclamation));
    }
    Q_EMIT finished();
}

void Application::refreshCaption()
{
    m_mainWindow->setWindowTitle(NaglG(m_context, m_prompter));
}

void Application::setBackground(const QString &picture)
{
    m_mainWindow->setBackground(picture);
}

} // namespace kalvestra::app
