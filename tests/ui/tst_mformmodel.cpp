/*
 * Drives mformModel over the small table kategori and checks navigation codes, the current row,
 * the edit buffer and what reaches the database. Before each test function, and each data row of
 * one, init builds a fresh database and prompter, and the test then opens its own model on them.
 * Questions and notices have to be scripted on the prompter before the call that raises them.
 * Results are checked on two sides: through the model for the buffer, and through storedOpis or a
 * separate Table for the stored rows.
 */
#include "store/schemasql.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "support/scriptedprompter.h"
#include "ui/base/mformmodel.h"

#include <QSignalSpy>
#include <QTest>

using namespace kalvestra;
using namespace kalvestra::store;
using kalvestra::test::ScriptedPrompter;
using kalvestra::ui::BufferState;
using kalvestra::ui::mformModel;
using kalvestra::ui::Navigation;

namespace {

// The question put when a changed row is about to be left. Tests script it with Yes, No or Cancel,
// and Yes is followed by either the saved notice or an error message.
const Message saveQuestion{QStringLiteral("Czy chcesz najpierw zapisać zmiany"), QStringLiteral("Perlox"),
                           Buttons::YesNoCancel, Icon::Question, 0};
const QString savedNotice = QStringLiteral("Informacje zostały zapisane");

// Gives the model the order 01, 02, 03, although init inserts 02, 01, 03. A model that walked the
// rows in physical order would therefore fail the move tests.
Query byKod()
{
    return Query().order({QStringLiteral("kod")});
}

} // namespace

// The record-handling protocol of the base window over a table of the database: the codes of
// the moves, the save question and its answers, the buffer's states, writing over other users'
// changes, and the window closing when its table runs out of rows.
class TstMformModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void movesFollowTheOrderWithTheirCodes();
    void nextOnTheLastRowReturns2AndStays();
    void priorOnTheFirstRowReturns1WithoutFurtherSteps();
    void firstOnTheFirstRowReturns3();
    // Qt Test calls the function with the _data suffix first, then runs the test of the same name
    // once for each row it defined.
    void addedRowLeftWithoutTypingIsDiscardedSilently_data();
    void addedRowLeftWithoutTypingIsDiscardedSilently();
    void cancelToTheSaveQuestionKeepsRowAndChanges();
    void yesSavesTheRowBeforeMoving();
    void noRestoresTheRowBeforeMoving();
    void failedSaveAfterYesCancelsTheMove();
    void addedRowIsStoredBySave();
    void saveOverwritesAnotherUsersChange();
    void failedSaveGoesToTheErrorOperationAndKeepsTheBuffer();
    void bufferStatesOfChangedAndAppendedRows();
    void restoreOnATableThatBecomesEmptyClosesTheWindow();
    void restoreDiscardsTheAddedRowAndStaysInTheTable();
    void refusedValueStopsEveryOperation_data();
    void refusedValueStopsEveryOperation();
    void rawMovesWriteTheChangedRow();

