/*
 * Checks the rules for page 1 of a report as plain functions, without a window. A table row names
 * a rule, the changes to a valid default page, the update flag and the expected steps as text.
 * check() builds the page with pageOf, wraps it in Page1Facts together with the context and the
 * fake lookups, calls the rule and compares described() of its verdicts. Rules that do not fit
 * this signature, and the assignment of rules to columns, are tested directly in lists() and
 * rulesOfColumns().
 */
#include "core/report/page1rules.h"
#include "core/verdictlines.h"
#include "ui/fakereportlookups.h"

#include <QTest>

using namespace kalvestra;
using namespace kalvestra::report;

namespace {

// The page as the tests give it: "field=value" pairs over a ship of 1 500 DWT, 1 000 GT, 800 NT
// arriving once with cargo on 03.05.2026.
Page1 pageOf(const QString &changes)
{
    // The default values satisfy the checks for code, call sign, name, tonnages, direction and
    // cargo count, so a row lists just the fields that matter to it, and an empty text tests the
    // accepted case.
    Page1 page{.nr_statku = QStringLiteral("9074729"),
               .nr_wywolaw = QStringLiteral("SPAB"),
               .nazwa_stat = QStringLiteral("DAR"),
               .kod_ban4 = QStringLiteral("PL"),
               .typ_statku = QStringLiteral("31"),
               .nosnosc = 1500,
               .poj_brutto = 1000,
               .poj_netto = 800,
               .kod_ban2 = QStringLiteral("PL"),
               .kierunek = Direction::Arrival,
               .lad_lad = true,
               .liczba_lad = 1,
               .dzien = QStringLiteral("03"),
               .mc = QStringLiteral("05"),
               .rok = QStringLiteral("2026"),
               .more = {}};
    // The value is taken by copy because it is altered here. Blanks separate the pairs in a row,
    // so a blank inside a value is written as an underscore: nr_wywolaw=_SPA_ puts a blank on
    // either side of SPA.
    forEachChange(changes, [&](const QString &field, QString value) {
        value.replace(u'_', u' ');
        // The tables map names to the fields of the local page, so the assignment below writes
        // straight into it. A further text or number field needs an entry here before rows can use
        // it.
        const QHash<QString, QString *> texts{
            {QStringLiteral("nr_statku"), &page.nr_statku},   {QStringLiteral("nr_wywolaw"), &page.nr_wywolaw},
            {QStringLiteral("nazwa_stat"), &page.nazwa_stat}, {QStringLiteral("kod_ban4"), &page.kod_ban4},
            {QStringLiteral("typ_statku"), &page.typ_statku}, {QStringLiteral("kod_ban2"), &page.kod_ban2},
            {QStringLiteral("dzien"), &page.dzien},           {QStringLiteral("mc"), &page.mc}};
        const QHash<QString, qint64 *> numbers{{QStringLiteral("nosnosc"), &page.nosnosc},
                                               {QStringLiteral("poj_brutto"), &page.poj_brutto},
                                               {QStringLiteral("poj_netto"), &page.poj_netto},
                                               {QStringLiteral("liczba_lad"), &page.liczba_lad},
                                               {QStringLiteral("liczba_bal"), &page.liczba_bal}};
        // A name that matches nothing ends in qFatal, so a misspelt field cannot pass unnoticed as
        // a test of the default page. A number that cannot be parsed becomes 0, however, since
        // toLongLong reports no error here. The word correcting leaves the page alone, because it
        // is a property of the facts and not of the page.
        if (texts.contains(field))
            *texts.value(field) = value;
        else if (numbers.contains(field))
            *numbers.value(field) = value.toLongLong();
        else if (field == u"kierunek")
            page.kierunek = Direction(value.toInt());
        else if (field == u"correcting") // read by the test: a correction
            return;
        else if (field == u"kinds")
            tickKinds(page, value);
        else
            qFatal("unknown field %s", qPrintable(field));
    });
    return page;
}

using Rule = Verdicts (*)(const Page1Facts &);

} // namespace

// Lets a function pointer be stored in a QTest column. The macro specialises a Qt template and
// therefore has to stand outside any namespace, after Rule is known and before addColumn<Rule> is
// used.
Q_DECLARE_METATYPE(Rule)

