/*
 * Moves the base window's row model through 240 rows in a real test database and checks where it
 * lands. The rows are stored out of name order, and expectedCodes() works out in memory the order
 * the model has to deliver. init() makes a new database, prompter and expected order for a test,
 * and open() builds a model over them that lives as a local of that test. Where another user is
 * needed, a second connection removes rows while the model stands on its own.
 */
#include "store/schemasql.h"
#include "store/table.h"
#include "store/testdatabase.h"
#include "support/scriptedprompter.h"
#include "ui/base/mformmodel.h"

#include <QTest>
#include <algorithm>

using namespace kalvestra;
using namespace kalvestra::store;
using kalvestra::test::ScriptedPrompter;
using kalvestra::ui::mformModel;
using kalvestra::ui::Navigation;

// addColumn<Query>() and QFETCH need the type known to the meta-type system; the macro specialises
// a global template, so it stands outside the namespaces.
Q_DECLARE_METATYPE(kalvestra::store::Query)

namespace {

const QString savedNotice = QStringLiteral("Informacje zostały zapisane");

// A flag of the fixture: its country name (two rows share each) and its code, which tells the
// order in which the rows were stored.
struct Flag
{
    QString kraj;
    QString kod;
};

constexpr int flagCount = 240;

// 97 and 240 share no factor, so n * 97 % 240 takes each value from 0 to 239 once, and i / 2 gives
// each of K0 to K119 to exactly two rows. The first rows are 0000 K0, 0001 K48, 0002 K97 and 0003
// K25.
QList<Flag> storedFlags()
{
    QList<Flag> flags;
    for (int n = 0; n < flagCount; ++n) {
        const int i = (n * 97) % flagCount; // stored out of the order of the names
        flags.append({QStringLiteral("K%1").arg(i / 2), QStringLiteral("%1").arg(n, 4, 10, QChar(u'0'))});
    }
    return flags;
}

// The codes of the view in its order: by name where it is ordered, equal names in stored order.
QStringList expectedCodes(QList<Flag> flags, const QString &prefix, bool byName)
{
    // The prefix K1 keeps K1, K10 to K19 and K100 to K119: 31 names, so 62 rows.
    flags.removeIf([&prefix](const Flag &f) { return !f.kraj.startsWith(prefix); });
    // Names compare as text: K1, K10, K100 to K109, K11 and so on. The sort has to be stable,
    // because the two rows of a name keep their stored order.
    if (byName)
        std::stable_sort(flags.begin(), flags.end(), [](const Flag &a, const Flag &b) { return a.kraj < b.kraj; });
    QStringList codes;
    for (const Flag &f : flags)
        codes << f.kod;
    return codes;
}

} // namespace

// The base window's rows over a view many pages long: the moves reach every row in the view's
// order across the pages it reads, a saved row is found where its new key puts it, and rows that
// other users removed are passed over when the moves come to them.
class TstMformPaging : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void movesReachEveryRowInOrder_data();
    void movesReachEveryRowInOrder();
    void lastAndFirstJumpAcrossThePages();
    void savedRowIsFoundWhereItsNewKeyPutsIt();
    void restoreOfARowRemovedMeanwhileGoesToTheNextOne();
    void rowsRemovedFurtherOnArePassedOver();
    void addedRowComesAfterTheLastRowOfTheView();

private:
    // The default view has to stay in the order of m_byName, which the tests use as the expected
    // result.
    std::unique_ptr<mformModel> open(const Query &view = Query().order({QStringLiteral("kraj")}));
    void walkTo(mformModel &model, int row);
    void removeFlag(Database &db, const QString &kod);

    std::unique_ptr<TestDatabase> m_test;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QStringList m_byName;
};

