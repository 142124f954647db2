#include "app/application.h"
#include "keyboarduser.h"
#include "support/screenshot.h"
#include "ui/errors/guardedapplication.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <functional>

using namespace kalvestra;
using namespace kalvestra::test;

namespace {

// The codes the windows name their controls by, which a screen reader must not be left to say.
const QStringList InternalCodes{QStringLiteral("dz"),        QStringLiteral("mc"),         QStringLiteral("rok"),
                                QStringLiteral("lista"),     QStringLiteral("dzien"),      QStringLiteral("zesta"),
                                QStringLiteral("port_meld"), QStringLiteral("nazwa_port"), QStringLiteral("uzyt")};

// The window of the class named, on screen with the keyboard and no message over it.
bool windowShown(const QString &window)
{
    const QWidget *active = QApplication::activeWindow();
    return active && !messageBox()
        && QString::fromLatin1(active->metaObject()->className()) == QStringLiteral("kalvestra::ui::") + window;
}

QString focusedName()
{
    const QWidget *widget = QApplication::focusWidget();
    return widget ? widget->objectName() : QString();
}

// A key as the keyboard types it: through the window system, to the window with the keyboard.
void typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(QApplication::focusWidget()->window()->windowHandle(), key, modifiers);
}

// The controls focused one after another by a key pressed as many times as the names expected.
QStringList walk(Qt::Key key, Qt::KeyboardModifiers modifiers, qsizetype steps)
{
    QStringList focused;
    for (qsizetype i = 0; i < steps; ++i) {
        typeKey(key, modifiers);
        focused << focusedName();
    }
    return focused;
}

// Logs in to a demonstration installation, opens a window by its menu pad's and item's access
// keys, runs `act` in it and closes it with Esc (answering the editor's question before it is left).
// `programFolder` is given the installation's program folder.
bool inWindow(const QString &window, Qt::Key pad, Qt::Key item, const std::function<void()> &act,
              QString *programFolder = nullptr)
{
    QTemporaryDir root;
    const store::Installation installation(root.path());
    makeDemoInstallation(installation);
    if (programFolder)
        *programFolder = QDir::toNativeSeparators(installation.programFolder());
    app::Application application(*qobject_cast<ui::GuardedApplication *>(qApp), installation.programFolder());
    User user;
    QList<User::Step> steps = loginSteps();
    steps.append({QStringLiteral("pad"),
                  [] { return QApplication::activeWindow() && !QApplication::activeModalWidget(); },
                  [pad] { press(pad, Qt::AltModifier); }});
    steps.append(
        {QStringLiteral("item"), [] { return QApplication::activePopupWidget() != nullptr; }, [item] { press(item); }});
    steps.append({window, [window] { return windowShown(window); },
                  [act] {
                      act();
                      press(Qt::Key_Escape);
                  }});
    if (window == u"nowy_forma")
        steps.append({QStringLiteral("leave without saving"),
                      [] { return boxSays(QStringLiteral("Czy chcesz opuścić formularz bez zapisu ?")); },
                      [] { press(Qt::Key_Return); }});
    steps.append({QStringLiteral("main window"),
                  [] { return QApplication::activeWindow() && !QApplication::activeModalWidget(); }, [] {}});
    const qsizetype count = steps.size();
    user.play(steps);
    if (!application.start())
        return false;
    const bool done = QTest::qWaitFor([&] { return user.done.size() == count; }, 20000);
    if (!done)
        qWarning("steps done: %s", qPrintable(user.done.join(QStringLiteral(", "))));
    return done;
}

// The window in front as the user sees it, saved when KALVESTRA_SCREENSHOTS names a folder.
void screenshot(const QString &name)
{
    test::saveScreenshot(QApplication::activeWindow(), name, 0);
}

} // namespace

// Every control of the windows reached by the keyboard and named for a screen reader, in the real
// program opened from its menu.
class TstKeyboardReach : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tabReachesEveryButton_data();
    void tabReachesEveryButton();
    void everyControlHasAName_data();
    void everyControlHasAName();
    void infoReadsItsValues();
};

void TstKeyboardReach::tabReachesEveryButton_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("before"); // "adding": "Dodaj port" pressed; "click": the grid's first row clicked
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("forward"); // by Tab (or Ctrl+Tab) from the first control round to it
    const QStringList ports{"Dodaj", "Usun", "Zmien", "Wyjscie", "port_meld"};
    const QStringList adding{"Akceptacja", "Zmien", "Wyjscie", "port_meld", "Dodaj", "lista"};
    const QStringList users{"NowaPozycja", "Usun", "Akceptacja", "Zakoncz", "uzyt"};

    // clang-format off
    QTest::newRow("processed ports, Tab")           << "wyb_portu" << int(Qt::Key_P) << ""       << "port_meld" << int(Qt::NoModifier)      << ports;
    QTest::newRow("processed ports, Ctrl+Tab")      << "wyb_portu" << int(Qt::Key_P) << ""       << "port_meld" << int(Qt::ControlModifier) << ports;
    QTest::newRow("processed ports, row clicked")   << "wyb_portu" << int(Qt::Key_P) << "click"  << "port_meld" << int(Qt::NoModifier)      << ports;
    QTest::newRow("ports to add, Tab")              << "wyb_portu" << int(Qt::Key_P) << "adding" << "lista"     << int(Qt::NoModifier)      << adding;
    QTest::newRow("ports to add, Ctrl+Tab")         << "wyb_portu" << int(Qt::Key_P) << "adding" << "lista"     << int(Qt::ControlModifier) << adding;
    QTest::newRow("users, Tab")                     << "uzytkow"   << int(Qt::Key_N) << ""       << "uzyt"      << int(Qt::NoModifier)      << users;
    QTest::newRow("users, Ctrl+Tab")                << "uzytkow"   << int(Qt::Key_N) << ""       << "uzyt"      << int(Qt::ControlModifier) << users;
    QTest::newRow("users, row clicked")             << "uzytkow"   << int(Qt::Key_N) << "click"  << "uzyt"      << int(Qt::NoModifier)      << users;
    // clang-format on
}

