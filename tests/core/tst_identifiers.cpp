/*
 * Pins down how REGON and NIP numbers are checked, how the NIP check digit and dashed form are
 * built, and how NIS numbers are generated. Each test has a _data slot that fills a table; Qt Test
 * runs it first and then calls the test once per row, where QFETCH must use the column names and
 * types declared there. Both checkers return the text followed by T or N, so the expected strings
 * also fix what padding or filling the text receives. The last test joins two functions by passing
 * generated NIS numbers to the NIP check.
 */
#include "core/identifiers.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kalvestra;

class TestIdentifiers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void regon_data();
    void regon();
    void nip_data();
    void nip();
    void nipCheckDigit_data();
    void nipCheckDigit();
    void nipForm_data();
    void nipForm();
    void nis_data();
    void nis();
    void nisPassesNipCheckAllDay_data();
    void nisPassesNipCheckAllDay();
};

void TestIdentifiers::regon_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("valid 9 digits and five blanks")       << u"123456785     "_s << u"12345678500000T"_s;
    // Nine zeros give a weighted sum of 0, so the check digit 0 would fit; the expected N requires
    // a refusal apart from the arithmetic.
    QTest::newRow("nine zeros and five blanks")           << u"000000000     "_s << u"00000000000000N"_s;
    QTest::newRow("9 digits, wrong check digit")          << u"123456784     "_s << u"12345678400000N"_s;
    // The weights 8, 9, 2, 3, 4, 5, 6, 7 give 230, and 230 mod 11 is 10, which has no single digit
    // and is written as 0.
    QTest::newRow("9 digits, remainder 10 matches 0")     << u"192837460     "_s << u"19283746000000T"_s;
    QTest::newRow("9 digits, remainder 10 refuses 1")     << u"192837461     "_s << u"19283746100000N"_s;
    // As a 14-digit number this would fail: its sum is 78, remainder 1, while the last digit is 0.
    // It passes because a tail of 00000 means a nine-digit number, whose sum 75 leaves the
    // required 9.
    QTest::newRow("9 digits stored with 00000")           << u"63000000900000"_s << u"63000000900000T"_s;
    // The 14-digit sum is 267, remainder 3, as the last digit says. The first nine digits would
    // fail on their own (remainder 10 asks for 0, not 5), so their check must not be applied here.
    QTest::newRow("valid 14 digits")                      << u"19283746501233"_s << u"19283746501233T"_s;
    QTest::newRow("14 digits, wrong check digit")         << u"19283746501234"_s << u"19283746501234N"_s;
    QTest::newRow("14 digits, remainder 10 matches 0")    << u"12345678500010"_s << u"12345678500010T"_s;
    // The thirteenth digit gives 1 * 8 = 8, so the last digit fits; the number is still refused
    // for its nine leading zeros.
    QTest::newRow("14-digit check of nine zeros")         << u"00000000000018"_s << u"00000000000018N"_s;
    QTest::newRow("blanks inside 10 to 14 become 0")      << u"1928374650 231"_s << u"19283746500231T"_s;
    QTest::newRow("letter in 10 to 14")                   << u"1928374650123X"_s << u"1928374650123XN"_s;
    // The trailing blanks stay blanks here, whereas a wrong check digit after nine real digits
    // still gets them turned into 00000.
    QTest::newRow("letter in 1 to 9: text unchanged")     << u"12345678A     "_s << u"12345678A     N"_s;
    QTest::newRow("blank in 1 to 9: text unchanged")      << u" 23456785     "_s << u" 23456785     N"_s;
    QTest::newRow("short text taken as the full field")   << u"123456785"_s      << u"12345678500000T"_s;
    QTest::newRow("empty field")                          << QString()           << u"              N"_s;
    // clang-format on
}

void TestIdentifiers::regon()
{
    QFETCH(QString, id);
    QFETCH(QString, expected);
    QCOMPARE(spr_regonu(id), expected);
}

void TestIdentifiers::nip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("ones with dashes")                   << u"111-111-11-11"_s   << u"111-111-11-11T"_s;
    QTest::newRow("ones, wrong check digit")            << u"111-111-11-12"_s   << u"111-111-11-12N"_s;
    QTest::newRow("nine digits only")                   << u"123456789"_s       << u"123456789N"_s;
    QTest::newRow("remainder 10, tenth digit 0")        << u"1234567890"_s      << u"1234567890T"_s;
    QTest::newRow("remainder 10, tenth digit 1")        << u"1234567891"_s      << u"1234567891N"_s;
    QTest::newRow("remainder 10 with dashes")           << u"777-000-10-00"_s   << u"777-000-10-00T"_s;
    QTest::newRow("valid without dashes")               << u"5260001246"_s      << u"5260001246T"_s;
    QTest::newRow("dashes anywhere")                    << u"5-2-6-0-0-0-1-2-4-6"_s << u"5-2-6-0-0-0-1-2-4-6T"_s;
    // The computed check digit is 0 and matches, so this row fails if the explicit refusal of
    // zeros is dropped.
    QTest::newRow("all zeros")                          << u"000-000-00-00"_s   << u"000-000-00-00N"_s;
    QTest::newRow("characters after the tenth ignored") << u"5260001246XYZ"_s   << u"5260001246XYZT"_s;
    // The sixth character is the letter O. Counted as 0 it would leave the check digit 6 correct,
    // so spr_nip has to refuse non-digits itself and not lean on spru_nip.
    QTest::newRow("letter among the ten")               << u"52600O1246"_s      << u"52600O1246N"_s;
    QTest::newRow("blanks are not removed")             << u"526 000 12 46"_s   << u"526 000 12 46N"_s;
    QTest::newRow("leading blank")                      << u" 5260001246"_s     << u" 5260001246N"_s;
    QTest::newRow("empty")                              << QString()            << u"N"_s;
    // clang-format on
}

