#include "store/installation.h"
#include "store/installer.h"
#include "store/locks.h"
#include "store/schemasql.h"
#include "store/storeerror.h"
#include "store/testdatabase.h"
#include "support/filebytes.h"
#include "support/fixedclock.h"
#include "support/lockholder.h"
#include "support/scriptedprompter.h"
#include "ui/indeks/indeks.h"
#include "ui/messages/qtprompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <memory>

using namespace kalvestra;
using namespace kalvestra::store;

namespace {

const QString Waiting = QStringLiteral("Proszę czekać!!! Trwa indeksowanie bazy");
const QString Done = QStringLiteral("Pliki zostały poindeksowane !!! ");
// The shared error handler's report of the refused exclusive open.
const Message ExclusiveRefused{QStringLiteral("Operacja wymaga wyłącznego dostępu do zbioru"),
                               QStringLiteral("Błąd programu"), Buttons::Ok, Icon::Stop, 0};
const Message TablesBusy = dorventa(
    QStringLiteral("Proszę spróbować później, po wylogowaniu pozostałych użytkowników."), Buttons::Ok, Icon::Stop);

// A file that can't be opened gives an empty array, the same as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads four bytes, highest first: 00 00 01 02 gives 258. The caller must see to it that at + 4
// lies within the array, since the length isn't checked here.
quint32 be32At(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    // The quint8 cast keeps a byte above 0x7F from being widened as a negative number, which would
    // set the upper bits of the value.
    for (qsizetype i = at; i < at + 4; ++i)
        value = value << 8 | quint8(bytes.at(i));
    return value;
}

// The program's own prompter, looked over at each move of the indicator: what the user sees.
class WatchedPrompter final : public Prompter
{
public:
    QStringList seen;

    // None is expected: one is kept for the comparison to fail on, not shown to wait for an answer.
    Answer ask(const Message &message) override
    {
        seen << QStringLiteral("message ") + message.text;
        return Answer::Ok;
    }
    // The notice is shown for as long as the work goes on; the last one is not waited for.
    void notify(const QString &text, int timeoutMs) override
    {
        seen << QStringLiteral("notice %1 for %2 ms").arg(text).arg(timeoutMs);
        m_shown.notify(text, 0);
    }
    void setBusy(bool busy) override { m_shown.setBusy(busy); }
    void showProgress(const QString &title, int percent) override
    {
        m_shown.showProgress(title, percent);
        look();
    }

    // The indicator on screen: its title, whether it is modal to the whole program, its value,
    // whether it has a button, and the wait cursor. Saved as a picture at half way when
    // KALVESTRA_SCREENSHOTS names a folder.
    void look()
    {
        QWidget *window = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->findChild<QProgressBar *>() && widget->isVisible())
                window = widget;
        }
        if (!window) {
            seen << QStringLiteral("no indicator");
            return;
        }
        const int value = window->findChild<QProgressBar *>()->value();
        const QCursor *cursor = QGuiApplication::overrideCursor();
        seen << QStringLiteral("%1 modal %2 at %3% buttons %4 wait %5")
                    .arg(window->windowTitle())
                    .arg(window->windowModality() == Qt::ApplicationModal)
                    .arg(value)
                    .arg(window->findChildren<QAbstractButton *>().size())
                    .arg(cursor && cursor->shape() == Qt::WaitCursor);
        const QString folder = qEnvironmentVariable("KALVESTRA_SCREENSHOTS");
        if (folder.isEmpty() || value < 50 || m_pictured)
            return;
        m_pictured = true;
        QDir().mkpath(folder);
        const QPixmap picture
            = QGuiApplication::platformName() == u"xcb" ? window->screen()->grabWindow(0) : window->grab();
        picture.save(QDir(folder).filePath(QStringLiteral("indeks-%1.png").arg(QGuiApplication::platformName())));
    }

private:
    ui::QtPrompter m_shown;
    bool m_pictured = false;
};

} // namespace

// "Indeksowanie tabel" from the menu: its notices, the refusal while another workstation works
// in the data (nothing rebuilt), and damage handed on to the menu's error handler.
class TstIndeks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void rebuildsWithItsNotices();
    void indicatorOnScreen();
    void refusedWhileAnotherWorkstationWorks_data();
    void refusedWhileAnotherWorkstationWorks();
    void damageGoesToTheCaller();

private:
    Database &db() { return m_test->db(); }
    // What a rebuild changes: on SQLite the file's change counter, on PostgreSQL the files of the
    // indexes of the rebuilt tables.
    QVariantList rebuildTrace();
    // Whether another workstation could have every table for exclusive use now.
    bool everyTableFree();

    // Declared in the order in which init makes them, so that the destructor too drops the session
    // first and the database last.
    std::unique_ptr<TestDatabase> m_test;
    std::unique_ptr<Installation> m_installation;
    std::unique_ptr<LockService> m_locks;
    std::unique_ptr<Context> m_context;
    std::unique_ptr<test::ScriptedPrompter> m_prompter;
    std::unique_ptr<test::FixedClock> m_clock;
    std::unique_ptr<ui::Session> m_session;
};