void TstKeyboardReach::tabReachesEveryButton()
{
    QFETCH(QString, window);
    QFETCH(int, item);
    QFETCH(QString, before);
    QFETCH(QString, first);
    QFETCH(int, modifiers);
    QFETCH(QStringList, forward);

    QString start;
    QStringList byTab;
    QStringList byShiftTab;
    QVERIFY(inWindow(window, Qt::Key_A, Qt::Key(item), [&] {
        if (before == u"adding") {
            typeKey(Qt::Key_Tab, Qt::NoModifier);
            typeKey(Qt::Key_Return, Qt::NoModifier);
        } else if (before == u"click") {
            typeKey(Qt::Key_Tab, Qt::NoModifier); // away from the grid, and back by the mouse
            auto *grid = QApplication::activeWindow()->findChild<QAbstractItemView *>(first);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(0, 1)).center());
        }
        start = focusedName();
        byTab = walk(Qt::Key_Tab, Qt::KeyboardModifiers(modifiers), forward.size());
        byShiftTab = walk(Qt::Key_Backtab, Qt::ShiftModifier, forward.size());
    }));
    QCOMPARE(start, first);
    QCOMPARE(byTab, forward);
    // Shift+Tab goes back the same way round.
    QStringList backward(forward.crbegin() + 1, forward.crend());
    backward << first;
    QCOMPARE(byShiftTab, backward);
}

void TstKeyboardReach::everyControlHasAName_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("pad");
    QTest::addColumn<int>("item");

    // clang-format off
    QTest::newRow("processed ports") << "wyb_portu"    << int(Qt::Key_A) << int(Qt::Key_P);
    QTest::newRow("password")        << "zmhasla"      << int(Qt::Key_A) << int(Qt::Key_Z);
    QTest::newRow("month")           << "okresy"       << int(Qt::Key_A) << int(Qt::Key_M);
    QTest::newRow("users")           << "uzytkow"      << int(Qt::Key_A) << int(Qt::Key_N);
    QTest::newRow("information")     << "info"         << int(Qt::Key_M) << int(Qt::Key_I);
    QTest::newRow("report editor")   << "nowy_forma"   << int(Qt::Key_F) << int(Qt::Key_N);
    QTest::newRow("register")        << "dane_sszua"   << int(Qt::Key_F) << int(Qt::Key_A);
    QTest::newRow("month listing")   << "listow"       << int(Qt::Key_F) << int(Qt::Key_Z);
    QTest::newRow("control")         << "kontrol_weja" << int(Qt::Key_D) << int(Qt::Key_K);
    // clang-format on
}

void TstKeyboardReach::everyControlHasAName()
{
    QFETCH(QString, window);
    QFETCH(int, pad);
    QFETCH(int, item);

    QStringList badlyNamed;
    QStringList options;
    int controls = 0;
    QVERIFY(inWindow(window, Qt::Key(pad), Qt::Key(item), [&] {
        screenshot(window);
        QWidget *shown = QApplication::activeWindow();
        for (const QWidget *control : shown->findChildren<QWidget *>()) {
            if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(shown) || control->window() != shown)
                continue;
            ++controls;
            const QString name = control->accessibleName();
            // A code is spelt in lower case, as the control's name; a caption is a word ("Akceptacja").
            const bool code = name == control->objectName() && name.at(0).isLower();
            if (name.trimmed().isEmpty() || code || InternalCodes.contains(name))
                badlyNamed << control->objectName() + QStringLiteral(": \"") + name + u'"';
            if (qobject_cast<const QRadioButton *>(control))
                options << name;
        }
    }));
    QVERIFY(controls > 0);
    QVERIFY2(badlyNamed.isEmpty(), qPrintable(badlyNamed.join(QStringLiteral(", "))));
    // Options of different groups with the same caption are told apart.
    const QString all = options.join(QStringLiteral(", "));
    const qsizetype count = options.size();
    options.removeDuplicates();
    QVERIFY2(options.size() == count, qPrintable(all));
}

void TstKeyboardReach::infoReadsItsValues()
{
    using Read = std::tuple<QString, QString, QString, bool>; // value, its name, its description, by Tab
    QList<Read> read;
    QString folder;
    QVERIFY(inWindow(
        QStringLiteral("info"), Qt::Key_M, Qt::Key_I,
        [&] {
            for (const char *field : {"agent", "nip", "sciezka"}) {
                const auto *value = QApplication::activeWindow()->findChild<QLabel *>(QString::fromLatin1(field));
                read.append({value->text(), value->accessibleName(), value->accessibleDescription(),
                             (value->focusPolicy() & Qt::TabFocus) != 0});
            }
        },
        &folder));
    // clang-format off
    const QList<Read> expected{
        {"-  JAN KOWALSKI",  "JAN KOWALSKI",  "Imię i nazwisko",                           true},
        {"-  123-456-32-18", "123-456-32-18", "NIP / NIS (nr identyfikcji statystycznej)", true},
        {folder,             folder,          "Ścieżka dostępu do aplikacji :",            true},
    };
    // clang-format on
    QCOMPARE(read, expected);
}

int main(int argc, char **argv)
{
    ui::GuardedApplication qapp(argc, argv);
    TstKeyboardReach test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_keyboardreach.moc"
