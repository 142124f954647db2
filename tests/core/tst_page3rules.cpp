/*
 * Checks the rules for a cargo entry on page 3: for each row it builds the facts from a short
 * text, runs one rule and compares the described steps with the expected ones. The four rules
 * cover the moment before a weight is typed, the weight, the number of units and the number of
 * empty units. Rows change one or more fields of a valid entry, so the steps they expect follow
 * from those changes. Texts must match to the last space.
 */
#include "core/report/page3rules.h"
#include "core/verdictlines.h"

#include <QTest>

using namespace kalvestra;
using namespace kalvestra::report;

namespace {

// The entry as the tests give it: "field=value" pairs over 12 t of goods "111" in group "31" with
// 3 units, 1 empty, to a chosen port, in new mode.
Page3Facts factsOf(const QString &changes)
{
    // With these defaults each of the four rules lets the entry pass, and the first row of each
    // rule shows it. Keep it so, or the rows that change one field no longer show what that field
    // does. The initializers follow the declaration order of Page3Facts.
    Page3Facts facts{.update = false,
                     .portId = QStringLiteral("DEHAM"),
                     .goods = QStringLiteral("111"),
                     .group = QStringLiteral("31"),
                     .weight = 12,
                     .units = 3,
                     .empty = 1};
    // A field with nothing after the sign, such as "goods=", is how a row empties a text field.
    // Only update is a flag whose value is not read.
    forEachChange(changes, [&](const QString &field, QString value) {
        if (field == u"update")
            facts.update = true;
        else if (field == u"port")
            facts.portId = value;
        else if (field == u"goods")
            facts.goods = value;
        else if (field == u"group")
            facts.group = value;
        else if (field == u"weight")
            facts.weight = value.toLongLong();
        else if (field == u"units")
            facts.units = value.toLongLong();
        else if (field == u"empty")
            facts.empty = value.toLongLong();
        else
            qFatal("unknown field %s", qPrintable(field));
    });
    return facts;
}

using Rule = Verdicts (*)(const Page3Facts &);

} // namespace

// Needed for the rule column, whose cells are function pointers; it must stay at global scope.
Q_DECLARE_METATYPE(Rule)

// The checks of page 3 of the report editor: for a cargo entry, the steps each check takes, with
// the exact messages.
class tst_page3rules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Supplies the rows for checks() and is called by Qt Test before it, matched by name.
    void checks_data();
    void checks()
    {
        QFETCH(Rule, rule);
        QFETCH(QString, entry);
        QFETCH(QStringList, steps);
        // The facts are built inside the comparison, so no row sees what another one changed.
        QCOMPARE(described(rule(factsOf(entry))), steps);
    }
};

