/*
 * Drives kont1 through a Fixture that starts from a complete page, so that a test changes only
 * what its rule is about. Each test alters the page, tells the prompter which question to expect
 * and with what answer, calls run once, and then reads both the returned result (outcome, marks,
 * focus, setup) and the state that the call changed in place (blad1, koniec, the counts, the work
 * rows and their sums). Expectations must be set before run; prompter.done() at the end shows that
 * the expected questions were asked. The data tables next to the tests hold the rules with their
 * limits.
 */
#include "editorcases.h"
#include "fakereportlookups.h"
#include "support/scriptedprompter.h"
#include "ui/nowy_forma/editornames.h"
#include "ui/nowy_forma/kont1.h"

#include <QTest>

using namespace kalvestra;
using namespace kalvestra::ui::editor;
using editorcases::completePage;
using editorcases::marked;
using editorcases::tick;
using report::Direction;
using report::Page1;
using report::PortLimits;

// Lets these three types stand in the columns of the data tables and be read back with QFETCH.
Q_DECLARE_METATYPE(kalvestra::ui::editor::Mode)
Q_DECLARE_METATYPE(kalvestra::ui::editor::Outcome::Kind)
Q_DECLARE_METATYPE(kalvestra::report::Direction)

namespace {

// The day handed to the check as today. With a fixed date the rows of dateAfterToday keep their
// meaning whenever the tests are run.
const QDate Today(2024, 3, 15);
// Compared character by character with what kont1 asks, so the \r that splits the lines and the
// blanks before it and at the end belong to the text.
const QString Incomplete = QStringLiteral("Informacje na stronie 1 nie są kompletne \r"
                                          "Należy je uzupełnić lub zrezygnować z wprowadzania ");
// The four labels of the call: direction, counts, kinds and date.
const QStringList CallLabels{lbl_kier, lbl_liczba, lbl_ruch, lbl_data};

// The form of the questions that let the user go back and correct the page or give up. The date
// refusal (Ok only) and the question about an identical report (Yes or No) differ in buttons and
// icon, so their tests build the message themselves.
Message retryCancel(const QString &text)
{
    return dorventa(text, Buttons::RetryCancel, Icon::Information);
}

// Applied to the expected names before they are compared with marked(), so that a data row can
// list its marks in any order.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// A page-1 check over the fake look-ups: the editor of a mode at PLGDY in March 2024, its page
// complete. The update modes edit the stored report 0000724.
struct Fixture
{
    // Processed port, year and month go into the context, not the page; the expected dates and
    // limits depend on them. A test that needs another port, page or flag changes the public
    // members after construction and before run.
    explicit Fixture(Mode mode = Mode::New)
        : state(mode)
    {
        context.pelport = QStringLiteral("PLGDY");
        context.pelrok = QStringLiteral("2024");
        context.pelmies = QStringLiteral("03");
        state.page1 = completePage();
        // An update mode needs a report that is already stored. Its number 0000724 is the one
        // identicalReport expects the search to leave out; a new report has none.
        if (isUpdate(mode)) {
            store::Record stored(store::schema::table(u"statki"));
            stored.set(u"kod_portu", QStringLiteral("PLGDY")).set(u"nr_form", QStringLiteral("0000724"));
            stored.setStored(7, false);
            state.stored = stored;
        }
    }

    // Works on the fixture's own state, so after the call a test can read what kont1 changed there
    // as well as the result. Tests call it once per fixture.
    Kont1Result run() { return kont1(state, env); }

    // Registers a port's limits and, as a side effect, makes that port the processed one; whoever
    // adds several ports must set context.pelport afterwards. The two other limits are filled with
    // half the values, 25000 and 20000 for Gdynia's 50000 and 40000, so a check that took the
    // wrong pair would refuse the rows that stand exactly at the limit.
    void limits(const QString &port, const QString &name, qint64 dwt_k, qint64 gt_k)
    {
        context.pelport = port;
        lookups.limits.insert(port, PortLimits{port, name, dwt_k / 2, dwt_k, gt_k / 2, gt_k});
    }

    // A passenger or ballast row of page 2, named by its port identifier.
    void workRow(const QString &id, qint64 count, bool bal, bool balast, qint64 returning = 0)
    {
        // Rows keep the order in which they are appended, and markDeleted addresses them by that
        // position, counted from 0.
        store::Record row = state.pom_pasazer.blank();
        row.set(u"id_kod_p", id)
            .set(u"liczba", count)
            .set(u"bal", bal)
            .set(u"balast", balast)
            .set(u"liczba_4a", returning);
        state.pom_pasazer.append(row);
    }

    // The identifiers come in table order, so the expected list has to name its rows in the order
    // in which they were appended.
    QStringList liveRows() const
    {
        QStringList ids;
        for (const store::Record &row : state.pom_pasazer.live())
            ids << row.text(u"id_kod_p");
        return ids;
    }

    Context context{QStringLiteral("/tmp/PROG")};
    FakeReportLookups lookups;
    test::ScriptedPrompter prompter;
    EditorState state;
    // Declared last because it is built from the context, the look-ups and the prompter above it.
    EditorEnv env{context, lookups, prompter, Today};
};

// A failed check sends the user back to the page: blad1 is set, koniec is not, and pages 2 and 3
// get no setup. A check that fails in here returns only from this helper; the calling test runs on
// but is counted as failed.
void verifyFailed(const Fixture &f, const Kont1Result &result, const QString &focus)
{
    QCOMPARE(result.outcome.kind, Outcome::Kind::Failed);
    QCOMPARE(result.outcome.focus, focus);
    QVERIFY(f.state.blad1);
    QVERIFY(!f.state.koniec);
    QVERIFY(!result.setup);
}

// Giving up ends the editing: koniec is set and the focus goes to Zakoncz. blad1 isn't looked at
// here. The Closed outcome of a new report is a different one, covered by incompleteRetryOrCancel.
void verifyGivenUp(const Fixture &f, const Kont1Result &result)
{
    QCOMPARE(result.outcome.kind, Outcome::Kind::GivenUp);
    QCOMPARE(result.outcome.focus, Zakoncz);
    QVERIFY(f.state.koniec);
    QVERIFY(!result.setup);
}

} // namespace

