#include "app/application.h"
#include "app/mainwindow.h"
#include "keyboarduser.h"
#include "store/table.h"
#include "ui/dane_sszua/dane_sszua.h"
#include "ui/errors/guardedapplication.h"
#include "ui/info/info.h"
#include "ui/kontrol_weja/kontrol_weja.h"
#include "ui/listow/listow.h"
#include "ui/logow/logow.h"
#include "ui/nowy_forma/nowy_forma.h"
#include "ui/okresy/okresy.h"
#include "ui/uzytkow/uzytkow.h"
#include "ui/wyb_portu/wyb_portu.h"
#include "ui/zmhasla/zmhasla.h"

#include <QTemporaryDir>

using namespace kalvestra;
using namespace kalvestra::test;

namespace {

// The steps that open a window from the main menu by its pad's and item's access keys, and close
// it again with Esc.
template <typename Window> QList<User::Step> openAndClose(const QString &name, Qt::Key pad, Qt::Key item)
{
    return {
        {name + QStringLiteral(": pad"),
         [] { return QApplication::activeWindow() && !QApplication::activeModalWidget(); },
         [pad] { press(pad, Qt::AltModifier); }},
        {name + QStringLiteral(": item"), [] { return QApplication::activePopupWidget() != nullptr; },
         [item] { press(item); }},
        {name, [] { return shown<Window>(); }, [] { press(Qt::Key_Escape); }},
    };
}

} // namespace

// Every window of the administration, the report editor, the register and the month listing open from its menu item by
// keyboard and close with Esc.
class TstMenuWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void administrationWindowsOpenFromTheMenu();
};

void TstMenuWindows::administrationWindowsOpenFromTheMenu()
{
    QTemporaryDir root;
    const store::Installation installation(root.path());
    makeDemoInstallation(installation);
    app::Application application(*qobject_cast<ui::GuardedApplication *>(qApp), installation.programFolder());
    User user;
    QList<User::Step> steps = loginSteps();
    steps << openAndClose<ui::wyb_portu>(QStringLiteral("wyb_portu"), Qt::Key_A, Qt::Key_P)
          << openAndClose<ui::zmhasla>(QStringLiteral("zmhasla"), Qt::Key_A, Qt::Key_Z)
          << openAndClose<ui::okresy>(QStringLiteral("okresy"), Qt::Key_A, Qt::Key_M)
          << openAndClose<ui::uzytkow>(QStringLiteral("uzytkow"), Qt::Key_A, Qt::Key_N)
          << openAndClose<ui::info>(QStringLiteral("info"), Qt::Key_M, Qt::Key_I)
          << openAndClose<ui::nowy_forma>(QStringLiteral("nowy_forma"), Qt::Key_F, Qt::Key_N);
    // The editor asks before it is left without saving.
    steps.append({QStringLiteral("nowy_forma: leave without saving"),
                  [] { return boxSays(QStringLiteral("Czy chcesz opuścić formularz bez zapisu ?  ")); },
                  [] { press(Qt::Key_Return); }});
    steps << openAndClose<ui::dane_sszua>(QStringLiteral("dane_sszua"), Qt::Key_F, Qt::Key_A)
          << openAndClose<ui::listow>(QStringLiteral("listow"), Qt::Key_F, Qt::Key_Z)
          << openAndClose<ui::kontrol_weja>(QStringLiteral("kontrol_weja"), Qt::Key_D, Qt::Key_K);
    const int count = int(steps.size());
    user.play(steps);
    QVERIFY(application.start());
    QTRY_VERIFY2_WITH_TIMEOUT(user.done.size() == count, qPrintable(user.done.join(QLatin1String(", "))), 20000);
    // The last window closed again: the main window has the keyboard back.
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

int main(int argc, char **argv)
{
    ui::GuardedApplication qapp(argc, argv);
    TstMenuWindows test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_menuwindows.moc"