// The checks of page 1 of the report editor: for a page as typed, the steps each check takes,
// with the exact messages.
class tst_page1rules : public QObject
{
    Q_OBJECT

private:
    Context m_context{QStringLiteral("/tmp")};
    FakeReportLookups m_lookups;

    // The names and types have to agree with the QFETCH lines in check(). A _data slot calls this
    // before its first row, since a row can be filled only when the columns exist.
    void columns()
    {
        QTest::addColumn<Rule>("rule");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("update");
        QTest::addColumn<QStringList>("steps");
    }

    // The common body of the table tests; the slots differ just in the _data function that feeds
    // them.
    void check()
    {
        QFETCH(Rule, rule);
        QFETCH(QString, page);
        QFETCH(bool, update);
        QFETCH(QStringList, steps);
        const Page1 typed = pageOf(page);
        // The date is fixed so that results do not depend on the day of the run. It is well apart
        // from the page and the context, which both say May 2026, so a rule that took month or
        // year from today would give 07 or 2024 and fail.
        const Page1Facts facts{.page = typed,
                               .update = update,
                               .correcting = page.contains(u"correcting"),
                               .context = m_context,
                               .today = QDate(2024, 7, 1),
                               .lookups = m_lookups};
        // Each verdict becomes one string, its steps separated by bars. In ask[...] the brackets
        // hold the title and the buttons, then come the text, the answers with an outcome of their
        // own, and after => the outcome in the remaining cases. A rule may return several
        // verdicts, so their order is checked as well; an empty list means that it has nothing to
        // say.
        QCOMPARE(described(rule(facts)), steps);
    }

private Q_SLOTS:
    // QTest runs this once before the first test. The values set here reappear in the expected
    // texts, so a change of port, month or limit has to be followed in the rows.
    void initTestCase()
    {
        m_context.pelport = QStringLiteral("PLGDY");
        m_context.pelmies = QStringLiteral("05");
        m_context.pelrok = QStringLiteral("2026");
        // The limits show in the rows for Gdynia: deadweight above 80000 raises a question that
        // can be ignored, above 120000 one that cannot, and gross tonnage above 90000 is refused
        // in the same way.
        m_lookups.limits.insert(
            QStringLiteral("PLGDY"),
            PortLimits{QStringLiteral("PLGDY"), QStringLiteral("Gdynia"), 80000, 120000, 60000, 90000});
        // The list contains the context's port PLGDY, which is why typeCheck questions type 35 but
        // not type 31.
        m_lookups.forbidden.insert(QStringLiteral("35"), QStringLiteral("PLDAR PLGDY"));
    }

    // Each pair works through the names: the _data slot supplies the rows, and the slot beside it
    // runs check() on them.
    void identification_data();
    void identification() { check(); }
    void tonnages_data();
    void tonnages() { check(); }
    void call_data();
    void call() { check(); }

    // The rules that read the buffer alone come to the fields by their columns.
    void rulesOfColumns()
    {
        // The function addresses are compared, so this proves which rule is attached to a column,
        // while the tables prove what the rule does. A column can have a rule on entering the
        // field, one on leaving it, or both, as mc does; dzien has the first kind alone.
        QVERIFY(page1Rules(u"nosnosc").check == &deadweightCheck);
        QVERIFY(page1Rules(u"kierunek").check == &directionCheck);
        QVERIFY(page1Rules(u"dzien").entered == &dayEntry);
        QVERIFY(!page1Rules(u"dzien").check);
        QVERIFY(page1Rules(u"mc").entered == &monthEntry);
        QVERIFY(page1Rules(u"mc").check == &monthCheck);
        // The page binds the checks of the ship's identifiers and lists itself: they look up.
        QVERIFY(!page1Rules(u"nr_statku").check);
        QVERIFY(!page1Rules(u"nazwa_stat").check);
    }