// `kont1`, the check of page 1 as a whole: its marks, messages, focus and flags step by step,
// and how a passed check sets up pages 2 and 3 and their work rows.
class TstKont1 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds the table of a test by its name with _data added, so the two must be renamed
    // together.
    void completePagePasses_data();
    void completePagePasses();
    void requiredParticulars_data();
    void requiredParticulars();
    void incompleteRetryOrCancel_data();
    void incompleteRetryOrCancel();
    void callParts_data();
    void callParts();
    void countsNoKindAllowsAreZero_data();
    void countsNoKindAllowsAreZero();
    void portLimits_data();
    void portLimits();
    void portLimitCancelGivesUp();
    void netTonnage_data();
    void netTonnage();
    void twoVoyageKinds_data();
    void twoVoyageKinds();
    void dateAfterToday_data();
    void dateAfterToday();
    void identicalReport_data();
    void identicalReport();
    void setupOfPages2And3_data();
    void setupOfPages2And3();
    void setupDeletesWorkRows_data();
    void setupDeletesWorkRows();
};

void TstKont1::completePagePasses_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::newRow("new") << Mode::New;
    QTest::newRow("edit") << Mode::Edit;
    QTest::newRow("correction") << Mode::Correction;
}

void TstKont1::completePagePasses()
{
    QFETCH(Mode, mode);
    Fixture f(mode);
    // A fresh state starts with blad1 set, so finding it cleared after the run proves that the
    // check itself cleared it. Tests of failures set it to false first for the opposite reason.
    QVERIFY(f.state.blad1);

    const Kont1Result result = f.run();
    QCOMPARE(result.outcome.kind, Outcome::Kind::Passed);
    QVERIFY(!f.state.blad1);
    QVERIFY(!f.state.koniec);
    QVERIFY(result.setup);
    QCOMPARE(result.outcome.focus, QString());
    // Nothing marked, and the marks of the code number, call sign and call cleared.
    QCOMPARE(marked(result.outcome), QStringList());
    // A pair with false is an explicit order to take a mark away. marked() wouldn't show the
    // difference between that and a name the check didn't mention.
    for (const QString &name : QStringList{Nr_kodowy, Sygnal} + CallLabels)
        QVERIFY2(result.outcome.marks.contains(std::pair{name, false}), qPrintable(name));
    // The check may set counts to 0, but a page that is complete has to come through unchanged.
    QCOMPARE(f.state.page1, completePage());
    QVERIFY(f.prompter.done());
}

// The word in the first column picks what the test empties, the second lists the marks that must
// follow, and the third says whether the page counts as incomplete. The last two are separate
// because a mark alone doesn't stop the page: the row "deadweight" marks Nosnosc and still passes.
void TstKont1::requiredParticulars_data()
{
    QTest::addColumn<QString>("blank");
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<bool>("incomplete");

    // clang-format off
    QTest::newRow("name")              << "nazwa"     << QStringList{Nazwa_statku} << true;
    QTest::newRow("name of blanks")    << "blanks"    << QStringList{Nazwa_statku} << true;
    QTest::newRow("flag code")         << "bandera"   << QStringList{Kod_bandery}  << true;
    QTest::newRow("type code")         << "typ"       << QStringList{Typ_kod}      << true;
    QTest::newRow("tonnages")          << "gt_nt"     << QStringList{Poj_brutto, Poj_netto} << true;
    QTest::newRow("net tonnage")       << "nt"        << QStringList{Poj_netto}    << true;
    QTest::newRow("operator country")  << "kraj"      << QStringList{Kod_kraju_p}  << true;
    QTest::newRow("code and call sign") << "kod_sygnal" << QStringList{Sygnal}     << true;
    // Either identifier will do. Emptying the code number or the call sign alone leaves no mark;
    // only with both empty does Sygnal get one, and Nr_kodowy stays unmarked even then.
    QTest::newRow("code number alone") << "kod"       << QStringList()             << false;
    QTest::newRow("call sign alone")   << "sygnal"    << QStringList()             << false;
    // An empty deadweight shows, but page 1 is complete without it.
    QTest::newRow("deadweight")        << "dwt"       << QStringList{Nosnosc}      << false;
    QTest::newRow("everything")        << "all"
        << QStringList{Nazwa_statku, Kod_bandery, Typ_kod, Poj_brutto, Poj_netto, Kod_kraju_p, Nosnosc, Sygnal}
        << true;
    // clang-format on
}

void TstKont1::requiredParticulars()
{
    QFETCH(QString, blank);
    QFETCH(QStringList, marks);
    QFETCH(bool, incomplete);
    Fixture f;
    Page1 &page = f.state.page1;
    // The row "everything" goes through the same conditions as the single rows, so a new
    // particular has to be added with its own word and with this flag.
    const bool all = blank == QStringLiteral("all");
    if (all || blank == QStringLiteral("nazwa"))
        page.nazwa_stat.clear();
    // A name made of blanks only must be treated like an empty one.
    if (blank == QStringLiteral("blanks"))
        page.nazwa_stat = QStringLiteral("   ");
    if (all || blank == QStringLiteral("bandera"))
        page.kod_ban4.clear();
    if (all || blank == QStringLiteral("typ"))
        page.typ_statku.clear();
    if (all || blank == QStringLiteral("gt_nt"))
        page.poj_brutto = 0;
    // "gt_nt" empties both tonnages and "nt" the net one alone, so the two rows tell the marks of
    // Poj_brutto and Poj_netto apart.
    if (all || blank == QStringLiteral("gt_nt") || blank == QStringLiteral("nt"))
        page.poj_netto = 0;
    if (all || blank == QStringLiteral("kraj"))
        page.kod_ban2.clear();
    if (all || blank == QStringLiteral("kod_sygnal") || blank == QStringLiteral("kod"))
        page.nr_statku.clear();
    if (all || blank == QStringLiteral("kod_sygnal") || blank == QStringLiteral("sygnal"))
        page.nr_wywolaw.clear();
    if (all || blank == QStringLiteral("dwt"))
        page.nosnosc = 0;
    // Nothing is expected for a complete page, so there the deadweight mark has to appear without
    // a question.
    if (incomplete)
        f.prompter.expect(retryCancel(Incomplete), Answer::Retry);

    const Kont1Result result = f.run();
    QCOMPARE(marked(result.outcome), sorted(marks));
    // In a new report the focus goes to the name whatever is missing: the row "flag code" marks
    // Kod_bandery, yet the focus is Nazwa_statku.
    if (incomplete) {
        verifyFailed(f, result, Nazwa_statku);
    } else {
        QCOMPARE(result.outcome.kind, Outcome::Kind::Passed);
        // One of the two identifiers is enough: both marks are cleared.
        QVERIFY(result.outcome.marks.contains(std::pair{Nr_kodowy, false}));
        QVERIFY(result.outcome.marks.contains(std::pair{Sygnal, false}));
    }
    QVERIFY(f.prompter.done());
}