private:
    void addCategory(const QString &kod, const QString &opis);
    QString storedOpis(const QString &kod);
    std::unique_ptr<mformModel> open();

    // Models made by open() work on this database and on the prompter below, so both have to
    // outlive them. Each model is a local of its test function and is gone by the time cleanup
    // runs.
    std::unique_ptr<TestDatabase> m_test;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void TstMformModel::initTestCase()
{
    // A skip raised in initTestCase skips all the test functions, so a machine without a usable
    // database reports skips with the reason instead of failures.
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstMformModel::init()
{
    // Rebuilding the database for each test lets tests delete, pack and overwrite rows without
    // affecting one another.
    m_test = std::make_unique<TestDatabase>();
    m_prompter = std::make_unique<ScriptedPrompter>();
    // The tables are committed before the rows are added, and a test that opens a second
    // connection works on that committed schema.
    Transaction t(m_test->db());
    createAllTables(m_test->db());
    t.commit();
    // Physical order differs from the order of the code.
    addCategory(QStringLiteral("02"), QStringLiteral("Drugi"));
    addCategory(QStringLiteral("01"), QStringLiteral("Pierwszy"));
    addCategory(QStringLiteral("03"), QStringLiteral("Trzeci"));
}

void TstMformModel::cleanup()
{
    m_prompter.reset();
    m_test.reset();
}

void TstMformModel::addCategory(const QString &kod, const QString &opis)
{
    Table kategori(m_test->db(), u"kategori");
    Record row(kategori.def());
    row.set(u"kod", kod).set(u"opis", opis);
    kategori.insert(row);
}

QString TstMformModel::storedOpis(const QString &kod)
{
    // Reads the table directly and not the model's buffer, so a value that was typed but not saved
    // does not show up here. The text "(brak)" tells a missing row apart from one whose opis is
    // empty.
    const auto row = Table(m_test->db(), u"kategori").first(Query().eq(QStringLiteral("kod"), kod));
    return row ? row->text(u"opis") : QStringLiteral("(brak)");
}

std::unique_ptr<mformModel> TstMformModel::open()
{
    // Table contents that the model should meet when it opens must be prepared before this call.
    // Changes meant to happen behind its back come after it.
    return std::make_unique<mformModel>(m_test->db(), schema::table(u"kategori"), *m_prompter, byKod());
}

void TstMformModel::movesFollowTheOrderWithTheirCodes()
{
    auto model = open();
    // Five moves are made, 01 to 02, 03, 02, 01 and 03, and each is expected to ask for one
    // refresh. first and last report Beginning and End even though they did change the row.
    QSignalSpy refreshed(model.get(), &mformModel::refreshRequested);
    QCOMPARE(model->current().text(u"kod"), QStringLiteral("01"));
    QCOMPARE(model->next(), Navigation::Moved);
    QCOMPARE(model->current().text(u"kod"), QStringLiteral("02"));
    QCOMPARE(model->next(), Navigation::Moved);
    QCOMPARE(model->current().text(u"kod"), QStringLiteral("03"));
    QCOMPARE(model->prior(), Navigation::Moved);
    QCOMPARE(model->current().text(u"kod"), QStringLiteral("02"));
    QCOMPARE(model->first(), Navigation::Beginning);
    QCOMPARE(model->current().text(u"kod"), QStringLiteral("01"));
    QCOMPARE(model->last(), Navigation::End);
    QCOMPARE(model->current().text(u"kod"), QStringLiteral("03"));
    QCOMPARE(refreshed.count(), 5);
}

void TstMformModel::nextOnTheLastRowReturns2AndStays()
{
    auto model = open();
    QCOMPARE(model->last(), Navigation::End);
    QCOMPARE(model->next(), Navigation::End);
    QCOMPARE(model->current().text(u"kod"), QStringLiteral("03"));
    // Trying to go past 03 must leave the model on that row, not in the end-of-file position, so a
    // repeated next gives the same code and the same row.
    QVERIFY(!model->isEof());
    QCOMPARE(model->next(), Navigation::End);
    QCOMPARE(model->current().text(u"kod"), QStringLiteral("03"));
    // With 03 already current, last has nowhere to go and answers Cancelled, while the first call,
    // coming from 01, answered End.
    QCOMPARE(model->last(), Navigation::Cancelled);
}

void TstMformModel::priorOnTheFirstRowReturns1WithoutFurtherSteps()
{
    auto model = open();
    int checks = 0;
    // Counts how often the model asks for the active control's value to be written. Returning true
    // accepts the value and lets the operation go on.
    model->setWriteBuffer([&checks] {
        ++checks;
        return true;
    });
    QCOMPARE(model->prior(), Navigation::Beginning);
    QCOMPARE(model->current().text(u"kod"), QStringLiteral("01"));
    // The first prior leaves 01 current but sets the beginning-of-file state. That state is what
    // separates it from the second prior, which returns the same code without calling the write
    // step, so the count stays at 1.
    QVERIFY(model->isBof());
    QCOMPARE(checks, 1);
    // Already at the beginning: not even the active control is checked.
    QCOMPARE(model->prior(), Navigation::Beginning);
    QCOMPARE(checks, 1);
    QCOMPARE(model->next(), Navigation::Moved);
    QCOMPARE(model->current().text(u"kod"), QStringLiteral("02"));
}

void TstMformModel::firstOnTheFirstRowReturns3()
{
    auto model = open();
    QSignalSpy refreshed(model.get(), &mformModel::refreshRequested);
    // Cancelled here means that the first row was already current. No refresh is expected because
    // nothing on display would change.
    QCOMPARE(model->first(), Navigation::Cancelled);
    QCOMPARE(model->current().text(u"kod"), QStringLiteral("01"));
    QCOMPARE(refreshed.count(), 0);
}

void TstMformModel::addedRowLeftWithoutTypingIsDiscardedSilently_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<Navigation>("code");
    QTest::addColumn<QString>("row");
    // clang-format off
    QTest::newRow("next")  << "next"  << Navigation::End       << "03";
    // The results fit a discarded row whose place is taken by the last row, 03: prior then ends on
    // 02, and next finds nothing beyond 03. Row 01, current before addnew, plays no part.
    QTest::newRow("prior") << "prior" << Navigation::Moved     << "02";
    QTest::newRow("first") << "first" << Navigation::Beginning << "01";
    QTest::newRow("last")  << "last"  << Navigation::End       << "03";
    // clang-format on
}