    // The list checks read whether a row is chosen, which only the page knows.
    void lists()
    {
        // The blanks before the bar belong to the message. Texts are compared exactly, so blanks
        // and \r must be kept when a message is edited.
        const QString flag = QStringLiteral("+mark | ask[DORVENTA Ok 0] Bandera musi zostać wybrana z listy rozwijalnej"
                                            "   | => stay");
        QCOMPARE(described(flagCheck(true)), QStringList());
        QCOMPARE(described(flagCheck(false)), QStringList{flag});
        QCOMPARE(described(countryCheck(false)),
                 QStringList{QStringLiteral("+mark | ask[DORVENTA Ok 0] Należy uzupełnić dane o kraju przynależności\r"
                                            "przewoźnika/operatora statku | => stay")});
        const Page1 page = pageOf({});
        // Not const, because the same facts are used again below with update switched on.
        Page1Facts facts{.page = page,
                         .update = false,
                         .correcting = false,
                         .context = m_context,
                         .today = QDate(2026, 5, 3),
                         .lookups = m_lookups};
        // With no type chosen, a new report is let go with a mark and no message. Once a type is
        // chosen, the mark is cleared and the code is written to typ_statku.
        QCOMPARE(described(typeCheck(facts, {})), QStringList{QStringLiteral("+mark | => accept")});
        QCOMPARE(described(typeCheck(facts, QStringLiteral("31"))),
                 QStringList{QStringLiteral("-mark | => next | typ_statku=31")});
        // Type 35 is barred from PLGDY, so the user is asked whether it is right. The code is
        // stored whatever the answer; Yes leads on to nosnosc, and otherwise the cursor stays.
        QCOMPARE(described(typeCheck(facts, QStringLiteral("35"))),
                 QStringList{QStringLiteral("-mark | ask[DORVENTA YesNo 0] Czy został wybrany prawidłowy typ statku? | "
                                            "Yes:goto nosnosc | => stay | typ_statku=35")});
        facts.update = true;
        // In update mode the missing type is asked about, but the outcome is still accept. The
        // text comes from chooseTypeMessage(), so this comparison ties the rule to that function
        // and does not fix the wording itself.
        QCOMPARE(described(typeCheck(facts, {})),
                 QStringList{QStringLiteral("+mark | ask[DORVENTA Ok 0] ") + chooseTypeMessage().text
                             + QStringLiteral(" | => accept")});
    }
};

namespace {
// Sentences shared by several expected messages. Continue belongs to a new report and
// ContinueUpdate to an update; the tonnage rows append one or the other to the same beginning,
// which checks that the rule picks its wording by mode.
const QString OneOfTwo = QStringLiteral("Jedna z cech (Nr kodowy lub Sygnał wywoławczy) musi być wypełniona");
const QString Continue = QStringLiteral("Czy chcesz kontynuować wprowadzanie (jeśli NIE - wyjście z programu)?");
const QString ContinueUpdate = QStringLiteral("Czy chcesz kontynuować wprowadzanie ?");
const QString NoValue = QStringLiteral("Nie podano żadnej wartości !\rCzy chcesz kontynuować ? ");

// Adapts identifiedCheck, which takes a second argument, to the one-argument Rule. A lambda that
// captured markSign would not convert to a plain function pointer, so there are two lambdas
// without a capture, each with its constant written in.
Rule identified(bool markSign)
{
    return markSign ? [](const Page1Facts &facts) { return identifiedCheck(facts, true); }
                    : [](const Page1Facts &facts) { return identifiedCheck(facts, false); };
}
} // namespace

