/*
 * Feeds text entries to the page 2 checks and compares the steps each check returns with the
 * expected lines. An entry goes through factsOf, which turns it into a Page2Facts; the rule named
 * in the row takes those facts, and described turns its verdicts into strings. Facts are built
 * anew for each row, so the order of the rows does not matter. Messages are compared character by
 * character, double spaces and carriage returns included. A second test covers the captions and
 * the question about replacing a port's data.
 */
#include "core/report/page2rules.h"
#include "core/verdictlines.h"

#include <QTest>

using namespace kalvestra;
using namespace kalvestra::report;

namespace {

// The entry as the tests give it: "field=value" pairs over an arrival of one call with cargo
// ("lad_lad"), option 1, 10 passengers from a chosen port.
Page2Facts factsOf(const QString &changes)
{
    // Designated initializers must follow the order in which Page2Facts declares its fields. Rows
    // name just what differs from these defaults, so changing one here changes what many rows
    // test.
    Page2Facts facts{.voyage = {},
                     .update = false,
                     .departureFollowUp = false,
                     .option = 1,
                     .count = 10,
                     .tourists = 0,
                     .portChosen = true};
    // A reference, not a copy: what the lambda below writes to page 1 must end up in the returned
    // facts.
    Page1 &voyage = facts.voyage;
    voyage.kierunek = Direction::Arrival;
    voyage.typ_statku = QStringLiteral("31");
    voyage.lad_lad = true;
    voyage.liczba_lad = 1;
    forEachChange(changes, [&](const QString &field, QString value) {
        // The update, following, noport and out fields are flags, and a value given with them is
        // ignored. Number fields use toInt and toLongLong, which give 0 for text that is no
        // number, so a typo in a value passes silently while a typo in a field name stops the run
        // at qFatal.
        if (field == u"update")
            facts.update = true;
        else if (field == u"following")
            facts.departureFollowUp = true;
        else if (field == u"noport")
            facts.portChosen = false;
        else if (field == u"option")
            facts.option = value.toInt();
        else if (field == u"count")
            facts.count = value.toLongLong();
        else if (field == u"tourists")
            facts.tourists = value.toLongLong();
        else if (field == u"out")
            voyage.kierunek = Direction::Departure;
        else if (field == u"type")
            voyage.typ_statku = value;
        else if (field == u"lad")
            voyage.liczba_lad = value.toLongLong();
        else if (field == u"bal")
            voyage.liczba_bal = value.toLongLong();
        else if (field == u"kinds")
            tickKinds(voyage, value);
        else
            qFatal("unknown field %s", qPrintable(field));
    });
    return facts;
}

using Rule = Verdicts (*)(const Page2Facts &);

// addKindCheck takes two more arguments than the other checks; this wrapper gives it the Rule
// signature so that it fits the same table. With the default count of 10 the sum is 200, the
// number the withTotal rows are built around.
Verdicts withTotal(const Page2Facts &facts)
{
    // The sum of the entry's kind with it: the entry's count and 190 rows before; 20 passengers
    // a call at the port for the ship type.
    return addKindCheck(facts, facts.count + 190, 20);
}

} // namespace

// Lets a function pointer be a column of test data, since QTest stores cells through the meta-type
// system. The macro has to stand outside the namespace above.
Q_DECLARE_METATYPE(Rule)