void TstMformModel::addedRowLeftWithoutTypingIsDiscardedSilently()
{
    QFETCH(QString, move);
    QFETCH(Navigation, code);
    QFETCH(QString, row);
    auto model = open();
    QVERIFY(model->addnew());
    QVERIFY(model->isnewandempty());
    // Record number 0 marks a row that exists only in the buffer and has not been stored.
    QCOMPARE(model->current().recno(), 0);
    // The data rows carry only names, since the model is created afresh for each of them. A name
    // missing from this table would yield an empty function, and calling it throws, so the keys
    // must match those in the _data function.
    const QHash<QString, std::function<Navigation()>> moves{{QStringLiteral("next"), [&] { return model->next(); }},
                                                            {QStringLiteral("prior"), [&] { return model->prior(); }},
                                                            {QStringLiteral("first"), [&] { return model->first(); }},
                                                            {QStringLiteral("last"), [&] { return model->last(); }}};
    // No question: the prompter expects nothing.
    QCOMPARE(moves[move](), code);
    QCOMPARE(model->current().text(u"kod"), row);
    // Still the three rows from init, so the added row was dropped and not stored blank.
    QCOMPARE(Table(m_test->db(), u"kategori").count(), 3);
}

void TstMformModel::cancelToTheSaveQuestionKeepsRowAndChanges()
{
    auto model = open();
    model->setValue(u"opis", QStringLiteral("Zmieniony"));
    m_prompter->expect(saveQuestion, Answer::Cancel);
    QCOMPARE(model->next(), Navigation::Cancelled);
    QCOMPARE(model->current().text(u"kod"), QStringLiteral("01"));
    QCOMPARE(model->value(u"opis").toString(), QStringLiteral("Zmieniony"));
    QVERIFY(model->datachanged());
    QCOMPARE(storedOpis(QStringLiteral("01")), QStringLiteral("Pierwszy"));

    // Cancel left the change pending, so addnew has to ask again and needs its own scripted
    // answer. The second Cancel makes it return false and stay on 01.
    m_prompter->expect(saveQuestion, Answer::Cancel);
    QVERIFY(!model->addnew());
    QCOMPARE(model->current().text(u"kod"), QStringLiteral("01"));
}

void TstMformModel::yesSavesTheRowBeforeMoving()
{
    auto model = open();
    model->setValue(u"opis", QStringLiteral("Zmieniony"));
    // The script follows the order of events: the question, the notice once the row is written,
    // and only then the move to 02.
    m_prompter->expect(saveQuestion, Answer::Yes);
    m_prompter->expectNotice(savedNotice, 0);
    QCOMPARE(model->next(), Navigation::Moved);
    QCOMPARE(model->current().text(u"kod"), QStringLiteral("02"));
    QCOMPARE(storedOpis(QStringLiteral("01")), QStringLiteral("Zmieniony"));
}