void TstMformPaging::initTestCase()
{
    if (const QString reason = TestDatabase::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TstMformPaging::init()
{
    m_test = std::make_unique<TestDatabase>();
    m_prompter = std::make_unique<ScriptedPrompter>();
    Transaction t(m_test->db());
    createAllTables(m_test->db());
    Table bandery(m_test->db(), u"bandery");
    // Inserted in the order of the codes, so among equal names the lower code comes first.
    for (const Flag &f : storedFlags()) {
        Record row(bandery.def());
        row.set(u"kraj", f.kraj).set(u"kod_ban4", f.kod);
        bandery.insert(row);
    }
    t.commit();
    m_byName = expectedCodes(storedFlags(), {}, true);
}

void TstMformPaging::cleanup()
{
    m_prompter.reset();
    m_test.reset();
}

std::unique_ptr<mformModel> TstMformPaging::open(const Query &view)
{
    return std::make_unique<mformModel>(m_test->db(), schema::table(u"bandery"), *m_prompter, view);
}

// The model has to stand on the first row of the default view, since the row number doubles as an
// index into m_byName.
void TstMformPaging::walkTo(mformModel &model, int row)
{
    for (int i = 0; i < row; ++i)
        QCOMPARE(model.next(), Navigation::Moved);
    QCOMPARE(model.current().text(u"kod_ban4"), m_byName[row]);
}

void TstMformPaging::removeFlag(Database &db, const QString &kod)
{
    QCOMPARE(Table(db, u"bandery").markDeleted(Query().eq(QStringLiteral("kod_ban4"), kod)), 1);
}

void TstMformPaging::movesReachEveryRowInOrder_data()
{
    QTest::addColumn<Query>("view");
    QTest::addColumn<QStringList>("expected");
    const QList<Flag> flags = storedFlags();
    QTest::newRow("by name, two rows of each") << Query().order({"kraj"}) << expectedCodes(flags, {}, true);
    QTest::newRow("stored order") << Query() << expectedCodes(flags, {}, false);
    QTest::newRow("names beginning with K1")
        << Query().startsWith(QStringLiteral("kraj"), "K1").order({"kraj"}) << expectedCodes(flags, "K1", true);
}

void TstMformPaging::movesReachEveryRowInOrder()
{
    QFETCH(Query, view);
    QFETCH(QStringList, expected);
    auto model = open(view);
    QStringList forward{model->current().text(u"kod_ban4")};
    QVERIFY(model->atBeginning());
    Navigation move;
    while ((move = model->next()) == Navigation::Moved) {
        forward << model->current().text(u"kod_ban4");
        // atEnd() has to turn true on the last row itself, not after a next() that fails there.
        QCOMPARE(model->atEnd(), forward.size() == expected.size());
        QVERIFY(!model->atBeginning());
    }
    QCOMPARE(move, Navigation::End);
    QCOMPARE(forward, expected);
    QVERIFY(model->atEnd());

    // A refused next() leaves the model on the last row, so that row opens the backward list.
    QStringList backward{model->current().text(u"kod_ban4")};
    while ((move = model->prior()) == Navigation::Moved)
        backward << model->current().text(u"kod_ban4");
    QCOMPARE(move, Navigation::Beginning);
    std::reverse(backward.begin(), backward.end());
    QCOMPARE(backward, expected);
    QCOMPARE(model->current().text(u"kod_ban4"), expected.first());
}

void TstMformPaging::lastAndFirstJumpAcrossThePages()
{
    auto model = open();
    QCOMPARE(model->last(), Navigation::End);
    QCOMPARE(model->current().text(u"kod_ban4"), m_byName.last());
    QVERIFY(model->atEnd());
    QCOMPARE(model->prior(), Navigation::Moved);
    QCOMPARE(model->current().text(u"kod_ban4"), m_byName[flagCount - 2]);
    QCOMPARE(model->first(), Navigation::Beginning);
    QCOMPARE(model->current().text(u"kod_ban4"), m_byName.first());
    model->skip(100);
    QCOMPARE(model->current().text(u"kod_ban4"), m_byName[100]);
    model->skip(-60);
    QCOMPARE(model->current().text(u"kod_ban4"), m_byName[40]);
    QCOMPARE(model->countRows(), flagCount);
}

void TstMformPaging::savedRowIsFoundWhereItsNewKeyPutsIt()
{
    auto model = open();
    // Row 150 is code 0167 with the name K59. Renamed to K100, it belongs between the two rows
    // that already have that name, 0153 and 0200, so it moves to place 7 with rows 6 and 8 of the
    // new order as neighbours.
    walkTo(*model, 150);
    const qint64 recno = model->current().recno();
    const QString kod = model->current().text(u"kod_ban4");
    model->setValue(u"kraj", QStringLiteral("K100"));
    m_prompter->expectNotice(savedNotice, 0);
    QVERIFY(model->save());
    QCOMPARE(model->current().recno(), recno);

    QList<Flag> flags = storedFlags();
    for (Flag &f : flags) {
        if (f.kod == kod)
            f.kraj = QStringLiteral("K100");
    }
    const QStringList order = expectedCodes(flags, {}, true);
    const qsizetype place = order.indexOf(kod);
    QVERIFY(place > 0 && place < 140);
    QCOMPARE(model->prior(), Navigation::Moved);
    QCOMPARE(model->current().text(u"kod_ban4"), order[place - 1]);
    // The first next() comes back to the saved row; the second reaches its follower.
    QCOMPARE(model->next(), Navigation::Moved);
    QCOMPARE(model->next(), Navigation::Moved);
    QCOMPARE(model->current().text(u"kod_ban4"), order[place + 1]);
}

void TstMformPaging::restoreOfARowRemovedMeanwhileGoesToTheNextOne()
{
    auto model = open();
    walkTo(*model, 60);
    auto other = m_test->connect();
    removeFlag(*other, m_byName[60]);
    // Row 60 can't be read again, so row 61 takes its place; prior() then has to reach 59 without
    // meeting the removed row.
    model->restore();
    QCOMPARE(model->current().text(u"kod_ban4"), m_byName[61]);
    QCOMPARE(model->prior(), Navigation::Moved);
    QCOMPARE(model->current().text(u"kod_ban4"), m_byName[59]);
}

void TstMformPaging::rowsRemovedFurtherOnArePassedOver()
{
    auto model = open();
    walkTo(*model, 60);
    auto other = m_test->connect();
    for (int i = 120; i < 130; ++i)
        removeFlag(*other, m_byName[i]);
    QStringList rest;
    while (model->next() == Navigation::Moved)
        rest << model->current().text(u"kod_ban4");
    // Rows 61 to 119 give 59 codes and rows 130 to 239 another 110. The ten removed rows are left
    // out without ending the walk early.
    QCOMPARE(rest, m_byName.mid(61, 59) + m_byName.mid(130));
}

void TstMformPaging::addedRowComesAfterTheLastRowOfTheView()
{
    auto model = open();
    walkTo(*model, 3);
    QVERIFY(model->addnew());
    // An unsaved row has the record number 0; after save() it is positive.
    QCOMPARE(model->current().recno(), 0);
    QVERIFY(model->atEnd());
    QVERIFY(!model->atBeginning());
    // Left without typing: dropped silently, and the move goes on from the last row.
    QCOMPARE(model->prior(), Navigation::Moved);
    QCOMPARE(model->current().text(u"kod_ban4"), m_byName[flagCount - 2]);

    QVERIFY(model->addnew());
    model->setValue(u"kraj", QStringLiteral("K50"));
    model->setValue(u"kod_ban4", QStringLiteral("NOWY"));
    m_prompter->expectNotice(savedNotice, 0);
    QVERIFY(model->save());
    QVERIFY(model->current().recno() > 0);
    // K50 already has two rows, and the new one, stored last, comes third. So prior() meets
    // another K50 and next() returns to NOWY.
    QCOMPARE(model->prior(), Navigation::Moved);
    QCOMPARE(model->current().text(u"kraj"), QStringLiteral("K50"));
    QCOMPARE(model->next(), Navigation::Moved);
    QCOMPARE(model->current().text(u"kod_ban4"), QStringLiteral("NOWY"));
}

QTEST_GUILESS_MAIN(TstMformPaging)
#include "tst_mformpaging.moc"