void TestIdentifiers::nip()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(spr_nip(text), expected);
}

void TestIdentifiers::nipCheckDigit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    // clang-format off
    QTest::newRow("nine zeros")               << u"000000000"_s << 0;
    QTest::newRow("nine ones")                << u"111111111"_s << 1;
    QTest::newRow("remainder 10 gives 0")     << u"123456789"_s << 0;
    QTest::newRow("real number")              << u"526000124"_s << 6;
    // The second position has weight 5, so the sum falls from 45 to 40, and 40 mod 11 is 7.
    QTest::newRow("non-digit counts as 0")    << u"1a1111111"_s << 7;
    QTest::newRow("tenth character not used") << u"1111111119"_s << 1;
    // clang-format on
}

void TestIdentifiers::nipCheckDigit()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(spru_nip(text), expected);
}

void TestIdentifiers::nipForm_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("ten digits")        << u"5260001246"_s << u"526-000-12-46"_s;
    // The missing five characters are filled with blanks before the dashes go in, so the form
    // keeps its 13 characters.
    QTest::newRow("short field")       << u"52600"_s      << u"526-00 -  -  "_s;
    // clang-format on
}

void TestIdentifiers::nipForm()
{
    QFETCH(QString, digits);
    QFETCH(QString, expected);
    QCOMPARE(formatNip(digits), expected);
}

// The seconds and the name checksum are joined, cut or filled with 0 on the right to nine digits,
// and closed with the NIP check digit. For 45296 and 34213 that is 452963421; its weighted sum 150
// leaves 7, giving 452-963-42-17.
void TestIdentifiers::nis_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<int>("firstNameWidth");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<int>("surnameWidth");
    QTest::addColumn<QString>("expected");

    // Checksums of the padded names in code page 1250: JAN/KOWALSKI 20+35 = 34213,
    // 15+24 = 24890; ŁUKASZ/GRZEGÓŁKA 20+35 = 16884; ANNA/NOWAK 15+24 = 36547, 4+5 = 40963.
    // clang-format off
    QTest::newRow("12:34:56, agent fields")           << 45296 << u"JAN"_s    << 20 << u"KOWALSKI"_s  << 35 << u"452-963-42-17"_s;
    QTest::newRow("names already padded")             << 45296 << u"JAN                 "_s << 20
                                                      << u"KOWALSKI                           "_s << 35 << u"452-963-42-17"_s;
    // The widths matter even for equal names: padding to 15 and 24 changes the checksum to 24890,
    // and so the digits after the seconds.
    QTest::newRow("same names, user fields")          << 45296 << u"JAN"_s    << 15 << u"KOWALSKI"_s  << 24 << u"452-962-48-97"_s;
    QTest::newRow("Polish letters, filled with 0")    << 5     << u"ŁUKASZ"_s << 20 << u"GRZEGÓŁKA"_s << 35 << u"516-884-00-01"_s;
    QTest::newRow("last second of the day")           << 86399 << u"ANNA"_s   << 15 << u"NOWAK"_s     << 24 << u"863-993-65-42"_s;
    // The second 0 takes one digit and is not padded to five, so 0 and 36547 make 036547, then
    // three zeros and the check digit 8.
    QTest::newRow("midnight")                         << 0     << u"ANNA"_s   << 15 << u"NOWAK"_s     << 24 << u"036-547-00-08"_s;
    QTest::newRow("names longer than the fields cut") << 0     << u"ANNAMARIAJOANNAX"_s << 4 << u"NOWAKOWSKA"_s << 5 << u"040-963-00-02"_s;
    // clang-format on
}

void TestIdentifiers::nis()
{
    QFETCH(int, seconds);
    QFETCH(QString, firstName);
    QFETCH(int, firstNameWidth);
    QFETCH(QString, surname);
    QFETCH(int, surnameWidth);
    QFETCH(QString, expected);
    QCOMPARE(generateNis(seconds, firstName, firstNameWidth, surname, surnameWidth), expected);
}

void TestIdentifiers::nisPassesNipCheckAllDay_data()
{
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("surname");

    QTest::newRow("plain names") << u"JAN"_s << u"KOWALSKI"_s;
    QTest::newRow("Polish letters") << u"ŻANETA"_s << u"WÓJCIK-ŚLĄSKA"_s;
    QTest::newRow("empty fields") << QString() << QString();
}

void TestIdentifiers::nisPassesNipCheckAllDay()
{
    QFETCH(QString, firstName);
    QFETCH(QString, surname);
    // Covers all 86400 seconds, since the number of digits in the seconds shifts the checksum and
    // changes every weight applied to it.
    for (int seconds = 0; seconds < 24 * 60 * 60; ++seconds) {
        const QString nis = generateNis(seconds, firstName, 20, surname, 35);
        const QString checked = spr_nip(nis);
        // QFAIL leaves the test at the first bad second, so one row reports at most one failure.
        if (!checked.endsWith(u'T'))
            QFAIL(qPrintable(u"NIS %1 of second %2 fails the NIP check"_s.arg(nis).arg(seconds)));
    }
}

QTEST_GUILESS_MAIN(TestIdentifiers)
#include "tst_identifiers.moc"