void TstMformModel::noRestoresTheRowBeforeMoving()
{
    auto model = open();
    model->setValue(u"opis", QStringLiteral("Zmieniony"));
    m_prompter->expect(saveQuestion, Answer::No);
    QCOMPARE(model->next(), Navigation::Moved);
    QCOMPARE(model->current().text(u"kod"), QStringLiteral("02"));
    // Going back to 01 shows that the old value is in the model again, not merely that the typed
    // one was never stored.
    QCOMPARE(model->prior(), Navigation::Moved);
    QCOMPARE(model->value(u"opis").toString(), QStringLiteral("Pierwszy"));
    QCOMPARE(storedOpis(QStringLiteral("01")), QStringLiteral("Pierwszy"));
}

void TstMformModel::failedSaveAfterYesCancelsTheMove()
{
    auto model = open();
    // The error text names this record number, so it is taken while the row is still there to be
    // identified.
    const qint64 recno = model->current().recno();
    // Marking alone would leave the row in the table. pack removes it, so the later save finds no
    // record to write to.
    Table(m_test->db(), u"kategori").markDeleted(Query().eq(QStringLiteral("kod"), QStringLiteral("01")));
    Table(m_test->db(), u"kategori").pack();
    model->setValue(u"opis", QStringLiteral("Zmieniony"));
    m_prompter->expect(saveQuestion, Answer::Yes);
    m_prompter->expect(Message{
        QStringLiteral("Nie znaleziono zapisu nr %1 w tabeli kategori.").arg(recno), {}, Buttons::Ok, Icon::Stop, 0});
    // The user answered Yes, yet the result is Cancel because the save failed. That is how next
    // learns that it must not leave the row. With no error handler set, the failure is shown
    // through the prompter.
    QCOMPARE(model->asktosave(), Answer::Cancel);
    // The failed save kept the buffer changed, so next goes through the same question and the same
    // error once more.
    m_prompter->expect(saveQuestion, Answer::Yes);
    m_prompter->expect(Message{
        QStringLiteral("Nie znaleziono zapisu nr %1 w tabeli kategori.").arg(recno), {}, Buttons::Ok, Icon::Stop, 0});
    QCOMPARE(model->next(), Navigation::Cancelled);
    QCOMPARE(model->value(u"opis").toString(), QStringLiteral("Zmieniony"));
}

void TstMformModel::addedRowIsStoredBySave()
{
    auto model = open();
    QVERIFY(model->addnew());
    model->setValue(u"kod", QStringLiteral("00"));
    model->setValue(u"opis", QStringLiteral("Nowa"));
    m_prompter->expectNotice(savedNotice, 0);
    QVERIFY(model->save());
    QCOMPARE(storedOpis(QStringLiteral("00")), QStringLiteral("Nowa"));
    // The saved row is current again, where the order puts it.
    QVERIFY(model->current().recno() > 0);
    QCOMPARE(model->current().text(u"kod"), QStringLiteral("00"));
    // Code 00 sorts before 01, so the new row becomes the first one and next leads to 01. Had the
    // model stayed at the end, where rows are added, both checks would fail.
    QVERIFY(model->atBeginning());
    QVERIFY(!model->datachanged());
    QCOMPARE(model->next(), Navigation::Moved);
    QCOMPARE(model->current().text(u"kod"), QStringLiteral("01"));
    // Nothing changed: true without writing or a notice.
    QVERIFY(model->save());
}

void TstMformModel::saveOverwritesAnotherUsersChange()
{
    // The model must be open before the other connection writes, so that it holds "Pierwszy" while
    // the table already says "Cudzy". The save then succeeds without any question about the
    // difference.
    auto model = open();
    auto other = m_test->connect();
    Table(*other, u"kategori")
        .setFields(Query().eq(QStringLiteral("kod"), QStringLiteral("01")),
                   {{QStringLiteral("opis"), QStringLiteral("Cudzy")}});
    model->setValue(u"opis", QStringLiteral("Nasz"));
    m_prompter->expectNotice(savedNotice, 0);
    QVERIFY(model->save());
    QCOMPARE(storedOpis(QStringLiteral("01")), QStringLiteral("Nasz"));
}