// Covers the fields that identify the ship. Code and call sign are each checked for length when
// filled in, and either may be empty; that at least one is present is the business of
// identifiedCheck. In the rows, "update" means an existing report is being changed.
void tst_page1rules::identification_data()
{
    columns();
    const QString shortCode
        = QStringLiteral("ask[DORVENTA Ok 0] Numer musi być 7-cyfrowy\rProszę poprawić lub wyczyścić");
    const QString badSign
        = QStringLiteral("ask[DORVENTA Ok 0] Sygnał powinien posiadać od 4 do 9 znaków\rProszę poprawić lub wyczyścić");
    // Retry leads back to the code, the first of the two fields; any other answer closes.
    const QString neither = QStringLiteral("ask[DORVENTA RetryCancel 0] ") + OneOfTwo
        + QStringLiteral(" | Retry:goto nr_statku | => close");
    // clang-format off
    QTest::newRow("code of 7 digits")      << Rule(codeCheck) << "" << false << QStringList{"-mark | => next"};
    QTest::newRow("code of 6 digits")      << Rule(codeCheck) << "nr_statku=907472" << false
                                           << QStringList{shortCode + " | => stay"};
    // Update mode keeps the same message and outcome and adds a recheck, as it also does for a
    // valid code in the row after next.
    QTest::newRow("code of 6, update")     << Rule(codeCheck) << "nr_statku=907472" << true
                                           << QStringList{shortCode + " | => stay | recheck"};
    QTest::newRow("code, update")          << Rule(codeCheck) << "" << true << QStringList{"-mark | => next | recheck"};
    QTest::newRow("no code, a sign")       << Rule(codeCheck) << "nr_statku=" << false << QStringList{"-mark | => next"};
    // The code check lets the empty field pass even though the sign is empty too. It asks for a
    // recheck and leaves the message to identifiedCheck, so the user can still go on and type the
    // sign.
    QTest::newRow("neither")               << Rule(codeCheck) << "nr_statku= nr_wywolaw=" << false
                                           << QStringList{"-mark | => next | recheck"};
    QTest::newRow("sign of 4")             << Rule(callSignCheck) << "" << false << QStringList{"-mark | => next"};
    QTest::newRow("sign of 3")             << Rule(callSignCheck) << "nr_wywolaw=SPA" << false
                                           << QStringList{badSign + " | => stay"};
    // With the row above, this marks the range from both ends: 3 and 10 characters are refused,
    // and the default sign of 4 is accepted.
    QTest::newRow("sign of 10")            << Rule(callSignCheck) << "nr_wywolaw=SPABCDEFGH" << false
                                           << QStringList{badSign + " | => stay"};
    // The value has five characters with its blanks but three without them, so the length is
    // counted after trimming.
    QTest::newRow("sign of 3, blanks")     << Rule(callSignCheck) << "nr_wywolaw=_SPA_" << false
                                           << QStringList{badSign + " | => stay"};
    QTest::newRow("no sign")               << Rule(callSignCheck) << "nr_wywolaw=" << false << QStringList{"-mark | => next"};
    QTest::newRow("identified by code")    << Rule(identified(true)) << "nr_wywolaw=" << false << QStringList{"=> accept"};
    // The argument of identifiedCheck decides about the mark: at the sign the field is marked, at
    // the name the same question appears without it. The next row also shows that a sign made of a
    // single blank counts as empty.
    QTest::newRow("neither, at the sign")  << Rule(identified(true)) << "nr_statku= nr_wywolaw=" << false
                                           << QStringList{"+mark | " + neither};
    QTest::newRow("neither, at the name")  << Rule(identified(false)) << "nr_statku= nr_wywolaw=_" << false
                                           << QStringList{neither};
    // The leading blank is removed and the trimmed name goes back into the field.
    QTest::newRow("name")                  << Rule(nameCheck) << "nazwa_stat=_DAR" << false
                                           << QStringList{"-mark | => next | nazwa_stat=DAR"};
    // A new report needs a name longer than one character. An update is content with one, and
    // there just an empty or blank name is refused, with a shorter message; the two rows below
    // show both cases.
    QTest::newRow("name of one")           << Rule(nameCheck) << "nazwa_stat=D" << false
                                           << QStringList{"+mark | ask[DORVENTA RetryCancel 0] Nazwa statku MUSI być "
                                                          "wprowadzona i dłuższa niż 1 znak.  | Retry:stay | => close"};
    QTest::newRow("name of one, update")   << Rule(nameCheck) << "nazwa_stat=D" << true
                                           << QStringList{"-mark | => next | nazwa_stat=D"};
    QTest::newRow("no name, update")       << Rule(nameCheck) << "nazwa_stat=__" << true
                                           << QStringList{"+mark | ask[DORVENTA RetryCancel 0] Nazwa statku MUSI być "
                                                          "wprowadzona | Retry:stay | => close"};
    // An empty flag code sends the user back one field in a new report and is let pass in an
    // update. The type code does not make this exception, as the row for typeCodeCheck shows.
    QTest::newRow("flag code, new mode")   << Rule(flagCodeCheck) << "kod_ban4=" << false << QStringList{"=> back1"};
    QTest::newRow("flag code, update")     << Rule(flagCodeCheck) << "kod_ban4=" << true << QStringList{};
    QTest::newRow("type code, update")     << Rule(typeCodeCheck) << "typ_statku=" << true << QStringList{"=> back1"};
    QTest::newRow("country code")          << Rule(countryCodeCheck) << "" << false << QStringList{};
    QTest::newRow("no country code")       << Rule(countryCodeCheck) << "kod_ban2=" << false << QStringList{"=> back1"};
    // clang-format on
}