// The same gap on the page ends differently by mode and answer. Retry fails the check in each
// mode, with the focus on the name in a new report and on the code number in the update modes.
// Cancel closes a new report without a focus, but gives up an edit or a correction with the focus
// on Zakoncz.
void TstKont1::incompleteRetryOrCancel_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<Outcome::Kind>("kind");
    QTest::addColumn<QString>("focus");

    // clang-format off
    QTest::newRow("new, Retry")         << Mode::New        << Answer::Retry  << Outcome::Kind::Failed  << Nazwa_statku;
    QTest::newRow("new, Cancel")        << Mode::New        << Answer::Cancel << Outcome::Kind::Closed  << QString();
    QTest::newRow("edit, Retry")        << Mode::Edit       << Answer::Retry  << Outcome::Kind::Failed  << Nr_kodowy;
    QTest::newRow("edit, Cancel")       << Mode::Edit       << Answer::Cancel << Outcome::Kind::GivenUp << Zakoncz;
    QTest::newRow("correction, Retry")  << Mode::Correction << Answer::Retry  << Outcome::Kind::Failed  << Nr_kodowy;
    QTest::newRow("correction, Cancel") << Mode::Correction << Answer::Cancel << Outcome::Kind::GivenUp << Zakoncz;
    // clang-format on
}

void TstKont1::incompleteRetryOrCancel()
{
    QFETCH(Mode, mode);
    QFETCH(Answer, answer);
    QFETCH(Outcome::Kind, kind);
    QFETCH(QString, focus);
    Fixture f(mode);
    // Cleared beforehand so that a set flag after the run can only come from the check.
    f.state.blad1 = false;
    f.state.page1.kod_ban4.clear();
    f.prompter.expect(retryCancel(Incomplete), answer);

    const Kont1Result result = f.run();
    QCOMPARE(result.outcome.kind, kind);
    QCOMPARE(result.outcome.focus, focus);
    QVERIFY(!result.setup);
    // Both flags are compared in both directions. For "new, Cancel" the kind is Closed, so neither
    // may be set.
    QCOMPARE(f.state.blad1, kind == Outcome::Kind::Failed);
    QCOMPARE(f.state.koniec, kind == Outcome::Kind::GivenUp);
    // The missing flag code stays marked after Cancel too, unlike the tonnage in
    // portLimitCancelGivesUp.
    QVERIFY(marked(result.outcome).contains(Kod_bandery));
    QVERIFY(f.prompter.done());
}

// Covers the four parts of a call: direction, counts, kinds and date. The kinds are a
// comma-separated list that tick sets on the page. The marks column names only call labels,
// because the particulars of the ship are complete in each row; an empty list means that the page
// passes.
void TstKont1::callParts_data()
{
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<qint64>("withCargo");
    QTest::addColumn<qint64>("inBallast");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QStringList>("marks"); // of the four call labels

    // clang-format off
    QTest::newRow("complete")          << Direction::Arrival << "lad_lad" << 1ll << 0ll << "10" << "03" << QStringList();
    QTest::newRow("no direction")      << Direction::None    << "lad_lad" << 1ll << 0ll << "10" << "03" << QStringList{lbl_kier};
    QTest::newRow("no calls")          << Direction::Arrival << "lad_lad" << 0ll << 0ll << "10" << "03" << QStringList{lbl_liczba};
    // Without a kind the count with cargo is 0 as well.
    QTest::newRow("no kind")           << Direction::Arrival << ""        << 1ll << 0ll << "10" << "03" << QStringList{lbl_liczba, lbl_ruch};
    // The day is required for a single call only. With one call and no day the date is marked,
    // while the row with two calls and no day passes.
    QTest::newRow("one call, no day")  << Direction::Arrival << "lad_lad" << 1ll << 0ll << ""   << "03" << QStringList{lbl_data};
    QTest::newRow("no month")          << Direction::Arrival << "lad_lad" << 1ll << 0ll << "10" << ""   << QStringList{lbl_data};
    QTest::newRow("two calls, no day") << Direction::Arrival << "lad_lad" << 2ll << 0ll << ""   << "03" << QStringList();
    // A kind ticked whose count is 0, the other count filled: the counts label shows it.
    QTest::newRow("ballast kind, no calls in ballast") << Direction::Arrival << "lad_lad,bal_lad" << 1ll << 0ll << "10"
                                                       << "03" << QStringList{lbl_liczba};
    // On departure the second half of a kind decides. bal_lad leaves with cargo and needs a count
    // there, which is 0; lad_bal leaves in ballast and has its 1. So the counts label is marked
    // although a call was entered.
    QTest::newRow("cargo kind, no calls with cargo")   << Direction::Departure << "bal_lad,lad_bal" << 0ll << 1ll
                                                       << "10" << "03" << QStringList{lbl_liczba};
    QTest::newRow("nothing")           << Direction::None    << ""        << 0ll << 0ll << ""   << ""
                                       << QStringList{lbl_kier, lbl_liczba, lbl_ruch, lbl_data};
    // clang-format on
}