void TstMformModel::failedSaveGoesToTheErrorOperationAndKeepsTheBuffer()
{
    auto model = open();
    QString reported;
    // With a handler set, the failure goes there and no message is scripted on the prompter. The
    // handler receives an exception_ptr, so it has to rethrow it to reach the StoreError and its
    // text.
    model->setErrorHandler([&reported](const std::exception_ptr &error) {
        try {
            std::rethrow_exception(error);
        } catch (const StoreError &e) {
            reported = e.message();
        }
    });
    const qint64 recno = model->current().recno();
    auto other = m_test->connect();
    Table(*other, u"kategori").markDeleted(Query().eq(QStringLiteral("kod"), QStringLiteral("01")));
    Table(*other, u"kategori").pack();
    model->setValue(u"opis", QStringLiteral("Nasz"));
    QVERIFY(!model->save());
    QCOMPARE(reported, QStringLiteral("Nie znaleziono zapisu nr %1 w tabeli kategori.").arg(recno));
    // The typed value survives the failed save and still counts as a change, so the user can try
    // again or restore.
    QVERIFY(model->datachanged());
    QCOMPARE(model->value(u"opis").toString(), QStringLiteral("Nasz"));
}

void TstMformModel::bufferStatesOfChangedAndAppendedRows()
{
    using S = BufferState;
    auto model = open();
    // The first entry stands for the deletion mark, and the fields kod and opis follow in that
    // order. Three entries therefore describe a table of two fields.
    QCOMPARE(model->states(), (QList<S>{S::Unchanged, S::Unchanged, S::Unchanged}));
    // Setting the value the row already holds is not a change. The state comes from comparing
    // values, not from the fact that something was set.
    model->setValue(u"opis", QStringLiteral("Pierwszy"));
    QVERIFY(!model->datachanged());
    model->setValue(u"opis", QStringLiteral("Inny"));
    QCOMPARE(model->states(), (QList<S>{S::Unchanged, S::Unchanged, S::Changed}));
    model->setDeleted(true);
    QCOMPARE(model->states(), (QList<S>{S::Changed, S::Unchanged, S::Changed}));
    QVERIFY(model->datachanged());
    QVERIFY(!model->isnewandempty());

    // The pending opis and deletion mark make addnew ask first. No drops both, and the last check
    // of this test confirms that row 01 kept its stored text.
    m_prompter->expect(saveQuestion, Answer::No);
    QVERIFY(model->addnew());
    QCOMPARE(model->states(), (QList<S>{S::Appended, S::Appended, S::Appended}));
    QVERIFY(model->isnewandempty());
    // An appended row without typing is new and empty but not changed, which is why it can be left
    // without a question. Setting kod moves that one entry to AppendedChanged and reverses both
    // answers.
    QVERIFY(!model->datachanged());
    model->setValue(u"kod", QStringLiteral("09"));
    QCOMPARE(model->states(), (QList<S>{S::Appended, S::AppendedChanged, S::Appended}));
    QVERIFY(model->datachanged());
    QVERIFY(!model->isnewandempty());
    QCOMPARE(storedOpis(QStringLiteral("01")), QStringLiteral("Pierwszy"));
}

void TstMformModel::restoreOnATableThatBecomesEmptyClosesTheWindow()
{
    // The empty query matches every row. They are only marked, not packed, yet the model opens at
    // end of file with no states and count gives 0, so marked rows are treated as absent.
    Table(m_test->db(), u"kategori").markDeleted({});
    auto model = open();
    QSignalSpy closed(model.get(), &mformModel::closeRequested);
    QVERIFY(model->isEof());
    QVERIFY(model->states().isEmpty());
    QVERIFY(model->addnew());
    model->setValue(u"opis", QStringLiteral("Porzucony"));
    // Dropping the added row leaves no row to show, and the model answers with a single close
    // request.
    model->restore();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(Table(m_test->db(), u"kategori").count(), 0);
}

