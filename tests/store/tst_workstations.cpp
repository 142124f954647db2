#include "formats/dbf/reader.h"
#include "store/dispatchjournal.h"
#include "store/dispatchrepository.h"
#include "store/reportrepository.h"
#include "store/schemasql.h"
#include "store/table.h"
#include "support/refusal.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <thread>

using namespace kalvestra;
using namespace kalvestra::store;

using kalvestra::test::refusalOf;

namespace {

const QString Port = QStringLiteral("PLGDY");
const QDate DispatchDay(2026, 12, 31);

Report makeReport(const QString &name)
{
    Report r;
    r.statki.set(u"kod_portu", Port)
        .set(u"rok", QStringLiteral("2026"))
        .set(u"mc", QStringLiteral("12"))
        .set(u"nazwa_stat", name)
        .set(u"data_r", QDate(2026, 12, 3));
    Record pas(schema::table(u"pasazero"));
    pas.set(u"liczba_pas", 12);
    r.pasazero = {pas};
    return r;
}

// What one dispatch of the agent without a number (the reports of these tests) put together: the
// report numbers its `statki` copy carries and the ones it lists as marked now.
struct Dispatched
{
    QSet<QString> carried;
    QSet<QString> listed;
};

// A dispatch of the port as the dispatch window runs it, on a connection of its own; `between`
// runs once, after the table copies and before the marks.
Dispatched dispatchFrom(Database &db, const QString &folder, const std::function<void()> &between = {})
{
    DispatchRepository repository(db);
    Dispatched result;
    bool first = true;
    DispatchJournal(db, QStringLiteral("admin"), QStringLiteral("stacja"))
        .dispatch(folder + QStringLiteral("/paczka.pak"), [&] {
            const QList<package::TableFile> copies = repository.tableCopies(QString());
            if (first && between)
                between();
            first = false;
            const DispatchSelection selection = repository.markSent(Port, QString(), DispatchDay);
            result = {};
            for (const package::TableFile &copy : copies) {
                if (copy.table != QLatin1String("statki"))
                    continue;
                const QString path = folder + QStringLiteral("/statki.dbf");
                QFile file(path);
                file.open(QIODevice::WriteOnly);
                file.write(copy.dbf);
                file.close();
                dbf::Reader reader(path);
                while (reader.next())
                    result.carried.insert(reader.value(u"nr_form").toString().trimmed());
            }
            for (const QVariantList &row : selection.listed)
                result.listed.insert(row.at(1).toString());
            return QByteArray("paczka");
        });
    return result;
}

// The numbers of the port's reports marked sent.
QSet<QString> sentNumbers(Database &db)
{
    QSet<QString> numbers;
    for (const Record &row : Table(db, u"statki").select(Query().eq(QStringLiteral("wyslany"), QStringLiteral("X"))))
        numbers.insert(row.text(u"nr_form"));
    return numbers;
}

} // namespace

// Two workstations on the same reports: each write holds to what its window read, and a dispatch
// marks exactly the reports its package carries. The other workstation is a second connection or
// a second process, its commit placed between the first one's statements.
class TstWorkstations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void writeAfterAnotherWorkstationsChangeIsRefused_data();
    void writeAfterAnotherWorkstationsChangeIsRefused();
    void dispatchMarksExactlyWhatItsPackageCarries();
    void saveOfAClosedYearIsRefused();
    void deletionOfACorrectionBesideADispatch();

private:
    std::unique_ptr<TestDatabase> m_test;
};

void TstWorkstations::initTestCase()
{
    if (const QString why = TestDatabase::unavailableReason(); !why.isEmpty())
        QSKIP(qPrintable(why));
}

void TstWorkstations::init()
{
    m_test = std::make_unique<TestDatabase>();
    createAllTables(m_test->db());
}

void TstWorkstations::cleanup()
{
    m_test.reset();
}

void TstWorkstations::writeAfterAnotherWorkstationsChangeIsRefused_data()
{
    using Reason = ReportChanged::Reason;
    QTest::addColumn<QString>("write"); // of the first workstation, on the report as it read it
    QTest::addColumn<QString>("meanwhile"); // what the second one did after that reading
    QTest::addColumn<Reason>("reason");
    QTest::newRow("edit after a dispatch") << "edit"
                                           << "dispatch" << Reason::Sent;
    QTest::newRow("edit after an edit") << "edit"
                                        << "edit" << Reason::Changed;
    QTest::newRow("edit after a deletion") << "edit"
                                           << "delete" << Reason::Deleted;
    QTest::newRow("deletion after a dispatch") << "delete"
                                               << "dispatch" << Reason::Sent;
    QTest::newRow("deletion after a deletion") << "delete"
                                               << "delete" << Reason::Deleted;
    QTest::newRow("correction after a correction") << "correct"
                                                   << "correct" << Reason::Corrected;
    QTest::newRow("correction after a deletion") << "correct"
                                                 << "delete" << Reason::Deleted;
}