// The tonnage checks first judge the field itself and then the limits, so a value can yield a
// clearing verdict followed by one or more questions. A zero stops at the first question and gives
// no further verdict.
void tst_page1rules::tonnages_data()
{
    columns();
    const QString noDwt = QStringLiteral("+mark | ask[DORVENTA AbortRetryIgnore 1] Należy uzupełnić dane o nośności "
                                         "statku w tonach | Abort:close | Ignore:accept | => stay");
    const QString usual = QStringLiteral(" | Abort:close | Ignore:next | => stay");
    // Ends in \r because the question whether to continue is appended on a new line, in the
    // wording of the row's mode.
    const QString noGt = QStringLiteral(
        "ask[DORVENTA YesNo 0] Należy uzupełnić dane o pojemności brutto (GT) statku - MUSI BYĆ WPISANA\r");
    const QString noNt = QStringLiteral(
        "ask[DORVENTA YesNo 0] Należy uzupełnić dane o pojemności netto (NT) statku - MUSI BYĆ WPISANA\r");
    const QString bigGt = QStringLiteral("ask[DORVENTA YesNo 0] Czy na pewno statek ma pojemność brutto (GT) \r "
                                         "powyżej 100 000  | No:stay | => next +mark");
    const QString nineTenths
        = QStringLiteral("+mark | ask[DORVENTA YesNo 0] Należy sprawdzić dane o pojemności brutto "
                         "(GT) i netto (NT) statku\rNT musi być mniejsza od GT przynajmniej o 10%\r");
    // clang-format off
    QTest::newRow("deadweight")            << Rule(deadweightCheck) << "" << false << QStringList{"-mark | => next"};
    QTest::newRow("no deadweight")         << Rule(deadweightCheck) << "nosnosc=0" << false << QStringList{noDwt};
    // 120000 equals the hard limit and so does not exceed it; the softer question about 80000 is
    // asked instead. One ton more, in the next row, brings the hard message, and the soft one is
    // no longer asked.
    QTest::newRow("at the hard limit")     << Rule(deadweightCheck) << "nosnosc=120000" << false
                                           << QStringList{"-mark | => next",
                                                          "+mark | ask[DORVENTA AbortRetryIgnore 1] Do portu meldunkowego "
                                                          "Gdynia raczej nie wchodzą statki\ro nośności powyżej  80000" + usual};
    QTest::newRow("above the hard limit")  << Rule(deadweightCheck) << "nosnosc=120001" << false
                                           << QStringList{"-mark | => next",
                                                          "ask[DORVENTA YesNo 1] Do portu meldunkowego Gdynia nie mogą "
                                                          "zawijać statki\ro nośności powyżej 120000\r" + Continue
                                                          + " | No:close | => stay +mark"};
    QTest::newRow("no gross")              << Rule(grossCheck) << "poj_brutto=0" << false
                                           << QStringList{noGt + Continue + " | No:close | => stay +mark"};
    // Differs from the row above in the closing question and the added recheck; the buttons and
    // outcomes are the same.
    QTest::newRow("no gross, update")      << Rule(grossCheck) << "poj_brutto=0" << true
                                           << QStringList{noGt + ContinueUpdate + " | No:close | => stay +mark | recheck"};
    QTest::newRow("gross")                 << Rule(grossCheck) << "" << false << QStringList{"-mark | => next"};
    QTest::newRow("gross, update")         << Rule(grossCheck) << "" << true << QStringList{"-mark | => next | recheck"};
    // Three verdicts in order: the field is in itself acceptable, 100001 exceeds the general
    // threshold of 100 000, and it also exceeds Gdynia's 90000. The general question comes before
    // the one about the port.
    QTest::newRow("gross above 100 000")   << Rule(grossCheck) << "poj_brutto=100001 poj_netto=1000" << false
                                           << QStringList{"-mark | => next", bigGt,
                                                          "ask[DORVENTA YesNo 0] Do portu meldunkowego Gdynia nie mogą "
                                                          "zawijać statki\ro pojemności brutto powyżej  90000\r" + Continue
                                                          + " | No:close | => stay +mark"};
    // Nine tenths of 850 are 765, less than the net tonnage of 800. The gross check does not
    // complain about this but moves on with a recheck, and the message belongs to the net check.
    QTest::newRow("gross below the net")   << Rule(grossCheck) << "poj_brutto=850" << false
                                           << QStringList{"-mark | => next", "=> next | recheck"};
    QTest::newRow("no net")                << Rule(netCheck) << "poj_netto=0" << false
                                           << QStringList{noNt + Continue + " | No:close | => stay +mark"};
    QTest::newRow("net")                   << Rule(netCheck) << "" << false << QStringList{"-mark | => next"};
    // Nine tenths of the gross 1000 are 900, so a net tonnage of 900 is still accepted and 901 in
    // the next row is not. There the user is led back one field, since the gross figure may be the
    // wrong one.
    QTest::newRow("net at nine tenths")    << Rule(netCheck) << "poj_netto=900" << false << QStringList{"-mark | => next"};
    QTest::newRow("net above nine tenths") << Rule(netCheck) << "poj_netto=901" << true
                                           << QStringList{"-mark | => next",
                                                          nineTenths + ContinueUpdate + " | No:close | => back1"};
    // The gross is raised with it to keep the cases apart: nine tenths of 60000 are 54000, so
    // 50001 passes that rule and meets just the question about more than 50 000.
    QTest::newRow("net above 50 000")      << Rule(netCheck) << "poj_brutto=60000 poj_netto=50001" << false
                                           << QStringList{"-mark | => next",
                                                          "+mark | ask[DORVENTA YesNo 0] Czy na pewno statek ma pojemność "
                                                          "netto (NT) \r powyżej 50 000  | No:stay | => next"};
    // clang-format on
}

