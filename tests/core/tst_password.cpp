/*
 * Checks password hashing, verification of typed text against a stored hash, and the function that
 * returns a complaint about a password or an empty string. Qt Test calls each slot ending in _data
 * first, then its partner once per row. Expected hashes are not written out, because two hashes of
 * one password differ; the tests make a hash and pass it to verifyPassword.
 */
#include "core/password.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kalvestra;

class TestPassword : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rightPasswordVerifies_data();
    void rightPasswordVerifies();
    void wrongPasswordRefused_data();
    void wrongPasswordRefused();
    void hashHidesPassword();
    void hashesOfOnePasswordDiffer();
    void damagedHashRefused_data();
    void damagedHashRefused();
    void problem_data();
    void problem();
};

void TestPassword::rightPasswordVerifies_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");

    // clang-format off
    QTest::newRow("same text")                 << u"Kapitanat8"_s       << u"Kapitanat8"_s;
    QTest::newRow("trailing blanks of a field") << u"Kapitanat8"_s      << u"Kapitanat8          "_s;
    // Blanks are dropped on the hashing side too, so text stored with blanks inside still matches
    // text typed without them.
    QTest::newRow("blanks anywhere")           << u" Kapi tanat 8 "_s   << u"Kapitanat8"_s;
    QTest::newRow("Polish letters")            << u"zażółćgęślą"_s      << u"zażółćgęślą"_s;
    // clang-format on
}

void TestPassword::rightPasswordVerifies()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QVERIFY(verifyPassword(typed, hashPassword(stored)));
}

void TestPassword::wrongPasswordRefused_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");

    // clang-format off
    QTest::newRow("other password")         << u"Kapitanat8"_s  << u"Kapitanat9"_s;
    QTest::newRow("letter case counts")     << u"Kapitanat8"_s  << u"kapitanat8"_s;
    QTest::newRow("prefix only")            << u"Kapitanat8"_s  << u"Kapitanat"_s;
    // Polish letters are not folded to plain ones: ó and o stay different.
    QTest::newRow("Polish letter vs plain") << u"żółw1234"_s    << u"zolw1234"_s;
    QTest::newRow("empty typed")            << u"Kapitanat8"_s  << QString();
    // clang-format on
}

void TestPassword::wrongPasswordRefused()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QVERIFY(!verifyPassword(typed, hashPassword(stored)));
}

void TestPassword::hashHidesPassword()
{
    const QString hash = hashPassword(u"Kapitanat8"_s);
    QVERIFY(hash.startsWith(u"$argon2id$"_s));
    QVERIFY(!hash.contains(u"Kapitanat"_s, Qt::CaseInsensitive));
    QVERIFY(hash.size() <= kMaxPasswordHashLength);
    // Only visible ASCII, 0x21 to 0x7E, may occur, so a blank, a line end or a Polish letter in
    // the hash fails.
    for (const QChar ch : hash)
        QVERIFY(ch.unicode() > 0x20 && ch.unicode() < 0x7F);
}

void TestPassword::hashesOfOnePasswordDiffer()
{
    const QString first = hashPassword(u"Kapitanat8"_s);
    const QString second = hashPassword(u"Kapitanat8"_s);
    // Each hash has its own salt, so a stored hash can't be checked by hashing again and comparing
    // texts.
    QVERIFY(first != second);
    QVERIFY(verifyPassword(u"Kapitanat8"_s, first));
    QVERIFY(verifyPassword(u"Kapitanat8"_s, second));
}

void TestPassword::damagedHashRefused_data()
{
    QTest::addColumn<QString>("stored");

    const QString good = hashPassword(u"Kapitanat8"_s);
    QString flipped = good;
    // The swap always gives a different character: A becomes B, anything else becomes A. It is the
    // last but one because the final character of unpadded base64 can hold bits that don't belong
    // to the data.
    flipped[flipped.size() - 2] = flipped[flipped.size() - 2] == u'A' ? u'B' : u'A';

    QTest::newRow("empty") << QString();
    QTest::newRow("the password itself") << u"Kapitanat8"_s;
    QTest::newRow("one character changed") << flipped;
    QTest::newRow("cut short") << good.first(good.size() - 1);
    QTest::newRow("too long") << good + QString(kMaxPasswordHashLength, u'A');
}

void TestPassword::damagedHashRefused()
{
    QFETCH(QString, stored);
    // The typed password is the right one, so only the state of the stored text can cause the
    // refusal.
    QVERIFY(!verifyPassword(u"Kapitanat8"_s, stored));
}

void TestPassword::problem_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");

    const QString tooLong = u"Hasło może mieć najwyżej 20 znaków."_s;
    const QString control = u"Hasło nie może zawierać znaków sterujących."_s;
    // clang-format off
    QTest::newRow("ordinary")                 << u"Kapitanat8"_s                 << QString();
    QTest::newRow("20 characters")            << u"abcdefghijklmnopqrst"_s       << QString();
    // 25 characters in all, but the 5 blanks don't count towards the limit of 20.
    QTest::newRow("20 characters and blanks") << u" abcde fghij klmno pqrst "_s  << QString();
    QTest::newRow("20 Polish letters")        << u"ąćęłńóśźżĄĆĘŁŃÓŚŹŻąć"_s       << QString();
    QTest::newRow("21 characters")            << u"abcdefghijklmnopqrstu"_s      << tooLong;
    QTest::newRow("tab")                      << u"abc\tdefgh"_s                 << control;
    QTest::newRow("carriage return")          << u"abcdefgh\r"_s                 << control;
    QTest::newRow("NUL")                      << u"abcd"_s + QChar(0) + u"efgh"_s << control;
    // Both rules are broken here, and the control character decides the message, so that check
    // must win over the length.
    QTest::newRow("long and a control")       << u"abcdefghijklmnopqrstu\x1b"_s  << control;
    // clang-format on
}

void TestPassword::problem()
{
    QFETCH(QString, password);
    QFETCH(QString, expected);
    QCOMPARE(passwordProblem(password), expected);
}

QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"