// The checks of page 2 of the report editor: for an entry, the steps each check takes, with the
// exact messages.
class tst_page2rules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds this slot by its name, the test's name plus _data, and runs checks() once for
    // each row added here. Rename both together.
    void checks_data();
    void checks()
    {
        // Name and type must match a column of checks_data. The compiler does not notice a
        // mismatch; the test fails when it runs.
        QFETCH(Rule, rule);
        QFETCH(QString, entry);
        QFETCH(QStringList, steps);
        // The whole lists must be equal, so an extra, missing or reordered step fails the row. An
        // empty list means that the check raised nothing.
        QCOMPARE(described(rule(factsOf(entry))), steps);
    }

    void captions()
    {
        // The first argument turns unloading (Wyładunku) into loading (Załadunku) in the third
        // caption. The spaces at the end of the first two captions belong to the expected text.
        QCOMPARE(optionCaptions(false, false),
                 QStringList({QStringLiteral("Pasażerów kończących podróż w porcie meldunkowym "),
                              QStringLiteral("Wejścia statku pod balastem "),
                              QStringLiteral("Wyładunku ładunków - rejestracja na następnej stronie")}));
        // The second argument shows in the end of the third caption: with true it has a final
        // space, with false in the next check it has none.
        QCOMPARE(optionCaptions(true, true).at(2),
                 QStringLiteral("Załadunku ładunków - rejestracja na następnej stronie "));
        QCOMPARE(optionCaptions(true, false).at(2),
                 QStringLiteral("Załadunku ładunków - rejestracja na następnej stronie"));
        QCOMPARE(journeyPortCaption(true), QStringLiteral("Port zakończenia podróży"));
        QCOMPARE(shipPortCaption(false), QStringLiteral("Port z którego statek przybył"));
        // The 29-character name comes out as its first 20 characters, which drops " TERMINAL" from
        // the question.
        QCOMPARE(replaceQuestion(QStringLiteral("GDANSK NORTHERN PORT TERMINAL")).text,
                 QStringLiteral("Dane dla portu GDANSK NORTHERN PORT już istnieją\rCzy chcesz je zmienić ?"));
    }
};