void TstKont1::callParts()
{
    QFETCH(Direction, direction);
    QFETCH(QString, kinds);
    QFETCH(qint64, withCargo);
    QFETCH(qint64, inBallast);
    QFETCH(QString, day);
    QFETCH(QString, month);
    QFETCH(QStringList, marks);
    Fixture f;
    Page1 &page = f.state.page1;
    page.kierunek = direction;
    // Ticked on a page that was complete before, so the kinds in the row have to replace those of
    // completePage for the empty list to mean no kind.
    tick(page, kinds);
    page.liczba_lad = withCargo;
    page.liczba_bal = inBallast;
    page.dzien = day;
    page.mc = month;
    if (!marks.isEmpty())
        f.prompter.expect(retryCancel(Incomplete), Answer::Retry);

    const Kont1Result result = f.run();
    // Marks of other controls are dropped here, since this test is about the call labels alone;
    // requiredParticulars compares the whole list.
    QStringList callMarks = marked(result.outcome);
    callMarks.removeIf([](const QString &name) { return !CallLabels.contains(name); });
    QCOMPARE(callMarks, sorted(marks));
    // Each of the four is marked or cleared, never left as it was.
    for (const QString &label : CallLabels) {
        // A label that appears in neither form would keep its state from an earlier check and
        // could show an error that has been corrected.
        QVERIFY2(result.outcome.marks.contains(std::pair{label, true})
                     || result.outcome.marks.contains(std::pair{label, false}),
                 qPrintable(label));
    }
    if (marks.isEmpty())
        QCOMPARE(result.outcome.kind, Outcome::Kind::Passed);
    else
        verifyFailed(f, result, Nazwa_statku);
    QVERIFY(f.prompter.done());
}

// A count stays only if a ticked kind uses it; the other is set to 0 without a question. On
// arrival the first half of the kind decides, on departure the second. lad_bal with counts 2 and 3
// therefore becomes 2 and 0 on arrival, but 0 and 3 on departure.
void TstKont1::countsNoKindAllowsAreZero_data()
{
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<qint64>("withCargo");
    QTest::addColumn<qint64>("inBallast");
    QTest::addColumn<qint64>("withCargoAfter");
    QTest::addColumn<qint64>("inBallastAfter");

    // clang-format off
    QTest::newRow("arrival, ładunek / balast")  << Direction::Arrival   << "lad_bal" << 2ll << 3ll << 2ll << 0ll;
    QTest::newRow("arrival, balast / ładunek")  << Direction::Arrival   << "bal_lad" << 2ll << 3ll << 0ll << 3ll;
    QTest::newRow("arrival, balast / balast")   << Direction::Arrival   << "bal_bal" << 2ll << 3ll << 0ll << 3ll;
    // lad_lad uses the count with cargo and bal_lad the one in ballast, so both numbers survive.
    QTest::newRow("arrival, both counted")      << Direction::Arrival   << "lad_lad,bal_lad" << 2ll << 3ll << 2ll << 3ll;
    QTest::newRow("departure, ładunek / balast") << Direction::Departure << "lad_bal" << 2ll << 3ll << 0ll << 3ll;
    QTest::newRow("departure, balast / ładunek") << Direction::Departure << "bal_lad" << 2ll << 3ll << 2ll << 0ll;
    QTest::newRow("departure, ładunek / ładunek") << Direction::Departure << "lad_lad" << 2ll << 3ll << 2ll << 0ll;
    // clang-format on
}

void TstKont1::countsNoKindAllowsAreZero()
{
    QFETCH(Direction, direction);
    QFETCH(QString, kinds);
    QFETCH(qint64, withCargo);
    QFETCH(qint64, inBallast);
    QFETCH(qint64, withCargoAfter);
    QFETCH(qint64, inBallastAfter);
    Fixture f;
    // A reference into the state, so after the run it shows the counts as the check left them.
    Page1 &page = f.state.page1;
    page.kierunek = direction;
    tick(page, kinds);
    page.liczba_lad = withCargo;
    page.liczba_bal = inBallast;

    const Kont1Result result = f.run();
    QCOMPARE(result.outcome.kind, Outcome::Kind::Passed);
    QCOMPARE(page.liczba_lad, withCargoAfter);
    QCOMPARE(page.liczba_bal, inBallastAfter);
    QVERIFY(f.prompter.done());
}