// Covers direction, the two call counts, and day and month. The counts decide what becomes of the
// day: none leads back to a count, one call needs a day, several have no single day.
void tst_page1rules::call_data()
{
    columns();
    const QString noValue
        = QStringLiteral("+mark | ask[DORVENTA YesNo 0] ") + NoValue + QStringLiteral(" | No:close finish | => stay");
    // The field name is appended in the rows, because the count to return to depends on the kind
    // of voyage ticked.
    const QString noCalls
        = QStringLiteral("ask[DORVENTA YesNo 0] Należy uzupełnić dane o liczbie wejść/wyjść statku - "
                         "MUSI BYĆ > 0 \rCzy chcesz kontynuować wprowadzanie ? | No:close | => goto ");
    // clang-format off
    QTest::newRow("no direction")          << Rule(directionCheck) << "kierunek=0" << false << QStringList{"+mark | => stay"};
    QTest::newRow("arrival")               << Rule(directionCheck) << "" << false << QStringList{"-mark | => next"};
    // With no voyage in ballast ticked, the other count is set to 0, so an older number cannot
    // remain there.
    QTest::newRow("one with cargo")        << Rule(cargoCountCheck) << "" << false << QStringList{"-mark | => next | liczba_bal=0"};
    QTest::newRow("none with cargo")       << Rule(cargoCountCheck) << "liczba_lad=0" << false << QStringList{noValue};
    // The same zero that raises the question in the row above is accepted here, because no kind
    // with cargo is ticked; nocargo is reported instead.
    QTest::newRow("none, update, unticked") << Rule(cargoCountCheck) << "liczba_lad=0 kinds=4" << true
                                           << QStringList{"-mark | => next | nocargo"};
    // Two kinds of voyage cannot both fit into a single call, so the default count of 1 is
    // questioned. Unless the user gives up, the way leads back two fields.
    QTest::newRow("two kinds, one call")   << Rule(cargoCountCheck) << "kinds=23" << false
                                           << QStringList{"-mark | ask[DORVENTA YesNo 0] Zaznaczono dwa typy rejsu, więc "
                                                          "liczba wejść z ładunkiem powinna być większa niż 1\rCzy chcesz "
                                                          "kontynuować ?  | No:close finish | => back2"};
    QTest::newRow("departure in ballast")  << Rule(cargoCountCheck) << "kinds=2 kierunek=2 liczba_bal=1" << false
                                           << QStringList{"-mark | => goto liczba_bal | liczba_lad=0"};
    QTest::newRow("none in ballast")       << Rule(ballastCountCheck) << "kinds=4 liczba_lad=0" << false << QStringList{noValue};
    // The ballast count of 2 stands, and the cargo count is written as 0 to agree with it.
    QTest::newRow("in ballast only")       << Rule(ballastCountCheck) << "kinds=4 liczba_lad=0 liczba_bal=2" << false
                                           << QStringList{"-mark | => next | liczba_lad=0 | nocargo"};
    // A count without a ticked kind is not worth a question: it is reset to 0 and the cursor moves
    // on.
    QTest::newRow("ballast, none ticked")  << Rule(ballastCountCheck) << "liczba_bal=2" << false
                                           << QStringList{"=> next | liczba_bal=0"};
    // The rule runs on entering the day, so both counts are known by then. Their sum is 0, and the
    // user is sent to liczba_lad; with the ballast kind ticked, as in the next row, to liczba_bal.
    QTest::newRow("no calls")              << Rule(dayEntry) << "liczba_lad=0" << false << QStringList{noCalls + "liczba_lad +mark"};
    QTest::newRow("no calls, in ballast")  << Rule(dayEntry) << "liczba_lad=0 kinds=4" << false
                                           << QStringList{noCalls + "liczba_bal +mark"};
    // One call with cargo and one in ballast make two, so no single day applies: the day is
    // emptied and skipped in favour of the month.
    QTest::newRow("several calls")         << Rule(dayEntry) << "liczba_bal=1" << false
                                           << QStringList{"-mark | => goto mc | dzien="};
    // For one call a missing day is proposed as 01; a day already typed is not replaced by this
    // row's rule, since the proposal answers an empty field.
    QTest::newRow("one call, no day")      << Rule(dayEntry) << "dzien=" << false << QStringList{"-mark | => accept | dzien=01"};
    // In a new report the month and year are filled in on entry from the processing period of the
    // context; an update leaves both as they are.
    QTest::newRow("month, new mode")       << Rule(monthEntry) << "" << false << QStringList{"=> next | mc=05 | rok=2026"};
    QTest::newRow("month, update")         << Rule(monthEntry) << "" << true << QStringList{};
    QTest::newRow("processed month")       << Rule(monthCheck) << "" << false << QStringList{};
    // A new report must lie in the month being processed, so 04 is replaced by the context's 05
    // after a message. The correcting row below may keep 04, since a correction can concern
    // another month.
    QTest::newRow("another month")         << Rule(monthCheck) << "mc=04" << false
                                           << QStringList{"ask[DORVENTA Ok 0] Miesiąc przetwarzania = 05 | => accept | mc=05"};
    QTest::newRow("another, correcting")   << Rule(monthCheck) << "mc=04 correcting" << true << QStringList{};
    // A day that May does not have is set to 01 and the user is led back to it. In an update the
    // message and the way back are the same, but the typed day is left in the field. The title of
    // this message is empty, hence the blank after the bracket.
    QTest::newRow("32nd of May")         << Rule(monthCheck) << "mc=05 dzien=32" << false
                                           << QStringList{"ask[ Ok 0] Proszę poprawić dzień ! | => back1 | dzien=01"};
    QTest::newRow("32nd, update")          << Rule(monthCheck) << "dzien=32" << true
                                           << QStringList{"ask[ Ok 0] Proszę poprawić dzień ! | => back1"};
    // clang-format on
}

// The rules need no window, so an application object without a GUI is enough. The include below
// brings in the moc output for the class defined here.
QTEST_GUILESS_MAIN(tst_page1rules)
#include "tst_page1rules.moc"
