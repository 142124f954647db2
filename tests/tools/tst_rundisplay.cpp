/*
 * Runs two shell scripts of the repository under bash and compares their exit code, error text and
 * standard output with exact expected values. script() starts the process and hands its result
 * back as a Run. The environment is built from nothing, so a display or locale of the machine
 * running the tests cannot decide a row. A data row pairs variables with a code and a message; a
 * passing check means 0 and silence on both streams.
 */
#include <QProcess>
#include <QTest>

namespace {

struct Run
{
    // Stays -1 when the script did not finish, which equals neither expected code, 0 or 1, so the
    // comparison fails.
    int code = -1;
    QString out;
    QString err;
};

// Runs a script of the repository with only PATH and the given variables in its environment.
Run script(const QString &name, const QStringList &variables)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    // Splits at the first equals sign: LANG=pl_PL.UTF-8 becomes LANG and pl_PL.UTF-8, and further
    // equals signs stay in the value.
    for (const QString &v : variables)
        env.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), {QStringLiteral(KALVESTRA_SOURCE_DIR "/") + name});
    // False after 30 seconds or when bash cannot be started.
    if (!p.waitForFinished(30000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

const QString english
    = QStringLiteral("KALVESTRA needs a desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                     "without one: xvfb-run -a ./run.sh\n");
const QString polish = QStringLiteral("KALVESTRA potrzebuje sesji graficznej (nie ustawiono DISPLAY ani "
                                      "WAYLAND_DISPLAY); bez niej: xvfb-run -a ./run.sh\n");

} // namespace

// Without a display the program cannot show a window: run.sh says so in one line, in the
// user's language, instead of Qt's abort.
class TstRunDisplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void displayCheck_data();
    void displayCheck();
    void runShStopsBeforeBuilding();
};

void TstRunDisplay::displayCheck_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("no display")        << QStringList{"LANG=C"} << 1 << english;
    QTest::newRow("Polish locale")     << QStringList{"LANG=pl_PL.UTF-8"} << 1 << polish;
    QTest::newRow("LC_ALL decides")    << QStringList{"LANG=pl_PL.UTF-8", "LC_ALL=C.UTF-8"} << 1 << english;
    QTest::newRow("X display")         << QStringList{"DISPLAY=:0"} << 0 << QString();
    QTest::newRow("Wayland display")   << QStringList{"WAYLAND_DISPLAY=wayland-0"} << 0 << QString();
    // The chosen platform decides which variable counts: with xcb a Wayland display alone still
    // gives 1.
    QTest::newRow("xcb without X")     << QStringList{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=wayland-0"} << 1 << english;
    QTest::newRow("wayland without")   << QStringList{"QT_QPA_PLATFORM=wayland", "DISPLAY=:0"} << 1 << english;
    QTest::newRow("offscreen chosen")  << QStringList{"QT_QPA_PLATFORM=offscreen"} << 0 << QString();
    // clang-format on
}

void TstRunDisplay::displayCheck()
{
    QFETCH(QStringList, variables);
    QFETCH(int, code);
    QFETCH(QString, message);
    const Run r = script(QStringLiteral("scripts/check-display.sh"), variables);
    QCOMPARE(r.code, code);
    QCOMPARE(r.err, message);
    QCOMPARE(r.out, QString());
}

void TstRunDisplay::runShStopsBeforeBuilding()
{
    const Run r = script(QStringLiteral("run.sh"), {QStringLiteral("LANG=C")});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, english);
    QCOMPARE(r.out, QString()); // nothing built or made
}

// Runs on QCoreApplication, so the test itself needs no display.
QTEST_GUILESS_MAIN(TstRunDisplay)
#include "tst_rundisplay.moc"