// A value equal to the limit passes and the next one is refused: 50000 against 50001. Deadweight
// is checked before gross tonnage, and only the first excess is reported. Rows with type "34" are
// barges; at Darłowo and Ustka these have fixed limits with messages of their own, while other
// ships there go by the limits of the port.
void TstKont1::portLimits_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("type");
    QTest::addColumn<qint64>("deadweight");
    QTest::addColumn<qint64>("gross");
    QTest::addColumn<QString>("message"); // empty: within the limits
    QTest::addColumn<QString>("field");

    // The openings and endings shared by several rows. A row joins them with the middle part that
    // holds the limit, so the \r at the seams must not be lost.
    const QString gdynia = QStringLiteral("Do portu meldunkowego Gdynia nie mogą zawijać statki\r");
    const QString darlowo = QStringLiteral("Do portu meldunkowego Darłowo nie mogą zawijać barki\r");
    const QString deadweight = QStringLiteral("\rNależy poprawić nośność lub zrezygnować z wprowadzania ");
    // clang-format off
    QTest::newRow("ship at the deadweight limit") << "PLGDY" << "10" << 50000ll << 1000ll << "" << "";
    // The limit is padded to six places after the blank: 50000 is preceded by two blanks in all,
    // and 3000 in the row for a ship at Darłowo by three. The fixed barge limits are written with
    // a space between the thousands instead, as in 8 000.
    QTest::newRow("ship above the deadweight limit") << "PLGDY" << "10" << 50001ll << 1000ll
        << gdynia + "o nośności powyżej  50000" + deadweight << Nosnosc;
    QTest::newRow("ship at the gross limit") << "PLGDY" << "10" << 1000ll << 40000ll << "" << "";
    QTest::newRow("ship above the gross limit") << "PLGDY" << "10" << 1000ll << 40001ll
        << gdynia + "o pojemności brutto powyżej  40000\rNależy poprawić pojemność brutto lub zrezygnować z wprowadzania "
        << Poj_brutto;
    // Both values are too high here, but only one question is expected and only Nosnosc may be
    // marked.
    QTest::newRow("both above: deadweight first") << "PLGDY" << "10" << 50001ll << 40001ll
        << gdynia + "o nośności powyżej  50000" + deadweight << Nosnosc;
    // At a major port a barge has the port's own limits.
    QTest::newRow("barge at a major port") << "PLGDY" << "34" << 50001ll << 1000ll
        << gdynia + "o nośności powyżej  50000" + deadweight << Nosnosc;
    // Well above the 3000 and 2000 that the test gives to Darłowo, so the row passes only if the
    // barge limits of 8000 and 20000 replace those of the port.
    QTest::newRow("barge at Darłowo, gross 20 000") << "PLDAR" << "34" << 8000ll << 20000ll << "" << "";
    QTest::newRow("barge at Darłowo, gross 20 001") << "PLDAR" << "34" << 8000ll << 20001ll
        << darlowo + "o pojemności brutto powyżej 20 000\rNależy poprawić pojemność lub zrezygnować z wprowadzania "
        << Poj_brutto;
    QTest::newRow("barge at Darłowo, deadweight 8 001") << "PLDAR" << "34" << 8001ll << 1000ll
        << darlowo + "o nośności powyżej 8 000" + deadweight << Nosnosc;
    // The same port with another type of ship: 3001 is refused against the port's 3000, although a
    // barge of 8000 may call there.
    QTest::newRow("ship at Darłowo, its own limit") << "PLDAR" << "10" << 3001ll << 1000ll
        << QStringLiteral("Do portu meldunkowego Darłowo nie mogą zawijać statki\ro nośności powyżej   3000") + deadweight
        << Nosnosc;
    // The barge limit for gross tonnage differs by port: 5001 is too much at Ustka, while 20000
    // passes at Darłowo.
    QTest::newRow("barge at Ustka, gross 5 001") << "PLUST" << "34" << 1000ll << 5001ll
        << QStringLiteral("Do portu meldunkowego Ustka nie mogą zawijać barki\ro pojemności brutto powyżej 5 000\r"
                          "Należy poprawić pojemność lub zrezygnować z wprowadzania ")
        << Poj_brutto;
    // A port without limits of its own lets everything pass.
    QTest::newRow("port without limits") << "PLXXX" << "10" << 999999ll << 999999ll << "" << "";
    // clang-format on
}

void TstKont1::portLimits()
{
    QFETCH(QString, port);
    QFETCH(QString, type);
    QFETCH(qint64, deadweight);
    QFETCH(qint64, gross);
    QFETCH(QString, message);
    QFETCH(QString, field);
    Fixture f;
    // The limits are the same for each row, so that a row is told apart only by its port, type and
    // tonnages.
    f.limits(QStringLiteral("PLGDY"), QStringLiteral("Gdynia"), 50000, 40000);
    f.limits(QStringLiteral("PLDAR"), QStringLiteral("Darłowo"), 3000, 2000);
    f.limits(QStringLiteral("PLUST"), QStringLiteral("Ustka"), 3000, 2000);
    // Has to follow the three calls above, because the last of them leaves PLUST as the processed
    // port.
    f.context.pelport = port;
    f.state.blad1 = false;
    Page1 &page = f.state.page1;
    page.typ_statku = type;
    page.nosnosc = deadweight;
    page.poj_brutto = gross;
    // Low enough to keep the rule of netTonnage out of play: the smallest gross tonnage in the
    // table is 1000, which allows a net one of up to 900.
    page.poj_netto = 100;
    if (!message.isEmpty())
        f.prompter.expect(retryCancel(message), Answer::Retry);

    const Kont1Result result = f.run();
    if (message.isEmpty()) {
        QCOMPARE(result.outcome.kind, Outcome::Kind::Passed);
        QVERIFY(!marked(result.outcome).contains(Nosnosc));
        QVERIFY(!marked(result.outcome).contains(Poj_brutto));
    } else {
        verifyFailed(f, result, field);
        // The list has to hold this one field, so a second mark would fail the row.
        QCOMPARE(marked(result.outcome), QStringList{field});
    }
    QVERIFY(f.prompter.done());
}

// Cancel on a port limit gives up even a new report, where Cancel on an incomplete page closes it.
// The excess of 1 over 40000 is reported, but the gross tonnage is not marked, because the user
// isn't going back to it.
void TstKont1::portLimitCancelGivesUp()
{
    Fixture f;
    f.limits(QStringLiteral("PLGDY"), QStringLiteral("Gdynia"), 50000, 40000);
    f.state.page1.poj_brutto = 40001;
    f.prompter.expect(retryCancel(QStringLiteral("Do portu meldunkowego Gdynia nie mogą zawijać statki\r"
                                                 "o pojemności brutto powyżej  40000\r"
                                                 "Należy poprawić pojemność brutto lub zrezygnować z wprowadzania ")),
                      Answer::Cancel);

    const Kont1Result result = f.run();
    verifyGivenUp(f, result);
    QVERIFY(!marked(result.outcome).contains(Poj_brutto));
    QVERIFY(f.prompter.done());
}

