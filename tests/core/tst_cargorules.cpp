/*
 * Checks the cargo group rules as pure functions: a group code goes in, and a class, a message
 * text, a list of goods or a yes/no comes out. Most tests are data driven, with a _data slot that
 * fills a table and a slot of the same base name that runs once per row and compares the result.
 * The expected messages are built from shared text constants, so blanks, carriage returns and the
 * order of the goods lines are compared exactly. The last two tests cover which goods a group
 * accepts and when goods outside the rules are excepted.
 */
#include "core/report/cargorules.h"

#include <QTest>

using namespace kalvestra::report;

// Lets CargoClass be stored in a test data column and fetched again with QFETCH. The macro has to
// stand at global scope, hence the full name in spite of the using directive.
Q_DECLARE_METATYPE(kalvestra::report::CargoClass)

namespace {

// The lines for 111, 121 and 122 end in a comma, two blanks, "LUB" and one more blank, while 173
// has no such ending because it closes the list. The blanks are part of the compared text.
const QString Line111 = QStringLiteral("111 - maszyny rolnicze i leśne,  LUB ");
const QString Line121 = QStringLiteral("121 - produkty przemysłu samochodowego,  LUB ");
const QString Line122 = QStringLiteral("122 - pozostały sprzęt transportowy,  LUB ");
const QString Line173 = QStringLiteral("173 - pojazdy do naprawy ");

// The trailing blank matters: some messages continue directly with "to", others with a carriage
// return.
const QString Start
    = QStringLiteral("Jeżeli liczba jednostek ładunkowych ogółem jest równa liczbie jednostek pustych ");
// Built from Start, so it must stay below it: constants of one source file that need run-time
// initialisation are set up in the order of their definition.
const QString AtAdd = Start
    + QStringLiteral("\rto waga towaru powinna być = 0 i grupa towarowa dla tej grupy ładunkowej \r"
                     "musi być następująca: ");

} // namespace