// One string holds one verdict, its parts joined by " | ": for example a question, the outcome
// after "=>", and marks or fields to set. Adjacent literals without a comma join into one string,
// so a comma slipped in between would turn one expected verdict into two.
void tst_page2rules::checks_data()
{
    QTest::addColumn<Rule>("rule");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("steps");
    const QString ask = QStringLiteral("ask[DORVENTA Ok 0] ");
    // The spaces at the end are part of the message; the rows add " | " after them.
    const QString noCargo = QStringLiteral("Proszę wpisać liczbę wyjść z ładunkiem na stronie 1   ");
    const QString average = QStringLiteral("ask[DORVENTA YesNo 0] Czy średnia liczba pasażerów - ");
    // clang-format off
    QTest::newRow("passengers")            << Rule(optionCheck) << "" << QStringList{};
    // Rule(...) gives the cell the pointer type that the column declares. An entry without an
    // option stays on the page with no question asked.
    QTest::newRow("no option")             << Rule(optionCheck) << "option=0" << QStringList{"=> stay"};
    QTest::newRow("following, no cargo")   << Rule(optionCheck) << "following lad=0"
                                           << QStringList{ask + noCargo + " | => stay | option=0"};
    // The ballast twin of the row before: option 2 needs ballast calls on page 1, and this entry
    // gives none.
    QTest::newRow("following, no ballast") << Rule(optionCheck) << "following option=2"
                                           << QStringList{ask + "Proszę wpisać liczbę wyjść pod balastem na stronie 1    | "
                                                          "=> stay | option=0"};
    QTest::newRow("cargo")                 << Rule(optionCheck) << "option=3" << QStringList{};
    // Type 36 refuses cargo and puts the option back to 1, while missing calls, two rows down,
    // clear it to 0.
    QTest::newRow("cargo of a cruise ship") << Rule(optionCheck) << "option=3 type=36"
                                           << QStringList{ask + "Wycieczkowiec nie służy do przewozu ładunków. | => stay | "
                                                          "option=1"};
    QTest::newRow("cargo, passenger ship") << Rule(optionCheck) << "option=3 type=35"
                                           << QStringList{ask + "Statek pasażerski nie służy do przewozu ładunków. | "
                                                          "=> stay | option=1"};
    QTest::newRow("cargo, no calls")       << Rule(optionCheck) << "option=3 lad=0"
                                           << QStringList{ask + noCargo + " | => stay | option=0"};
    QTest::newRow("count")                 << Rule(countCheck) << "" << QStringList{"-mark | => next"};
    // A zero count is marked but still accepted, without a question.
    QTest::newRow("no count")              << Rule(countCheck) << "count=0" << QStringList{"+mark | => accept"};
    QTest::newRow("count, no port")        << Rule(countCheck) << "noport"
                                           << QStringList{ask + "Proszę wybrać port  | => goto port | +port"};
    // 3 calls entered against 2 on page 1. The mark is first removed and then set again by the
    // outcome, and the 2 is padded to two characters.
    QTest::newRow("calls above page 1")    << Rule(countCheck) << "option=2 count=3 bal=2 out"
                                           << QStringList{"-mark | " + ask + "Liczba wyjść ujętych w formularzu pod "
                                                          "balastem na str. 1 ( 2) jest mniejsza od podanej wartości | "
                                                          "=> stay +mark"};
    QTest::newRow("entry")                 << Rule(addEntryCheck) << "" << QStringList{};
    // Both gaps are reported in one question, and both fields get their mark.
    QTest::newRow("no port, no count")     << Rule(addEntryCheck) << "noport count=0"
                                           << QStringList{ask + "Proszę uzupełnić informacje   | => stay | +port | +liczba"};
    // Tourists alone make a complete entry here, so neither the port nor the count is asked for.
    QTest::newRow("tourists alone")        << Rule(addEntryCheck) << "noport count=0 tourists=5 out type=36"
                                           << QStringList{};
    // 501 tourists over the one call with cargo is an average of 501, just above 500. Only the
    // answer No keeps the user on the page.
    QTest::newRow("tourists above 500")    << Rule(addEntryCheck) << "tourists=501 out type=36"
                                           << QStringList{"ask[DORVENTA YesNo 0] Czy liczba pasażerów wracających na "
                                                          "statek po zejściu na ląd \rw celach turystycznych przekraczała "
                                                          "średnio 500 osób \rdla jednego wyjścia statku z portu "
                                                          "meldunkowego ? | No:stay | => next"};
    // The call with cargo and the one in ballast add up to 2, so 1000 tourists average exactly
    // 500, which is still allowed.
    QTest::newRow("tourists, 2 calls")     << Rule(addEntryCheck) << "tourists=1000 out type=36 bal=1" << QStringList{};
    // 200 passengers over 10 calls make 20, equal to the limit given by withTotal, so nothing is
    // asked.
    QTest::newRow("passengers, plausible") << Rule(withTotal) << "lad=10" << QStringList{};
    // 200 over 9 calls is 22.2, above 20, and is shown as 22. The answer No also clears the count
    // to 0.
    QTest::newRow("passengers, above")     << Rule(withTotal) << "lad=9"
                                           << QStringList{average + "   22 - kończących podróż\rw porcie meldunkowym "
                                                          "podczas jednego rejsu jest poprawna ? | No:stay liczba=0 | "
                                                          "=> next"};
    QTest::newRow("passengers in ballast") << Rule(withTotal) << "kinds=4"
                                           << QStringList{"ask[DORVENTA Ok 0] Zaznaczono rejs pod balastem - nie można "
                                                          "zarejestrować pasażerów | => stay"};
    // The sum of 200 equals the 200 ballast calls of page 1; the next row has 199 and fails by
    // one.
    QTest::newRow("calls within page 1")   << Rule(withTotal) << "option=2 kinds=4 bal=200" << QStringList{};
    QTest::newRow("calls above the sum")   << Rule(withTotal) << "option=2 kinds=4 bal=199"
                                           << QStringList{ask + "Liczba wejść/wyjść ujętych w formularzu pod balastem na "
                                                          "str.1(199)\rjest mniejsza od sumy dla formularza (   200)  | "
                                                          "=> stay +mark"};
    // The same numbers as the row before, but with update and out the wording, spacing and line
    // break differ.
    QTest::newRow("above the sum, update") << Rule(withTotal) << "option=2 kinds=4 bal=199 update out"
                                           << QStringList{ask + "Liczba wyjść ujętych w formularzu pod balastem na str. 1 "
                                                          "(199) \rjest mniejsza od sumy dla formularza (   200)  | "
                                                          "=> stay +mark"};
    QTest::newRow("calls, cargo voyage")   << Rule(withTotal) << "option=2"
                                           << QStringList{"ask[DORVENTA Ok 0] Zaznaczono rejs z ładunkiem - nie można "
                                                          "zarejestrować rejsu pod balastem | => stay"};
    // The entry of the row before plus 5 tourists: the refusal for a cargo voyage no longer comes.
    QTest::newRow("tourists, cargo voyage") << Rule(withTotal) << "option=2 tourists=5" << QStringList{};
    // clang-format on
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include has to follow
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_page2rules)
#include "tst_page2rules.moc"