// The net tonnage must be at least 10% below the gross one. For a gross tonnage of 1000 that makes
// 900 the highest value that passes, and 901 the first that is asked about.
void TstKont1::netTonnage_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<qint64>("net");
    QTest::addColumn<Answer>("answer"); // Ok: no question
    QTest::addColumn<bool>("grossMarked");

    // clang-format off
    QTest::newRow("900 of 1 000")          << Mode::New  << 900ll << Answer::Ok     << false;
    QTest::newRow("901 of 1 000, Retry")   << Mode::New  << 901ll << Answer::Retry  << true;
    QTest::newRow("901 of 1 000, Cancel")  << Mode::New  << 901ll << Answer::Cancel << false;
    // The update modes send the user to the gross tonnage without marking it.
    QTest::newRow("edit, Retry")           << Mode::Edit << 901ll << Answer::Retry  << false;
    QTest::newRow("edit, Cancel")          << Mode::Edit << 901ll << Answer::Cancel << false;
    // clang-format on
}

void TstKont1::netTonnage()
{
    QFETCH(Mode, mode);
    QFETCH(qint64, net);
    QFETCH(Answer, answer);
    QFETCH(bool, grossMarked);
    Fixture f(mode);
    f.state.blad1 = false;
    f.state.page1.poj_netto = net;
    // Ok isn't an answer to this question; in the table it stands for a row in which no question
    // may come.
    if (answer != Answer::Ok) {
        f.prompter.expect(retryCancel(QStringLiteral("Pojemność netto MUSI BYĆ mniejsza od pojemności brutto "
                                                     "przynajmniej o 10% ! \r"
                                                     "Należy ją poprawić lub zrezygnować z wprowadzania ")),
                          answer);
    }

    const Kont1Result result = f.run();
    // The row changes the net tonnage, yet Retry puts the focus on the gross one, in a new report
    // and in an edit alike.
    if (answer == Answer::Ok)
        QCOMPARE(result.outcome.kind, Outcome::Kind::Passed);
    else if (answer == Answer::Retry)
        verifyFailed(f, result, Poj_brutto);
    else
        verifyGivenUp(f, result);
    QCOMPARE(marked(result.outcome).contains(Poj_brutto), grossMarked);
    QVERIFY(f.prompter.done());
}

// Two ticked kinds that use the same count need at least two calls in it. On arrival lad_bal and
// lad_lad both come in with cargo, so a count of 1 is questioned and 2 passes. On departure
// bal_lad and lad_lad clash in the same way.
void TstKont1::twoVoyageKinds_data()
{
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<qint64>("withCargo");
    QTest::addColumn<Answer>("answer"); // Ok: no question
    QTest::addColumn<QString>("word");

    // clang-format off
    QTest::newRow("arrival, one call, Retry")   << Direction::Arrival   << "lad_bal,lad_lad" << 1ll << Answer::Retry  << "wejść";
    QTest::newRow("arrival, one call, Cancel")  << Direction::Arrival   << "lad_bal,lad_lad" << 1ll << Answer::Cancel << "wejść";
    QTest::newRow("departure, one call, Retry") << Direction::Departure << "bal_lad,lad_lad" << 1ll << Answer::Retry  << "wyjść";
    QTest::newRow("arrival, two calls")         << Direction::Arrival   << "lad_bal,lad_lad" << 2ll << Answer::Ok     << "";
    // Kinds that count in different counts are not two kinds of one count.
    QTest::newRow("departure, cargo and ballast") << Direction::Departure << "lad_bal,lad_lad" << 1ll << Answer::Ok << "";
    // clang-format on
}

void TstKont1::twoVoyageKinds()
{
    QFETCH(Direction, direction);
    QFETCH(QString, kinds);
    QFETCH(qint64, withCargo);
    QFETCH(Answer, answer);
    QFETCH(QString, word);
    Fixture f;
    f.state.blad1 = false;
    Page1 &page = f.state.page1;
    page.kierunek = direction;
    tick(page, kinds);
    page.liczba_lad = withCargo;
    // Only the departure with lad_bal needs a count in ballast. Left at 0, that row would stop
    // earlier as incomplete, as callParts shows for a ticked kind without calls.
    page.liczba_bal = direction == Direction::Departure && page.lad_bal ? 1 : 0;
    // With more than one call the page needs no day, so the row has to pass without it.
    if (page.calls() > 1)
        page.dzien.clear();
    if (answer != Answer::Ok) {
        // The word in the middle follows the direction, "wejść" for arrivals and "wyjść" for
        // departures; the rest of the question is the same.
        f.prompter.expect(retryCancel(QStringLiteral("Zaznaczono dwa typy rejsu, więc liczba ") + word
                                      + QStringLiteral(" z ładunkiem powinna być większa niż 1 \rNależy poprawić tę "
                                                       "liczbę lub informacje dotyczące ruchu statku ")),
                          answer);
    }

    const Kont1Result result = f.run();
    // Retry leads to ruch1, so that the user can change either the kinds or the count that the
    // question names.
    if (answer == Answer::Ok)
        QCOMPARE(result.outcome.kind, Outcome::Kind::Passed);
    else if (answer == Answer::Retry)
        verifyFailed(f, result, ruch1);
    else
        verifyGivenUp(f, result);
    QVERIFY(f.prompter.done());
}

// Today itself is accepted, and a later date is refused in each of the three modes. The date is
// made of the processed year and the day and month on the page, or of the 1st of the month if
// there are several calls.
void TstKont1::dateAfterToday_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<qint64>("calls");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("year"); // the page's own
    QTest::addColumn<bool>("refused");

    // clang-format off
    QTest::newRow("today")                 << Mode::New  << 1ll << "15" << "03" << "2024" << false;
    QTest::newRow("tomorrow")              << Mode::New  << 1ll << "16" << "03" << "2024" << true;
    // Several calls are dated the 1st, whatever day is left in the list.
    QTest::newRow("two calls in March")    << Mode::New  << 2ll << "20" << "03" << "2024" << false;
    // Two calls without a day are dated 1 April 2024, which is after 15 March. The row before it
    // has day 20 but counts as 1 March, and so passes.
    QTest::newRow("two calls in April")    << Mode::New  << 2ll << ""   << "04" << "2024" << true;
    QTest::newRow("edit, tomorrow")        << Mode::Edit << 1ll << "16" << "03" << "2024" << true;
    // The processed year, not the stored one, dates the call in every mode.
    QTest::newRow("edit, stored in 2023")  << Mode::Edit << 1ll << "01" << "04" << "2023" << true;
    QTest::newRow("correction, tomorrow")  << Mode::Correction << 1ll << "16" << "03" << "2024" << true;
    // clang-format on
}

