/*
 * Checks small core routines against tables of input and expected result: Polish month names, an
 * e-mail check and the padding of numbers to a width. Qt Test runs each test function once for
 * every row that the function of the same name ending in _data has built, and QFETCH reads the
 * row's columns by name. Routines that may show a message get a ScriptedPrompter, so the test
 * states beforehand which message has to appear.
 */
#include "core/prompter.h"
#include "core/routines.h"
#include "support/scriptedprompter.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kalvestra;

class TestRoutines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void monthName_data();
    void monthName();
    void monthOutOfRange_data();
    void monthOutOfRange();
    void emailCheck_data();
    void emailCheck();
    void zeroFilled_data();
    void zeroFilled();
};

// The form picks case and capitals together: 1 is nominative, 2 nominative in capitals, 3
// locative, 4 locative in capitals. Month 3 with form 3 gives "marcu", month 2 with form 4 gives
// "LUTYM". A form outside 1 to 4 with a valid month gives a null string and no message.
void TestRoutines::monthName_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("October, nominative in capitals") << 10 << 2 << u"PAŹDZIERNIK"_s;
    QTest::newRow("March, locative")                 << 3  << 3 << u"marcu"_s;
    QTest::newRow("January, nominative")             << 1  << 1 << u"styczeń"_s;
    QTest::newRow("January, nominative capitals")    << 1  << 2 << u"STYCZEŃ"_s;
    QTest::newRow("February, locative capitals")     << 2  << 4 << u"LUTYM"_s;
    QTest::newRow("September, locative capitals")    << 9  << 4 << u"WRZEŚNIU"_s;
    QTest::newRow("October, locative")               << 10 << 3 << u"październiku"_s;
    QTest::newRow("November, locative")              << 11 << 3 << u"listopadzie"_s;
    QTest::newRow("December, nominative")            << 12 << 1 << u"grudzień"_s;
    QTest::newRow("December, locative capitals")     << 12 << 4 << u"GRUDNIU"_s;
    QTest::newRow("form 0 gives no text")            << 5  << 0 << QString();
    QTest::newRow("form 5 gives no text")            << 5  << 5 << QString();
    // clang-format on
}

void TestRoutines::monthName()
{
    QFETCH(int, month);
    QFETCH(int, form);
    QFETCH(QString, expected);

    test::ScriptedPrompter prompter; // a valid month shows nothing
    const QString name = FMIES(month, form, prompter);
    QCOMPARE(name, expected);
    // QCOMPARE treats a null and an empty QString as equal, so the rows for forms 0 and 5 need
    // this second comparison to insist on null.
    QCOMPARE(name.isNull(), expected.isNull());
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TestRoutines::monthOutOfRange_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("form");

    // clang-format off
    QTest::newRow("month 0")             << 0  << 1;
    QTest::newRow("month 13")            << 13 << 2;
    QTest::newRow("negative month")      << -1 << 3;
    // Both arguments are out of range here. The month still brings up its message, although a bad
    // form alone stays silent.
    QTest::newRow("month 13, bad form")  << 13 << 7;
    // clang-format on
}

void TestRoutines::monthOutOfRange()
{
    QFETCH(int, month);
    QFETCH(int, form);

    test::ScriptedPrompter prompter;
    // The expectation has to be set before FMIES runs. Text, title, buttons, icon and the last
    // number are all spelled out, including the two blanks inside the text.
    prompter.expect(Message{u"Popraw  miesiąc!!!"_s, QString(), Buttons::Ok, Icon::None, 0});
    QCOMPARE(FMIES(month, form, prompter), QString());
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

// The rows fix a loose rule: after trimming, at least three characters with an @ somewhere among
// them. "   a@   " shrinks to two characters and fails, while "@ab" passes with nothing before the
// @.
void TestRoutines::emailCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    // clang-format off
    QTest::newRow("three letters, @ in the middle, blanks around") << u"  a@b   "_s << true;
    QTest::newRow("two characters ending in @")                    << u"a@"_s       << false;
    QTest::newRow("two characters inside blanks")                  << u"   a@   "_s << false;
    QTest::newRow("three letters without @")                       << u"abc"_s      << false;
    QTest::newRow("@ first")                                       << u"@ab"_s      << true;
    QTest::newRow("@ last")                                        << u"ab@"_s      << true;
    QTest::newRow("no dot needed")                                 << u"BIURO@PORT"_s << true;
    QTest::newRow("empty")                                         << QString()     << false;
    QTest::newRow("blanks only")                                   << u"     "_s    << false;
    // clang-format on
}

void TestRoutines::emailCheck()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(Spr_em(text), valid);
}

// Zeros replace the leading blanks only for numbers below 10: 7 in width 3 gives "007", but 12
// gives " 12". The sign counts as a character, so -5 in width 3 is " -5" and becomes "0-5". A
// number too long for its width turns into asterisks filling that width.
void TestRoutines::zeroFilled_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("7 in 3")               << 7   << 3 << u"007"_s;
    QTest::newRow("5 in 2")               << 5   << 2 << u"05"_s;
    QTest::newRow("0 in 3")               << 0   << 3 << u"000"_s;
    QTest::newRow("9 in 1")               << 9   << 1 << u"9"_s;
    QTest::newRow("123 in 3")             << 123 << 3 << u"123"_s;
    QTest::newRow("45 in 4: blanks")      << 45  << 4 << u"  45"_s;
    QTest::newRow("12 in 3: blank")       << 12  << 3 << u" 12"_s;
    QTest::newRow("12 in 2")              << 12  << 2 << u"12"_s;
    QTest::newRow("10 in 3: blank")       << 10  << 3 << u" 10"_s;
    QTest::newRow("123 in 2: asterisks")  << 123 << 2 << u"**"_s;
    QTest::newRow("10 in 1: asterisk")    << 10  << 1 << u"*"_s;
    QTest::newRow("-5 in 3: sign kept")   << -5  << 3 << u"0-5"_s;
    // clang-format on
}

void TestRoutines::zeroFilled()
{
    QFETCH(int, number);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(STRZERO(number, width), expected);
}

QTEST_GUILESS_MAIN(TestRoutines)
#include "tst_routines.moc"