void TstMformModel::restoreDiscardsTheAddedRowAndStaysInTheTable()
{
    auto model = open();
    QSignalSpy closed(model.get(), &mformModel::closeRequested);
    QSignalSpy refreshed(model.get(), &mformModel::refreshRequested);
    QVERIFY(model->addnew());
    model->setValue(u"opis", QStringLiteral("Porzucony"));
    model->restore();
    QCOMPARE(closed.count(), 0);
    // The two refreshes cover addnew and restore together.
    QCOMPARE(refreshed.count(), 2);
    // The model lands on the last row and does not return to 01, which was current before addnew.
    QCOMPARE(model->current().text(u"kod"), QStringLiteral("03"));
    QVERIFY(!model->datachanged());
    QCOMPARE(Table(m_test->db(), u"kategori").count(), 3);
}

void TstMformModel::refusedValueStopsEveryOperation_data()
{
    // Moves return a code and the other operations a bool, so both are compared as text. The moves
    // are expected to give the number 3.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("result");
    // clang-format off
    QTest::newRow("first")  << "first"  << "3";
    QTest::newRow("prior")  << "prior"  << "3";
    QTest::newRow("next")   << "next"   << "3";
    QTest::newRow("last")   << "last"   << "3";
    QTest::newRow("addnew") << "addnew" << "false";
    QTest::newRow("save")   << "save"   << "false";
    // clang-format on
}

void TstMformModel::refusedValueStopsEveryOperation()
{
    QFETCH(QString, operation);
    QFETCH(QString, result);
    auto model = open();
    // Starting from the middle row gives every move somewhere to go. On 01, first would return 3
    // even without a refusal and the case would prove nothing.
    QCOMPARE(model->next(), Navigation::Moved);
    model->setValue(u"opis", QStringLiteral("Zmieniony"));
    // Installed only after the move to 02, since a refusing write step would have stopped that
    // move as well. The refusal must take effect before the save question, although the row is
    // changed.
    model->setWriteBuffer([] { return false; });
    const auto code = [](Navigation n) { return QString::number(static_cast<int>(n)); };
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    const QHash<QString, std::function<QString()>> operations{
        {QStringLiteral("first"), [&] { return code(model->first()); }},
        {QStringLiteral("prior"), [&] { return code(model->prior()); }},
        {QStringLiteral("next"), [&] { return code(model->next()); }},
        {QStringLiteral("last"), [&] { return code(model->last()); }},
        {QStringLiteral("addnew"), [&] { return flag(model->addnew()); }},
        {QStringLiteral("save"), [&] { return flag(model->save()); }}};
    // No question and no notice: the prompter expects nothing.
    QCOMPARE(operations[operation](), result);
    QCOMPARE(model->current().text(u"kod"), QStringLiteral("02"));
    QCOMPARE(model->value(u"opis").toString(), QStringLiteral("Zmieniony"));
    QCOMPARE(storedOpis(QStringLiteral("02")), QStringLiteral("Drugi"));
}

void TstMformModel::rawMovesWriteTheChangedRow()
{
    auto model = open();
    model->setValue(u"opis", QStringLiteral("Po drodze"));
    // Unlike next, skip stores the changed row with neither a question nor a notice, so nothing is
    // scripted.
    model->skip(1);
    QCOMPARE(model->current().text(u"kod"), QStringLiteral("02"));
    QCOMPARE(storedOpis(QStringLiteral("01")), QStringLiteral("Po drodze"));
    // From 02 only one row remains, so five steps run past 03. Here the model does end at end of
    // file, whereas next would have stayed on the last row.
    model->skip(5);
    QVERIFY(model->isEof());
    model->goTop();
    // Stepping back from the top sets the beginning-of-file state but keeps 01 as the current row.
    model->skip(-1);
    QVERIFY(model->isBof());
    QCOMPARE(model->current().text(u"kod"), QStringLiteral("01"));
}

// Runs the tests with a core application and no GUI, which is enough because the prompter answers
// in place of dialogs.
QTEST_GUILESS_MAIN(TstMformModel)
#include "tst_mformmodel.moc"