void TstWorkstations::writeAfterAnotherWorkstationsChangeIsRefused()
{
    QFETCH(QString, write);
    QFETCH(QString, meanwhile);
    QFETCH(ReportChanged::Reason, reason);
    ReportRepository here(m_test->db());
    Report stored = makeReport(QStringLiteral("NORD"));
    const QString number = here.append(stored, QStringLiteral("2026"));
    Report read = *here.find(Port, number);

    const auto other = m_test->connect();
    ReportRepository there(*other);
    QTemporaryDir folder;
    if (meanwhile == QLatin1String("dispatch")) {
        QCOMPARE(dispatchFrom(*other, folder.path()).listed, QSet<QString>{number});
    } else if (meanwhile == QLatin1String("edit")) {
        Report edited = *there.find(Port, number);
        edited.statki.set(u"nazwa_stat", QStringLiteral("SUD"));
        there.rewrite(edited);
    } else if (meanwhile == QLatin1String("delete")) {
        there.markDeleted(Port, number);
    } else {
        Report correcting = makeReport(QStringLiteral("NORD II"));
        there.correct(correcting, number, QStringLiteral("2026"));
    }
    const std::optional<Report> before = here.find(Port, number, true);

    const auto refused = refusalOf([&] {
        if (write == QLatin1String("edit")) {
            read.statki.set(u"nazwa_stat", QStringLiteral("NORD STAR"));
            here.rewrite(read);
        } else if (write == QLatin1String("delete")) {
            here.markDeleted(Port, number);
        } else {
            Report correcting = makeReport(QStringLiteral("NORD III"));
            here.correct(correcting, number, QStringLiteral("2026"));
        }
    });
    QCOMPARE(refused, std::optional(reason));
    // The report is as the second workstation left it, rows and status alike.
    const std::optional<Report> after = here.find(Port, number, true);
    QCOMPARE(after->statki.values(), before->statki.values());
    QCOMPARE(after->statki.version(), before->statki.version());
    QCOMPARE(after->pasazero.size(), before->pasazero.size());
    QCOMPARE(Table(m_test->db(), u"statki").count(Query().withDeleted()),
             meanwhile == QLatin1String("correct") ? 2 : 1);
}

void TstWorkstations::dispatchMarksExactlyWhatItsPackageCarries()
{
    ReportRepository reports(m_test->db());
    for (const char *name : {"ALFA", "BETA"}) {
        Report r = makeReport(QString::fromLatin1(name));
        reports.append(r, QStringLiteral("2026"));
    }
    // The second workstation saves reports of the port while the dispatch is between its copies
    // and its marks: on the server it commits then; SQLite's write lock holds it until the
    // dispatch has committed.
    QProcess saver;
    const bool server = TestDatabase::engine() == Engine::Postgresql;
    const auto saveMeanwhile = [&] {
        saver.start(QCoreApplication::applicationDirPath() + QStringLiteral("/numbering_worker"),
                    {server ? QStringLiteral("postgresql") : QStringLiteral("sqlite"),
                     server ? m_test->settings().conninfo : m_test->settings().sqliteFile, Port, QStringLiteral("3")});
        QVERIFY(saver.waitForStarted());
        if (server)
            QVERIFY(saver.waitForFinished(60000));
        else
            QTest::qWait(300);
    };
    QTemporaryDir folder;
    const Dispatched dispatched = dispatchFrom(m_test->db(), folder.path(), saveMeanwhile);
    QVERIFY(saver.state() == QProcess::NotRunning || saver.waitForFinished(60000));
    QCOMPARE(saver.exitCode(), 0);
    const QStringList saved
        = QString::fromLatin1(saver.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(saved.size(), 3);

    QCOMPARE(dispatched.listed, (QSet<QString>{QStringLiteral("0000126"), QStringLiteral("0000226")}));
    QCOMPARE(dispatched.carried, dispatched.listed);
    QCOMPARE(sentNumbers(m_test->db()), dispatched.listed);
    // The reports saved meanwhile wait for the next dispatch.
    for (const QString &number : saved)
        QCOMPARE(reports.find(Port, number)->statki.text(u"wyslany"), QString());
}

void TstWorkstations::saveOfAClosedYearIsRefused()
{
    Table konfigur(m_test->db(), u"konfigur");
    Record configuration(konfigur.def());
    configuration.set(u"rok", QStringLiteral("2026")).set(u"mc", QStringLiteral("12"));
    konfigur.insert(configuration);
    ReportRepository reports(m_test->db());
    Report sent = makeReport(QStringLiteral("NORD"));
    sent.statki.set(u"wyslany", QStringLiteral("X"));
    const QString number = reports.append(sent, QStringLiteral("2026"));

    // The year-end on another workstation, after this one read its context.
    const auto other = m_test->connect();
    Table(*other, u"konfigur").setFields(Query(), {{QStringLiteral("rok"), QStringLiteral("2027")}});

    Report late = makeReport(QStringLiteral("SUD"));
    QCOMPARE(refusalOf([&] { reports.append(late, QStringLiteral("2026")); }),
             std::optional(ReportChanged::Reason::YearClosed));
    Report correcting = makeReport(QStringLiteral("NORD II"));
    try {
        reports.correct(correcting, number, QStringLiteral("2026"));
        QFAIL("a correction of the closed year was stored");
    } catch (const ReportChanged &e) {
        QCOMPARE(e.reason(), ReportChanged::Reason::YearClosed);
        QCOMPARE(e.message(), QStringLiteral("Rok 2026 został zamknięty na innym stanowisku."));
    }
    QCOMPARE(Table(m_test->db(), u"statki").count(Query().withDeleted()), 1);
    QCOMPARE(reports.find(Port, number)->statki.integer(u"il_kor"), 0);
    // The new year's reports are stored as before.
    Report january = makeReport(QStringLiteral("SUD"));
    QCOMPARE(reports.append(january, QStringLiteral("2027")), QStringLiteral("0000227"));
}

// How many of the test database's sessions wait for a lock.
int waitingSessions(Database &db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                         "AND wait_event_type IN ('Lock', 'Advisory')"));
    return q.next() ? q.value(0).toInt() : 0;
}

