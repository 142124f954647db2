/*
 * Seeds a temporary installation with three reports, then lets a scripted keyboard user log in,
 * run the month's control and print its errors to a text file. The script is a list of named
 * steps, each pairing a condition on the screen with the keys to press; it is handed over before
 * the program starts, and user.done tells how far it came. Afterwards the test reads three
 * results: the verdict left in the application's context, the printed lines, and the marks in the
 * statki table.
 */
#include "app/application.h"
#include "keyboarduser.h"
#include "store/reportrepository.h"
#include "store/table.h"
#include "ui/errors/guardedapplication.h"
#include "ui/kontrol_weja/kontrol_weja.h"
#include "ui/logow/logow.h"
#include "ui/wyb_rap/wyb_rap.h"

#include <QTemporaryDir>

using namespace kalvestra;
using namespace kalvestra::test;

// The control driven by keyboard through the real program: a month with a ship whose arrivals and
// departures do not balance and a report that is not acceptable; both messages read, the errors
// printed through "Wydruk po kontroli" to a text file.
class TstKontrola : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlFindsAndPrintsErrors();
};

void TstKontrola::controlFindsAndPrintsErrors()
{
    QTemporaryDir root;
    const store::Installation installation(root.path());
    makeDemoInstallation(installation);
    {
        auto db = installation.openDatabase();
        store::ReportRepository reports(*db);
        // Three arrivals and one departure of one ship; a report with an unknown operator country.
        for (store::Report r : {demoReport(QStringLiteral("NORD ŻURAW"), QStringLiteral("SPAB"), QStringLiteral("1"), 3,
                                           QStringLiteral("PL")),
                                demoReport(QStringLiteral("NORD ŻURAW"), QStringLiteral("SPAB"), QStringLiteral("2"), 1,
                                           QStringLiteral("PL")),
                                demoReport(QStringLiteral("BALTIC"), QStringLiteral("SPAB"), QStringLiteral("1"), 1,
                                           QStringLiteral("QQ"))})
            reports.append(r, QStringLiteral("2026"));
    }
    // Must not exist yet: the last step takes the file's appearance as the sign that it was
    // printed.
    const QString text = root.filePath(QStringLiteral("kontrola.txt"));

    app::Application application(*qobject_cast<ui::GuardedApplication *>(qApp), installation.programFolder());
    User user;
    QList<User::Step> steps = loginSteps();
    // The conditions keep a key from reaching the wrong window: Alt+D, for instance, waits until
    // no modal login window or message is left.
    steps << QList<User::Step>{
        {QStringLiteral("menu"), [] { return QApplication::activeWindow() && !QApplication::activeModalWidget(); },
         [] { press(Qt::Key_D, Qt::AltModifier); }},
        {QStringLiteral("Kontrola wejść\\wyjść"), [] { return QApplication::activePopupWidget() != nullptr; },
         [] { press(Qt::Key_K); }},
        // The processed month is proposed; Tab to "Kontrola" and run it.
        {QStringLiteral("run"), [] { return shown<ui::kontrol_weja>(); },
         [] {
             press(Qt::Key_Tab);
             press(Qt::Key_Space);
         }},
        {QStringLiteral("not acceptable"),
         [] {
             // 0000326 is the third report appended for 2026, the one with country QQ.
             return boxSays(QStringLiteral("W formularzach o podanych poniżej numerach wystąpiły błędy nie do "
                                           "uznania: \n0000326\n\nBłędy należy poprawić przed wysyłką !"));
         },
         [] { press(Qt::Key_Return); }},
        {QStringLiteral("entry/exit errors"),
         [] {
             return boxSays(QStringLiteral("W danych za miesiąc 12/2026  \nwystąpiły błędy wejścia/ wyjścia \n"
                                           "Wykonaj opcję WYDRUK PO KONTROLI"));
         },
         [] { press(Qt::Key_Return); }},
        // The focus waits on "Wydruk po kontroli".
        {QStringLiteral("print"), [] { return shown<ui::kontrol_weja>(); }, [] { press(Qt::Key_Space); }},
        {QStringLiteral("to text"), [] { return shown<ui::wyb_rap>(); }, [text] { printToFile(text, 1); }},
        {QStringLiteral("leave"), [text] { return shown<ui::kontrol_weja>() && QFile::exists(text); },
         [] { press(Qt::Key_Escape); }},
    };
    const int count = int(steps.size());
    user.play(steps);
    QVERIFY(application.start());
    // Counting the steps alone would not show that the last Esc closed the window, so the wait
    // also asks that no modal window is left.
    QTRY_VERIFY2_WITH_TIMEOUT(user.done.size() == count && !QApplication::activeModalWidget(),
                              qPrintable(user.done.join(QLatin1String(", "))), 30000);
    QCOMPARE(application.context().pel_kontr, ControlVerdict::Errors);

    QFile file(text);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    // First line containing the part, or an empty string when there is none; the BALTIC check
    // below takes the empty result as absence.
    const auto line = [&lines](const QString &part) {
        for (const QString &l : lines) {
            if (l.contains(part))
                return l;
        }
        return QString();
    };
    // simplified() folds the column padding into single blanks, so the values are checked and not
    // the layout. The closing 3 1 are the three arrivals and one departure.
    QCOMPARE(line(QStringLiteral("NORD ŻURAW")).simplified(),
             QStringLiteral("9074729 SPAB NORD ŻURAW Polska 32 1 500 Polska 3 1"));
    // The unacceptable report has no line here; its error shows in the first message and in the
    // marks checked below.
    QVERIFY(line(QStringLiteral("BALTIC")).isEmpty());
    QVERIFY(!line(QStringLiteral("Miesiąc kontroli: 12/2026")).isEmpty());

    auto db = installation.openDatabase();
    const store::Record faulty
        = *store::Table(*db, u"statki").first(store::Query().eq(QStringLiteral("nr_form"), QStringLiteral("0000326")));
    QCOMPARE(faulty.text(u"uznany_k"), QStringLiteral("X"));
    QCOMPARE(faulty.text(u"bledny"), QStringLiteral("X"));
}

// A main of its own, because the test casts qApp to GuardedApplication and dereferences the
// result; the plain QApplication of QTEST_MAIN would make that cast null.
int main(int argc, char **argv)
{
    ui::GuardedApplication qapp(argc, argv);
    TstKontrola test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_kontrola.moc"