void TstKont1::dateAfterToday()
{
    QFETCH(Mode, mode);
    QFETCH(qint64, calls);
    QFETCH(QString, day);
    QFETCH(QString, month);
    QFETCH(QString, year);
    QFETCH(bool, refused);
    Fixture f(mode);
    f.state.blad1 = false;
    Page1 &page = f.state.page1;
    // The number of calls decides whether the day on the page is used at all, so it is set
    // together with the date.
    page.liczba_lad = calls;
    page.dzien = day;
    page.mc = month;
    page.rok = year;
    if (refused) {
        // Ok is the only button, so there is no way to give up here: the check fails and leads
        // back to the day.
        f.prompter.expect(dorventa(QStringLiteral("Proszę poprawić datę - nie może być większa od dzisiejszej. "),
                                   Buttons::Ok, Icon::Exclamation));
    }

    const Kont1Result result = f.run();
    if (refused) {
        verifyFailed(f, result, dzien);
        QCOMPARE(marked(result.outcome), QStringList{lbl_data});
    } else {
        QCOMPARE(result.outcome.kind, Outcome::Kind::Passed);
        // The date label is the last one the check deals with on its way to passing, so the final
        // entry must clear it.
        QCOMPARE(result.outcome.marks.last(), std::pair(lbl_data, false));
    }
    QVERIFY(f.prompter.done());
}

// The search for an identical report must leave out the report being edited, or an unchanged edit
// would find itself. A new report has no number to leave out.
void TstKont1::identicalReport_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("own"); // the number the search leaves out; empty: none

    QTest::newRow("new, Yes") << Mode::New << Answer::Yes << QString();
    QTest::newRow("new, No") << Mode::New << Answer::No << QString();
    QTest::newRow("edit, Yes") << Mode::Edit << Answer::Yes << QStringLiteral("0000724");
    QTest::newRow("correction, No") << Mode::Correction << Answer::No << QStringLiteral("0000724");
}

void TstKont1::identicalReport()
{
    QFETCH(Mode, mode);
    QFETCH(Answer, answer);
    QFETCH(QString, own);
    Fixture f(mode);
    QString askedPort;
    QDate askedDate;
    // A start value that no row expects. If the search weren't called, it would remain and fail
    // the comparison even for a new report, whose expected value is no number at all.
    std::optional<QString> askedOwn = QStringLiteral("not asked");
    // Records what it is asked and reports 0000324 only for an unchanged complete page, so the
    // question also proves that the whole page was handed over.
    f.lookups.identical
        = [&](const QString &port, const Page1 &page, const QDate &date, const std::optional<QString> &ownNumber) {
              askedPort = port;
              askedDate = date;
              askedOwn = ownNumber;
              return page == completePage() ? std::optional(QStringLiteral("0000324")) : std::nullopt;
          };
    f.prompter.expect(dorventa(QStringLiteral("Wszystkie dane są identyczne jak w formularzu nr 0000324\r"
                                              "Czy chcesz kontynuować wprowadzanie ?"),
                               Buttons::YesNo, Icon::Question),
                      answer);

    const Kont1Result result = f.run();
    QCOMPARE(askedPort, QStringLiteral("PLGDY"));
    // The date handed to the search is put together from the processed year 2024 and the month and
    // day of the complete page.
    QCOMPARE(askedDate, QDate(2024, 3, 10));
    QCOMPARE(askedOwn, own.isEmpty() ? std::nullopt : std::optional(own));
    // A match is only a question. Yes lets the page pass as if nothing had been found; No gives up
    // in each mode.
    if (answer == Answer::Yes) {
        QCOMPARE(result.outcome.kind, Outcome::Kind::Passed);
        QVERIFY(!f.state.blad1);
    } else {
        verifyGivenUp(f, result);
    }
    QVERIFY(f.prompter.done());
}

// The digits of the options follow the counts and the type. The first is 1 if there are calls with
// cargo, the second if there are calls in ballast, and the third if there is cargo and the type is
// neither "35" nor "36". In these rows page 3 is disabled exactly when the third digit is 0. The
// returning passengers are wanted only for type "36" on departure.
void TstKont1::setupOfPages2And3_data()
{
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<qint64>("withCargo");
    QTest::addColumn<qint64>("inBallast");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("options"); // page 2's options enabled, "1" or "0" each
    QTest::addColumn<bool>("disablePage3");
    QTest::addColumn<bool>("returning");

    // clang-format off
    QTest::newRow("in ballast only")       << Direction::Arrival   << "10" << "bal_bal"         << 0ll << 1ll
                                           << "STATKI POD BALASTEM" << "010" << true << false;
    QTest::newRow("with cargo only")       << Direction::Arrival   << "10" << "lad_lad"         << 1ll << 0ll
                                           << "PASAŻEROWIE" << "101" << false << false;
    QTest::newRow("both")                  << Direction::Departure << "10" << "lad_lad,lad_bal" << 2ll << 1ll
                                           << "STATKI POD BALASTEM/PASAŻEROWIE" << "111" << false << false;
    // The same call as "with cargo only" apart from the type, which turns off the third option and
    // with it page 3.
    QTest::newRow("ferry with cargo")      << Direction::Arrival   << "35" << "lad_lad"         << 1ll << 0ll
                                           << "PASAŻEROWIE" << "100" << true << false;
    QTest::newRow("cruise ship arriving")  << Direction::Arrival   << "36" << "lad_lad,bal_lad" << 1ll << 1ll
                                           << "STATKI POD BALASTEM/PASAŻEROWIE" << "110" << true << false;
    QTest::newRow("cruise ship leaving")   << Direction::Departure << "36" << "lad_lad"         << 1ll << 0ll
                                           << "PASAŻEROWIE" << "100" << true << true;
    // The field for returning passengers depends on type and direction alone, so it is wanted even
    // without a call with cargo.
    QTest::newRow("cruise ship leaving in ballast") << Direction::Departure << "36" << "bal_bal" << 0ll << 1ll
                                           << "STATKI POD BALASTEM" << "010" << true << true;
    // clang-format on
}