void TstIndeks::initTestCase()
{
    // A skip at this point passes over the tests of the whole class.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstIndeks::init()
{
    m_test = std::make_unique<TestDatabase>();
    // An installation whose locks a second process can take: its settings name the test's database.
    m_installation = std::make_unique<Installation>(m_test->folder() + QStringLiteral("/root"));
    QVERIFY(QDir().mkpath(m_installation->dataFolder()));
    QVERIFY(QDir().mkpath(m_installation->programFolder()));
    m_installation->writeSettings(m_test->settings(), {});
    m_locks = std::make_unique<LockService>(*m_installation);
    {
        Transaction t(db());
        createAllTables(db());
        loadCsv(db(), QStringLiteral("bandery"), "kod_ban4,kraj\nMLT,Malta\nCOD,Demokratyczna Republika Konga\n");
        loadCsv(db(), QStringLiteral("kraje"), "kod_ban2,kraj_pol\nDE,Niemcy\nCF,Republika Środkowoafrykańska\n");
        t.commit();
    }
    m_context = std::make_unique<Context>(m_installation->programFolder());
    m_prompter = std::make_unique<test::ScriptedPrompter>();
    m_clock = std::make_unique<test::FixedClock>(QDateTime(QDate(2027, 5, 14), QTime(10, 0)));
    m_session.reset(new ui::Session{*m_context, *m_installation, db(), *m_locks, *m_prompter, *m_clock});
}

void TstIndeks::cleanup()
{
    // The prompter is null if a check in init failed, because Qt Test calls cleanup even then.
    if (m_prompter)
        QVERIFY2(m_prompter->done(), qPrintable(m_prompter->problems()));
    // The reverse of the order in init, so that no object outlives one it was made from.
    m_session.reset();
    m_clock.reset();
    m_prompter.reset();
    m_context.reset();
    m_locks.reset();
    m_installation.reset();
    m_test.reset();
}

QVariantList TstIndeks::rebuildTrace()
{
    // The counter covers the whole database file, so this trace has a single entry.
    if (db().engine() == Engine::Sqlite)
        return {be32At(fileBytes(m_test->settings().sqliteFile), 24)};
    // PostgreSQL gives a rebuilt index a new relfilenode while its name stays. The fixed order by
    // name lets two traces be compared entry by entry.
    QSqlQuery q = db().exec(QStringLiteral("SELECT c.relname, c.relfilenode FROM pg_index i "
                                           "JOIN pg_class c ON c.oid = i.indexrelid "
                                           "JOIN pg_class t ON t.oid = i.indrelid "
                                           "WHERE t.relname IN (?, ?) ORDER BY c.relname"),
                            {QStringLiteral("bandery"), QStringLiteral("statki")});
    QVariantList trace;
    while (q.next())
        trace << q.value(0).toString() + u'=' + q.value(1).toString();
    return trace;
}

bool TstIndeks::everyTableFree()
{
    // A service of its own stands for the other workstation; the handle it returns lives only to
    // the end of the return statement.
    const LockService other(*m_installation);
    return other.lockGroup(TableGroup::Wszystkie, LockMode::Exclusive).isHeld();
}

void TstIndeks::rebuildsWithItsNotices()
{
    const QVariantList before = rebuildTrace();
    QVERIFY(!before.isEmpty());
    m_prompter->expectNotice(Waiting, 0);
    m_prompter->expectNotice(Done, 4000);

    QVERIFY(ui::indeks(*m_session));

    QVERIFY(m_prompter->done());
    // The indicator opens at 0 and moves a step per table, the 14 of them; on SQLite the check of
    // the file is the 15th. It closes before the last notice.
    // clang-format off
    QList<int> percents{0};
    if (db().engine() == Engine::Sqlite)
        percents << QList<int>{6, 13, 20, 26, 33, 40, 46, 53, 60, 66, 73, 80, 86, 93, 100};
    else
        percents << QList<int>{7, 14, 21, 28, 35, 42, 50, 57, 64, 71, 78, 85, 92, 100};
    // clang-format on
    percents << -1;
    QList<std::pair<QString, int>> shown;
    for (const int percent : std::as_const(percents))
        shown.append({QStringLiteral("Indeksowanie tabel"), percent});
    QCOMPARE(m_prompter->progress(), shown);
    const QVariantList after = rebuildTrace();
    QCOMPARE(after.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        QVERIFY2(after.at(i) != before.at(i), qPrintable(before.at(i).toString()));
    QVERIFY(everyTableFree());
}

// The program's own indicator: a modal window under the menu entry's name with the bar alone,
// moving a step per table, gone once the tables are rebuilt and before the last notice.
void TstIndeks::indicatorOnScreen()
{
    WatchedPrompter prompter;
    ui::Session session{*m_context, *m_installation, db(), *m_locks, prompter, *m_clock};

    QVERIFY(ui::indeks(session));

    // clang-format off
    QList<int> percents{0};
    if (db().engine() == Engine::Sqlite)
        percents << QList<int>{6, 13, 20, 26, 33, 40, 46, 53, 60, 66, 73, 80, 86, 93, 100};
    else
        percents << QList<int>{7, 14, 21, 28, 35, 42, 50, 57, 64, 71, 78, 85, 92, 100};
    // clang-format on
    QStringList expected{QStringLiteral("notice ") + Waiting + QStringLiteral(" for 0 ms")};
    for (const int percent : std::as_const(percents))
        expected << QStringLiteral("Indeksowanie tabel modal 1 at %1% buttons 0 wait 1").arg(percent);
    expected << QStringLiteral("no indicator") << QStringLiteral("notice ") + Done + QStringLiteral(" for 4000 ms");
    QCOMPARE(prompter.seen, expected);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TstIndeks::refusedWhileAnotherWorkstationWorks_data()
{
    QTest::addColumn<QString>("group");
    QTest::newRow("a report window") << QStringLiteral("raporty");
    QTest::newRow("the processed ports") << QStringLiteral("port_meld");
    QTest::newRow("the installation's configuration") << QStringLiteral("konfigur");
}

void TstIndeks::refusedWhileAnotherWorkstationWorks()
{
    QFETCH(QString, group);
    test::LockHolder holder;
    QCOMPARE(holder.hold(m_installation->root(), group), QByteArray("locked"));
    const QVariantList before = rebuildTrace();
    m_prompter->expectNotice(Waiting, 0);
    m_prompter->expect(ExclusiveRefused);
    m_prompter->expect(TablesBusy);

    QVERIFY(!ui::indeks(*m_session));

    QVERIFY(m_prompter->done());
    // Refused before any table: no indicator over the messages.
    QCOMPARE(m_prompter->progress(), (QList<std::pair<QString, int>>{}));
    QCOMPARE(rebuildTrace(), before);
    QVERIFY(holder.release());
    // Nothing of the refused run is left held.
    QVERIFY(everyTableFree());
}

void TstIndeks::damageGoesToTheCaller()
{
    if (db().engine() != Engine::Sqlite)
        QSKIP("the check of the database file is SQLite's");
    // The file grows by a page that no table and no list of free pages holds.
    const QString file = m_test->settings().sqliteFile;
    QByteArray bytes = fileBytes(file);
    const qsizetype pageSize = qsizetype(quint8(bytes.at(16))) << 8 | quint8(bytes.at(17));
    bytes.append(QByteArray(pageSize, '\0'));
    const quint32 counter = be32At(bytes, 24) + 1;
    bytes.replace(28, 4, test::be32(quint32(bytes.size() / pageSize)));
    bytes.replace(24, 4, test::be32(counter));
    bytes.replace(92, 4, test::be32(counter));
    QVERIFY(test::writeFile(file, bytes));
    // The engine's words for it, from a connection of the test's own.
    QString problem;
    {
        const std::unique_ptr<Database> other = m_test->connect();
        QSqlQuery q = other->exec(QStringLiteral("PRAGMA integrity_check"));
        QVERIFY(q.next());
        problem = q.value(0).toString().section(u'\n', -1);
    }
    QVERIFY(problem.contains(QString::number(bytes.size() / pageSize)));
    m_prompter->expectNotice(Waiting, 0);

    try {
        ui::indeks(*m_session);
        QFAIL("the damage went unreported");
    } catch (const StoreError &e) {
        QCOMPARE(e.message(), QStringLiteral("Baza danych jest uszkodzona: ") + problem);
        QCOMPARE(e.kind(), StoreError::Kind::Invalid);
    }
    // Every table rebuilt, then the check fails: the indicator closes with the failure.
    QCOMPARE(m_prompter->progress().constLast(), std::pair(QStringLiteral("Indeksowanie tabel"), -1));
    QCOMPARE(m_prompter->progress().at(m_prompter->progress().size() - 2),
             std::pair(QStringLiteral("Indeksowanie tabel"), 93));
    QVERIFY(m_prompter->done());
    QVERIFY(everyTableFree());
}

QTEST_MAIN(TstIndeks)
#include "tst_indeks.moc"