void tst_page3rules::checks_data()
{
    QTest::addColumn<Rule>("rule");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("steps");
    // Ends right after "=> " because the outcome depends on the mode: the rows add "goto end" for
    // a new entry and "close" for an update. Answering Yes instead stays and marks the field.
    const QString noWeight
        = QStringLiteral("ask[DORVENTA YesNo 0] Należy uzupełnić dane o wadze brutto towaru - MUSI "
                         "BYĆ WPISANA\rCzy chcesz kontynuować wprowadzanie ? | Yes:stay +mark | => ");
    const QString exclamation = QStringLiteral("ask[DORVENTA Ok 0] ");
    // clang-format off
    QTest::newRow("weight entered")        << Rule(weightEntry) << "" << QStringList{};
    // Before a weight can be typed, goods and group must be chosen; the outcome jumps to the empty
    // field and marks it.
    QTest::newRow("no goods yet")          << Rule(weightEntry) << "goods="
                                           << QStringList{"ask[DORVENTA Ok 0] Proszę wybrać grupę towarową.   | "
                                                          "=> goto kod_tow | +kod_tow"};
    QTest::newRow("no group yet")          << Rule(weightEntry) << "group="
                                           << QStringList{"ask[DORVENTA Ok 0] Proszę wybrać grupę ładunkową   | "
                                                          "=> goto kod_lad | +kod_lad"};
    QTest::newRow("weight")                << Rule(weightCheck) << "" << QStringList{"-mark | => next"};
    // In group 11 a weight of 0 raises the question about the missing weight.
    QTest::newRow("weight-only, none")     << Rule(weightCheck) << "group=11 weight=0"
                                           << QStringList{noWeight + "goto end"};
    QTest::newRow("none, update")          << Rule(weightCheck) << "group=11 weight=0 update"
                                           << QStringList{noWeight + "close"};
    // In group 52 the same weight of 0 passes and the mark is removed, so whether weight is
    // required depends on the group.
    QTest::newRow("units, no weight")      << Rule(weightCheck) << "group=52 weight=0" << QStringList{"-mark | => next"};
    // The weight is fine here, yet the rule goes on to check the port and, in the next row, the
    // goods.
    QTest::newRow("no port")               << Rule(weightCheck) << "port="
                                           << QStringList{exclamation + "Należy wybrać nazwę portu z listy  | "
                                                          "=> goto port_id | +port_id"};
    QTest::newRow("no goods")              << Rule(weightCheck) << "goods="
                                           << QStringList{exclamation + "Należy wybrać nazwę towaru z listy  | "
                                                          "=> goto kod_tow | +kod_tow"};
    QTest::newRow("units")                 << Rule(unitsCheck) << "" << QStringList{"-mark | => accept"};
    // The buttons work the other way round from the weight question: here No closes, and the
    // outcome otherwise is to stay with a mark.
    QTest::newRow("no units")              << Rule(unitsCheck) << "units=0"
                                           << QStringList{"ask[DORVENTA YesNo 0] Należy uzupełnić dane o liczbie jednostek "
                                                          "ładunkowych - MUSI BYĆ WPISANA\rCzy chcesz kontynuować "
                                                          "wprowadzanie ? | No:close | => stay +mark"};
    // Loaded units are worked out, not typed: 3 in all less 1 empty sets licz_w to 2.
    QTest::newRow("loaded follow")         << Rule(emptyUnitsCheck) << "" << QStringList{"=> next | licz_w=2"};
    // Without weight nothing can be loaded, so the 1 empty unit of the defaults is raised to all 3
    // and licz_w becomes 0.
    QTest::newRow("no weight: all empty")  << Rule(emptyUnitsCheck) << "weight=0"
                                           << QStringList{"=> next | licz_p=3 | licz_w=0"};
    // 4 empty out of 3 would give a negative number of loaded units; the rule sends the user to
    // licz_o and sets no field.
    QTest::newRow("more empty than all")   << Rule(emptyUnitsCheck) << "empty=4"
                                           << QStringList{exclamation + "Liczba jednostek pustych powinna być mniejsza od "
                                                          "liczby jednostek ładunkowych ogółem | => goto licz_o"};
    // All 3 units are empty but the default weight of 12 remains. The two contradict each other,
    // so the user is sent to the weight.
    QTest::newRow("all empty, weighed")    << Rule(emptyUnitsCheck) << "empty=3"
                                           << QStringList{exclamation + "Należy sprawdzić wprowadzenie danych. \rDla "
                                                          "pustych jednostek ładunkowych nie podaje się wagi brutto "
                                                          "towaru.\rWagę brutto towaru (w tonach), bez ciężaru jednostek "
                                                          "ładunkowych, \rnależy podać dla jednostek ładunkowych z "
                                                          "ładunkiem | => goto waga_tow"};
    // Differs from the next row in the group alone. Group 59 accepts goods 111 with all units
    // empty, while group 51 demands goods 121, jumps to kod_tow and clears both licz_w and
    // waga_tow.
    QTest::newRow("all empty, goods 111")  << Rule(emptyUnitsCheck) << "group=59 empty=3 weight=0"
                                           << QStringList{"=> next | licz_w=0"};
    QTest::newRow("all empty of 51")       << Rule(emptyUnitsCheck) << "group=51 empty=3 weight=0"
                                           << QStringList{exclamation + "Jeżeli liczba jednostek ładunkowych ogółem jest "
                                                          "równa liczbie jednostek pustych to \rgrupa towarowa dla tej "
                                                          "grupy ładunkowej musi być = 121 (produkty przemysłu "
                                                          "samochodowego)  | => goto kod_tow | licz_w=0 | waga_tow=0"};
    // clang-format on
}

// No window is opened, so a QCoreApplication is enough to run this.
QTEST_GUILESS_MAIN(tst_page3rules)
#include "tst_page3rules.moc"