void TstKont1::setupOfPages2And3()
{
    QFETCH(Direction, direction);
    QFETCH(QString, type);
    QFETCH(QString, kinds);
    QFETCH(qint64, withCargo);
    QFETCH(qint64, inBallast);
    QFETCH(QString, caption);
    QFETCH(QString, options);
    QFETCH(bool, disablePage3);
    QFETCH(bool, returning);
    Fixture f;
    Page1 &page = f.state.page1;
    page.kierunek = direction;
    page.typ_statku = type;
    tick(page, kinds);
    page.liczba_lad = withCargo;
    page.liczba_bal = inBallast;

    const Kont1Result result = f.run();
    QCOMPARE(result.outcome.kind, Outcome::Kind::Passed);
    // setup is dereferenced on the next line, so the test has to stop here if it is empty.
    QVERIFY(result.setup);
    const PagesSetup &setup = *result.setup;
    QCOMPARE(setup.page2Caption, caption);
    // Joined into one string, so that a failure shows the three options side by side, such as 110
    // against 111.
    QString enabled;
    for (const bool on : setup.options)
        enabled += on ? u'1' : u'0';
    QCOMPARE(enabled, options);
    QCOMPARE(setup.disablePage3, disablePage3);
    QCOMPARE(setup.liczba4a, returning);
    QVERIFY(f.prompter.done());
}

// P stays while there are calls with cargo, B and BB while there are calls in ballast, and R only
// for type "36" on departure. BB stays without bal_bal being ticked: the count in ballast decides,
// not the kind. sumabal is then 2 + 1 = 3, and sumapas is the 5 of P.
void TstKont1::setupDeletesWorkRows_data()
{
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<qint64>("withCargo");
    QTest::addColumn<qint64>("inBallast");
    QTest::addColumn<QStringList>("live");
    QTest::addColumn<qint64>("sumapas");
    QTest::addColumn<qint64>("sumabal");

    // Rows: P passengers (5), B calls in ballast (2), BB a ballast row of "balast / balast" (1),
    // R passengers returning aboard (7, no port).
    // clang-format off
    QTest::newRow("in ballast only")   << Direction::Arrival   << "10" << "bal_lad"         << 0ll << 1ll
                                       << QStringList{"B", "BB"} << 0ll << 3ll;
    QTest::newRow("with cargo only")   << Direction::Arrival   << "10" << "lad_lad"         << 1ll << 0ll
                                       << QStringList{"P"} << 5ll << 0ll;
    QTest::newRow("both")              << Direction::Arrival   << "10" << "lad_lad,bal_lad" << 1ll << 1ll
                                       << QStringList{"P", "B", "BB"} << 5ll << 3ll;
    QTest::newRow("cruise ship leaving, both") << Direction::Departure << "36" << "lad_lad,lad_bal" << 1ll << 1ll
                                       << QStringList{"P", "B", "BB", "R"} << 5ll << 3ll;
    QTest::newRow("cruise ship leaving with cargo") << Direction::Departure << "36" << "lad_lad" << 1ll << 0ll
                                       << QStringList{"P", "R"} << 5ll << 0ll;
    QTest::newRow("cruise ship arriving") << Direction::Arrival << "36" << "lad_lad,bal_lad" << 1ll << 1ll
                                       << QStringList{"P", "B", "BB"} << 5ll << 3ll;
    // clang-format on
}

void TstKont1::setupDeletesWorkRows()
{
    QFETCH(Direction, direction);
    QFETCH(QString, type);
    QFETCH(QString, kinds);
    QFETCH(qint64, withCargo);
    QFETCH(qint64, inBallast);
    QFETCH(QStringList, live);
    QFETCH(qint64, sumapas);
    QFETCH(qint64, sumabal);
    Fixture f;
    f.workRow(QStringLiteral("P"), 5, false, false);
    f.workRow(QStringLiteral("B"), 2, true, false);
    f.workRow(QStringLiteral("BB"), 1, true, true);
    // The 7 goes into liczba_4a and liczba stays 0, so a live R leaves sumapas at 5.
    f.workRow(QStringLiteral("R"), 0, false, false, 7);
    // A row deleted before stays deleted and counts nowhere.
    f.workRow(QStringLiteral("X"), 9, false, false);
    // Position 4 is the row X just appended. If its 9 were counted, sumapas would be 14 instead of
    // 5.
    f.state.pom_pasazer.markDeleted(4);
    Page1 &page = f.state.page1;
    page.kierunek = direction;
    page.typ_statku = type;
    tick(page, kinds);
    page.liczba_lad = withCargo;
    page.liczba_bal = inBallast;
    // The day is needed for a single call only, so it is cleared and then put back for the rows
    // with one.
    page.dzien.clear();
    if (page.calls() == 1)
        page.dzien = QStringLiteral("10");

    const Kont1Result result = f.run();
    QCOMPARE(result.outcome.kind, Outcome::Kind::Passed);
    QCOMPARE(f.liveRows(), live);
    QCOMPARE(f.state.sums.sumapas, sumapas);
    QCOMPARE(f.state.sums.sumabal, sumabal);
    // Deleting only marks a row. The table still holds the five that were appended, while liveRows
    // shows those that are left.
    QCOMPARE(f.state.pom_pasazer.size(), 5);
    QVERIFY(f.prompter.done());
}

QTEST_GUILESS_MAIN(TstKont1)
#include "tst_kont1.moc"