// The cargo group classes, the goods lines of the messages and the goods a group takes.
class tst_cargorules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Gives each listed group its expected class, with the group code doubling as the row name so
    // that a failure names the group.
    void classOfAGroup_data()
    {
        // The values streamed into a row must follow the order and the types of these columns,
        // here QString and then CargoClass.
        QTest::addColumn<QString>("group");
        QTest::addColumn<CargoClass>("cargo");
        // clang-format off
        for (const char *group : {"11", "12", "13", "19", "1X", "21", "22", "23", "29", "2X", "91", "92", "99", "9X"})
            QTest::newRow(group) << QString::fromUtf8(group) << CargoClass::WeightOnly;
        // These groups count units but are expected to have no weight paired with them, as
        // quantitiesOfAClass checks.
        for (const char *group : {"52", "53", "64"})
            QTest::newRow(group) << QString::fromUtf8(group) << CargoClass::UnitsWithoutWeight;
        // Weight and units go together here, without a split into empty and loaded units.
        for (const char *group : {"54", "56", "62"})
            QTest::newRow(group) << QString::fromUtf8(group) << CargoClass::UnitsWithWeight;
        // Neighbouring codes can differ in class: 51 is split, while 52 and 53 carry units without
        // weight and 54 carries units with weight.
        for (const char *group : {"31", "32", "33", "34", "3X", "51", "61", "63", "65", "66"})
            QTest::newRow(group) << QString::fromUtf8(group) << CargoClass::SplitUnits;
        // Kept apart from SplitUnits although the four quantity flags of both classes are equal,
        // so only this test tells the two classes apart.
        for (const char *group : {"59", "5X", "69", "6X"})
            QTest::newRow(group) << QString::fromUtf8(group) << CargoClass::SplitUnitsMaybeEmpty;
        // Group codes are matched without regard to case here: "6x" must give the same class as
        // "6X".
        QTest::newRow("lower-case x") << QStringLiteral("6x") << CargoClass::SplitUnitsMaybeEmpty;
        // Codes inside the range of a known tens digit can still be unlisted, as 41 and 55 show.
        QTest::newRow("41, not listed") << QStringLiteral("41") << CargoClass::Unlisted;
        QTest::newRow("55, not listed") << QStringLiteral("55") << CargoClass::Unlisted;
        // A null string is a valid argument and gives Unlisted.
        QTest::newRow("none") << QString() << CargoClass::Unlisted;
        // clang-format on
    }

    void classOfAGroup()
    {
        QFETCH(QString, group);
        QFETCH(CargoClass, cargo);
        QCOMPARE(cargoClass(group), cargo);
    }

    // Ties each class to the four yes/no questions asked about it: units, empty units, split and
    // weight paired with units.
    void quantitiesOfAClass_data()
    {
        QTest::addColumn<CargoClass>("cargo");
        QTest::addColumn<bool>("units");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("split");
        QTest::addColumn<bool>("paired");
        // clang-format off
        QTest::newRow("weight only")          << CargoClass::WeightOnly           << false << false << false << false;
        QTest::newRow("units without weight") << CargoClass::UnitsWithoutWeight   << true  << false << false << false;
        QTest::newRow("units with weight")    << CargoClass::UnitsWithWeight      << true  << false << false << true;
        QTest::newRow("split units")          << CargoClass::SplitUnits           << true  << true  << true  << true;
        QTest::newRow("maybe carrying none")  << CargoClass::SplitUnitsMaybeEmpty << true  << true  << true  << true;
        // An unlisted group answers yes to units, empty units and split, but its weight is not
        // paired with units. It is therefore not the same as a class without units.
        QTest::newRow("not listed")           << CargoClass::Unlisted             << true  << true  << true  << false;
        // clang-format on
    }

    void quantitiesOfAClass()
    {
        QFETCH(CargoClass, cargo);
        QFETCH(bool, units);
        QFETCH(bool, empty);
        QFETCH(bool, split);
        QFETCH(bool, paired);
        QCOMPARE(carriesUnits(cargo), units);
        QCOMPARE(carriesEmptyUnits(cargo), empty);
        QCOMPARE(isSplit(cargo), split);
        QCOMPARE(pairsWeightWithUnits(cargo), paired);
    }

    // Pairs a list of codes with the joined text expected for it. A carriage return precedes each
    // line, including the first.
    void goodsLinesInOrderWith173Last_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("lines");
        // The input order 173, 122, 111, 121 must come out as 111, 121, 122, 173, so the result
        // doesn't depend on the order of the list.
        QTest::newRow("all four, shuffled")
            << QStringList{QStringLiteral("173"), QStringLiteral("122"), QStringLiteral("111"), QStringLiteral("121")}
            << u'\r' + Line111 + u'\r' + Line121 + u'\r' + Line122 + u'\r' + Line173;
        QTest::newRow("173 first") << QStringList{QStringLiteral("173"), QStringLiteral("122")}
                                   << u'\r' + Line122 + u'\r' + Line173;
        // Without 173 the text ends in the "LUB " of the last line, here that of 121; the ending
        // isn't cut off.
        QTest::newRow("without 173") << QStringList{QStringLiteral("121"), QStringLiteral("111")}
                                     << u'\r' + Line111 + u'\r' + Line121;
        // No codes give an empty text, without a leading carriage return.
        QTest::newRow("none") << QStringList{} << QString();
    }

    void goodsLinesInOrderWith173Last()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, lines);
        QCOMPARE(goodsLines(codes), lines);
    }

    // A code that has no line, such as 161, yields an empty string rather than an error.
    void goodsLineOfACodeWithoutOne()
    {
        QCOMPARE(goodsLine(QStringLiteral("161")), QString());
        QCOMPARE(goodsLine(QStringLiteral("111")), Line111);
    }

    // Lists, for groups with an all-empty rule, the accepted goods and two wordings of the
    // message: atEmptyUnits, and atAdd, which also asks for a weight of 0.
    void allEmptyRules_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("goods");
        QTest::addColumn<QString>("atEmptyUnits");
        QTest::addColumn<QString>("atAdd");
        // Holds all four goods lines. The two texts below leave some out: sixThree has 122 and
        // 173, sixNine has 111, 122 and 173.
        const QString three = u'\r' + Line111 + u'\r' + Line121 + u'\r' + Line122 + u'\r' + Line173;
        const QString sixThree = u'\r' + Line122 + u'\r' + Line173;
        const QString sixNine = u'\r' + Line111 + u'\r' + Line122 + u'\r' + Line173;
        // The two wordings for 161 differ in more than the weight: this one puts the goods name in
        // parentheses, the other puts it after a dash.
        const QString containers = Start
            + QStringLiteral("to \rgrupa towarowa dla tej grupy ładunkowej musi być = 161 (kontenery i nadwozia "
                             "wymienne, puste) ");
        const QString containersAtAdd = Start
            + QStringLiteral("\rto waga towaru powinna być = 0 i grupa towarowa dla tej grupy ładunkowej \r"
                             "musi być = 161 - kontenery i nadwozia wymienne, puste ");
        for (const char *group : {"31", "32", "3X"})
            QTest::newRow(group) << QString::fromUtf8(group) << QStringList{QStringLiteral("161")} << containers
                                 << containersAtAdd;
        // Group 51 accepts a single code, so its message names 121 in the sentence instead of
        // appending a list of goods lines.
        QTest::newRow("51") << QStringLiteral("51") << QStringList{QStringLiteral("121")}
                            << Start
                + QStringLiteral("to \rgrupa towarowa dla tej grupy ładunkowej musi być = 121 (produkty przemysłu "
                                 "samochodowego) ")
                            << Start
                + QStringLiteral("\rto waga towaru powinna być = 0 i grupa towarowa dla tej grupy ładunkowej \r"
                                 "musi być = 121 - produkty przemysłu samochodowego ");
        const QStringList fourGoods{QStringLiteral("111"), QStringLiteral("121"), QStringLiteral("122"),
                                    QStringLiteral("173")};
        // The first message for these groups has a blank between the carriage return and "to"; for
        // the groups in the two loops below it has none. The comparison is exact, so the
        // difference must stay.
        for (const char *group : {"59", "5X", "61"}) {
            QTest::newRow(group) << QString::fromUtf8(group) << fourGoods
                                 << Start
                    + QStringLiteral("\r to grupa towarowa dla tej grupy ładunkowej musi być następująca: ") + three
                                 << AtAdd + three;
        }
        for (const char *group : {"63", "65", "66"}) {
            QTest::newRow(group) << QString::fromUtf8(group)
                                 << QStringList{QStringLiteral("122"), QStringLiteral("173")}
                                 << Start
                    + QStringLiteral("\rto grupa towarowa dla tej grupy ładunkowej musi być następująca: ") + sixThree
                                 << AtAdd + sixThree;
        }
        // Compared with 59, 5X and 61, these groups don't accept 121, and the line for 121 is
        // absent from both messages.
        for (const char *group : {"69", "6X"}) {
            QTest::newRow(group) << QString::fromUtf8(group)
                                 << QStringList{QStringLiteral("111"), QStringLiteral("122"), QStringLiteral("173")}
                                 << Start
                    + QStringLiteral("\rto grupa towarowa dla tej grupy ładunkowej musi być następująca: ") + sixNine
                                 << AtAdd + sixNine;
        }
    }

    void allEmptyRules()
    {
        QFETCH(QString, group);
        QFETCH(QStringList, goods);
        QFETCH(QString, atEmptyUnits);
        QFETCH(QString, atAdd);
        const std::optional<AllEmptyRule> rule = allEmptyRule(group);
        // Has to come before the accesses below: on an empty optional QVERIFY leaves the function,
        // so rule is not dereferenced.
        QVERIFY(rule);
        QCOMPARE(rule->goods, goods);
        QCOMPARE(rule->atEmptyUnits, atEmptyUnits);
        QCOMPARE(rule->atAdd, atAdd);
    }

    // Groups for which no rule may be returned: weight-only, units without weight, units with
    // weight, and the unlisted 41.
    void groupsWithoutAnAllEmptyRule_data()
    {
        QTest::addColumn<QString>("group");
        for (const char *group : {"11", "52", "54", "56", "62", "64", "41"})
            QTest::newRow(group) << QString::fromUtf8(group);
    }

    void groupsWithoutAnAllEmptyRule()
    {
        QFETCH(QString, group);
        QVERIFY(!allEmptyRule(group));
    }

    // QStringList compares element by element, so the order of the four codes is checked along
    // with their presence.
    void goodsOfUnitsCarryingNone()
    {
        QCOMPARE(
            goodsOfUnitsWithoutCargo(),
            (QStringList{QStringLiteral("111"), QStringLiteral("121"), QStringLiteral("122"), QStringLiteral("173")}));
    }

    // towTak and towNie are strings of three-character codes without separators: "011111161"
    // stands for 011, 111 and 161. An accepted list takes precedence over a refused one.
    void goodsAllowedInAGroup_data()
    {
        QTest::addColumn<QString>("towTak");
        QTest::addColumn<QString>("towNie");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<bool>("allowed");
        // clang-format off
        QTest::newRow("any goods")              << QStringLiteral("ALL")       << QStringLiteral("111") << QStringLiteral("111") << true;
        QTest::newRow("listed")                 << QStringLiteral("011111161") << QString()             << QStringLiteral("111") << true;
        QTest::newRow("last listed")            << QStringLiteral("011111161") << QString()             << QStringLiteral("161") << true;
        QTest::newRow("not listed")             << QStringLiteral("011111161") << QString()             << QStringLiteral("112") << false;
        // The text "111" does occur in "011161", at offset 1, but it straddles the codes 011 and
        // 161. A plain substring search would wrongly accept it.
        QTest::newRow("across two codes")       << QStringLiteral("011161")    << QString()             << QStringLiteral("111") << false;
        // In "011111161" the text "116" starts at offset 5, which is not a multiple of three, so
        // it is no code of the list.
        QTest::newRow("not at a code's start")  << QStringLiteral("011111161") << QString()             << QStringLiteral("116") << false;
        // With towTak filled, towNie isn't consulted: 111 stands in both and is still allowed.
        QTest::newRow("refused list ignored")   << QStringLiteral("111")       << QStringLiteral("111") << QStringLiteral("111") << true;
        QTest::newRow("refused")                << QString()                   << QStringLiteral("01602X") << QStringLiteral("02X") << false;
        QTest::newRow("not refused")            << QString()                   << QStringLiteral("01602X") << QStringLiteral("017") << true;
        // With both lists empty there is no restriction, so the goods are allowed.
        QTest::newRow("nothing said")           << QString()                   << QString()             << QStringLiteral("017") << true;
        // clang-format on
    }

    void goodsAllowedInAGroup()
    {
        QFETCH(QString, towTak);
        QFETCH(QString, towNie);
        QFETCH(QString, goods);
        QFETCH(bool, allowed);
        QCOMPARE(goodsAllowed(towTak, towNie, goods), allowed);
    }

    // Covers the exceptions by group, the state of the accepted list and the goods code; a row
    // expects true where the exception applies.
    void goodsQuestionedInsteadOfRefused_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("towTak");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<bool>("excepted");
        // clang-format off
        QTest::newRow("21 against its list")      << QStringLiteral("21") << QStringLiteral("011") << QStringLiteral("111") << true;
        QTest::newRow("2X against its list")      << QStringLiteral("2X") << QStringLiteral("011") << QStringLiteral("111") << true;
        // For group 21 the exception depends on a filled towTak: with an empty one the same goods
        // 111 are not excepted.
        QTest::newRow("21 against refused goods") << QStringLiteral("21") << QString()             << QStringLiteral("111") << false;
        QTest::newRow("29 with 016")              << QStringLiteral("29") << QString()             << QStringLiteral("016") << true;
        QTest::newRow("29 with 017")              << QStringLiteral("29") << QString()             << QStringLiteral("017") << true;
        QTest::newRow("29 with 018")              << QStringLiteral("29") << QString()             << QStringLiteral("018") << false;
        // For group 29 it is the other way round: 016 is excepted with an empty towTak, but not
        // once a list is given.
        QTest::newRow("29 with 016 not listed")   << QStringLiteral("29") << QStringLiteral("011") << QStringLiteral("016") << false;
        QTest::newRow("99 with 02X")              << QStringLiteral("99") << QString()             << QStringLiteral("02X") << true;
        // Together with the row above this shows that 99 excepts more than one code starting with
        // 02, while 016, excepted for 29, is not.
        QTest::newRow("99 with 021")              << QStringLiteral("99") << QString()             << QStringLiteral("021") << true;
        QTest::newRow("99 with 016")              << QStringLiteral("99") << QString()             << QStringLiteral("016") << false;
        QTest::newRow("32 never")                 << QStringLiteral("32") << QStringLiteral("161") << QStringLiteral("111") << false;
        // clang-format on
    }

    void goodsQuestionedInsteadOfRefused()
    {
        QFETCH(QString, group);
        QFETCH(QString, towTak);
        QFETCH(QString, goods);
        QFETCH(bool, excepted);
        QCOMPARE(goodsExceptionAllowed(group, towTak, goods), excepted);
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_cargorules)
#include "tst_cargorules.moc"