void TstWorkstations::deletionOfACorrectionBesideADispatch()
{
    if (TestDatabase::engine() == Engine::Sqlite)
        QSKIP("SQLite admits one writer at a time: two writes never hold rows the other one wants");
    ReportRepository reports(m_test->db());
    Report sent = makeReport(QStringLiteral("NORD"));
    sent.statki.set(u"wyslany", QStringLiteral("X"));
    const QString corrected = reports.append(sent, QStringLiteral("2026"));
    Report correcting = makeReport(QStringLiteral("NORD II"));
    const QString correction = reports.correct(correcting, corrected, QStringLiteral("2026"));

    // The deletion of the correction stops when it marks the correction's passenger rows, after
    // the correction's own row and before the corrected one, for as long as the test holds the
    // lock 4711.
    m_test->db().exec(QStringLiteral("CREATE FUNCTION hold_rows() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                                     "IF OLD.usuniety = '' AND NEW.usuniety = '*' THEN PERFORM pg_advisory_lock(4711); "
                                     "PERFORM pg_advisory_unlock(4711); END IF; RETURN NEW; END$$"));
    m_test->db().exec(
        QStringLiteral("CREATE TRIGGER hold BEFORE UPDATE ON pasazero FOR EACH ROW EXECUTE FUNCTION hold_rows()"));
    const auto holder = m_test->connect();
    holder->exec(QStringLiteral("SELECT pg_advisory_lock(4711)"));

    const ConnectionSettings settings = m_test->settings();
    QString deletionFailure;
    QString dispatchFailure;
    QTemporaryDir folder;
    std::thread deletion([&] {
        try {
            auto db = Database::open(settings);
            ReportRepository(*db).markDeleted(Port, correction);
        } catch (const Error &e) {
            deletionFailure = e.message();
        }
    });
    const auto waitFor = [&](int sessions) {
        for (int i = 0; i < 600 && waitingSessions(*holder) < sessions; ++i)
            QTest::qWait(50);
        return waitingSessions(*holder) >= sessions;
    };
    const bool deletionHeld = waitFor(1);
    std::thread dispatch([&] {
        try {
            auto db = Database::open(settings);
            dispatchFrom(*db, folder.path());
        } catch (const Error &e) {
            dispatchFailure = e.message();
        }
    });
    // The dispatch waits for a row the deletion holds; then the deletion goes on.
    const bool dispatchHeld = waitFor(2);
    holder->exec(QStringLiteral("SELECT pg_advisory_unlock(4711)"));
    deletion.join();
    dispatch.join();
    QVERIFY(deletionHeld);
    QVERIFY(dispatchHeld);

    // Both done, neither told anything.
    QCOMPARE(deletionFailure, QString());
    QCOMPARE(dispatchFailure, QString());
    QVERIFY(!reports.find(Port, correction));
    const Report back = *reports.find(Port, corrected);
    QCOMPARE(back.statki.integer(u"il_kor"), 0);
    QCOMPARE(back.statki.text(u"wyslany"), QStringLiteral("X"));
}

QTEST_GUILESS_MAIN(TstWorkstations)
#include "tst_workstations.moc"
