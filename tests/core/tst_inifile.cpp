/*
 * Exercises the user's INI file on real files: save_pele writes the six values of a Context into
 * the [Pele] section, RESTORE_PEL reads them back, and iniFileName makes a file name from a user
 * id. Most tests set up an Installation, a temporary folder with a Context pointing into it, put
 * bytes or values in place, call one function and compare the whole file or the six values with
 * what is expected. Refused saves are expected as an IniFileError with its exact message, and
 * where a file was there before, its bytes must be unchanged afterwards.
 */
#include "core/context.h"
#include "core/inifile.h"
#include "support/umask.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace kalvestra;

namespace {

#ifdef Q_OS_WIN
// A file that save_pele creates from nothing gets the platform's line break; a file that is
// already there keeps its own, which the CRLF and LF rows of saveKeepsOtherLines check.
const QByteArray nativeBreak = "\r\n"_ba;
#else
const QByteArray nativeBreak = "\n"_ba;
#endif

// The six values in the order of the file's keys.
QStringList peleValues(const Context &context)
{
    // The order here has to match setPeleValues, oldValues, newValues and the lines of newLines,
    // because the lists are compared by position.
    return {context.pelport,     context.pelrok,       context.pelmies,
            context.pelport_naz, context.pelkapitanat, context.peldo_wyboru};
}

// The list must hold six entries in the order of peleValues; QStringList::at does not accept an
// index past the end.
void setPeleValues(Context &context, const QStringList &values)
{
    context.pelport = values.at(0);
    context.pelrok = values.at(1);
    context.pelmies = values.at(2);
    context.pelport_naz = values.at(3);
    context.pelkapitanat = values.at(4);
    context.peldo_wyboru = values.at(5);
}

// The two lists differ at every position, so a comparison shows for each value whether it came
// from the file (new) or was left as it stood in the context (old).
const QStringList oldValues = {u"PLGDY"_s, u"2023"_s, u"11"_s, u"Gdynia"_s, u"Urząd Morski w Gdyni"_s, u"1"_s};
const QStringList newValues
    = {u"PLSWI"_s, u"2024"_s, u"03"_s, u"Świnoujście"_s, u"Urząd Morski w Szczecinie"_s, u"2"_s};

// newValues as save_pele writes them, with the given line break.
QByteArray newLines(const QByteArray &lineBreak)
{
    // These are UTF-8 bytes, so the expected files also fix the encoding that save_pele writes.
    // The last line ends in a break as well, which lets rows append further lines directly.
    return "pelport=PLSWI"_ba + lineBreak + "pelrok=2024" + lineBreak + "pelmies=03" + lineBreak
        + "pelport_naz=Świnoujście" + lineBreak + "pelkapitanat=Urząd Morski w Szczecinie" + lineBreak
        + "peldo_wyboru=2" + lineBreak;
}

// The values a file would give: the first `taken` of newValues, the rest of oldValues.
QStringList partly(int taken)
{
    // RESTORE_PEL takes the keys in their fixed order and stops at the first bad one, so an
    // outcome is described by a single count. partly(2) gives PLSWI and 2024 from newValues, then
    // 11, Gdynia and the rest from oldValues; partly(0) is oldValues unchanged.
    return newValues.first(taken) + oldValues.sliced(taken);
}

QByteArray garbage(qsizetype size)
{
    // The fixed seed yields the same bytes at every run, so a failure on them can be repeated.
    QRandomGenerator random(1250);
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// A program folder of its own for one test: the temporary folder serves as the context's kat_glow
// and is deleted with the object. No INI file exists in it until write() or save_pele makes one,
// so a fresh Installation also stands for a first start.
class Installation
{
public:
    Installation()
        : m_context(m_dir.path())
    {
        m_context.inifile = u"kalvestra_adm.ini"_s;
    }

    Context &context() { return m_context; }
    QString path() const { return m_context.iniFilePath(); }

    // Returns void because QVERIFY and QCOMPARE leave the function with a plain return. After a
    // failure here the calling test still goes on, though it is already recorded as failed. The
    // file is closed by its destructor, so the bytes are in place when the function returns.
    void write(const QByteArray &bytes) const
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // A file that cannot be opened reads as an empty array, so a comparison with non-empty bytes
    // also proves that the file exists.
    QByteArray read() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    // Must stay declared before m_context: members are initialised in the order of declaration,
    // and the context is built from this folder's path.
    QTemporaryDir m_dir;
    Context m_context;
};

} // namespace

// QTest finds the tests through the private slots; a slot whose name ends in _data fills the table
// for the slot of the same name without it, which then runs once per row. A new test therefore has
// to be declared here, and its pair of names must match.
class TestIniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saveWritesSection();
    void saveKeepsOtherLines_data();
    void saveKeepsOtherLines();
    void saveKeepsValueOnOneLine();
    void roundTrip();
    void sharedWithQSettings();
    void restore_data();
    void restore();
    void restoreWithoutFile_data();
    void restoreWithoutFile();
    void saveRefusesOversizedFile();
    void saveRefusesToGrowFileOversized();
    void saveIntoMissingFolder();
    void saveWithoutFile();
    void fileName_data();
    void fileName();
    void saveRefusesALinkInTheFilesPlace_data();
    void saveRefusesALinkInTheFilesPlace();
    void savedFileIsPrivate_data();
    void savedFileIsPrivate();
};

void TestIniFile::saveWritesSection()
{
    // There is no file yet, so the header stands on the first line, without the blank line that is
    // put before it when the section is appended to other content.
    Installation inst;
    setPeleValues(inst.context(), newValues);
    QVERIFY(save_pele(inst.context()));
    QCOMPARE(inst.read(), "[Pele]"_ba + nativeBreak + newLines(nativeBreak));
}

// Each row gives the file before a save and the exact bytes after it. The rule behind them is that
// the six lines go directly below the first matching header, old lines of the same keys disappear,
// and everything else stays byte for byte where it was. In the first row pelrok=1999 and
// pelport=PLGDY go, while the comment and obcy=1 remain below the new lines.
void TestIniFile::saveKeepsOtherLines_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    const QByteArray lf = newLines("\n"_ba);
    // clang-format off
    QTest::newRow("section replaced in place")
        << "[WindowPositions]\nNawigacja=\"10,20\"\n\n[Pele]\npelrok=1999\n; komentarz\npelport=PLGDY\nobcy=1\n\n[Inne]\nk=v\n"_ba
        << "[WindowPositions]\nNawigacja=\"10,20\"\n\n[Pele]\n"_ba + lf + "; komentarz\nobcy=1\n\n[Inne]\nk=v\n";
    // The break is taken from the file's content, so this row expects CRLF on every platform. A
    // missing section is appended after one blank line.
    QTest::newRow("section appended, CRLF followed")
        << "[WindowPositions]\r\nNawigacja=0\r\n"_ba
        << "[WindowPositions]\r\nNawigacja=0\r\n\r\n[Pele]\r\n"_ba + newLines("\r\n"_ba);
    // The unfinished last line must be given its break first, or the blank line and the header
    // would run into it.
    QTest::newRow("last line without a break")
        << "[WindowPositions]\nNawigacja=0"_ba
        << "[WindowPositions]\nNawigacja=0\n\n[Pele]\n"_ba + lf;
    QTest::newRow("after a blank line no other")
        << "[WindowPositions]\nNawigacja=0\n\n"_ba
        << "[WindowPositions]\nNawigacja=0\n\n[Pele]\n"_ba + lf;
    // Headers match without regard to case or to blanks inside the brackets. The first match
    // receives the six lines; the second section keeps its header and x=1 but loses PELMIES=07, so
    // no stale copy of a key is left further down.
    QTest::newRow("header in capitals, second section")
        << "[ PELE ]\npelport=PLUST\n[Pele]\nPELMIES=07\nx=1\n"_ba
        << "[ PELE ]\n"_ba + lf + "[Pele]\nx=1\n";
    QTest::newRow("header without a break at the end")
        << "[Inne]\nk=v\n[Pele]"_ba
        << "[Inne]\nk=v\n[Pele]\n"_ba + lf;
    // The _ba literal carries its length, so the zero byte does not cut the text short. Bytes that
    // are no valid text have to survive, which rules out decoding and encoding the whole file
    // again.
    QTest::newRow("binary bytes of another section")
        << "[Dane]\nk=\x00\xff\xfe\x81zz\n\x01\x02\n"_ba
        << "[Dane]\nk=\x00\xff\xfe\x81zz\n\x01\x02\n\n[Pele]\n"_ba + lf;
    // The literal is split after \xbf because the e that follows is a hexadecimal digit and would
    // be read as part of the escape.
    QTest::newRow("code page 1250 line of another section")
        << "[WindowPositions]\n; po\xb3o\xbf" "enie paska\nNawigacja=2\n"_ba
        << "[WindowPositions]\n; po\xb3o\xbf" "enie paska\nNawigacja=2\n\n[Pele]\n"_ba + lf;
    // The mark has to stay in front, and the header right behind it must still be recognised;
    // otherwise a second [Pele] would be appended.
    QTest::newRow("byte-order mark")
        << "\xEF\xBB\xBF[Pele]\r\npelport=PLGDY\r\n"_ba
        << "\xEF\xBB\xBF[Pele]\r\n"_ba + newLines("\r\n"_ba);
    // clang-format on
}

void TestIniFile::saveKeepsOtherLines()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    Installation inst;
    inst.write(before);
    setPeleValues(inst.context(), newValues);
    QVERIFY(save_pele(inst.context()));
    QCOMPARE(inst.read(), after);
}

void TestIniFile::saveKeepsValueOnOneLine()
{
    Installation inst;
    setPeleValues(inst.context(), newValues);
    // A line break inside a value would end its line and let the rest pass for a header and a key
    // of its own. CR and LF each become one blank, hence the two blanks on either side of [Pele]
    // in the expected line.
    inst.context().pelport_naz = u"Gdańsk\r\n[Pele]\r\npelport=ZLY"_s;
    QVERIFY(save_pele(inst.context()));
    QCOMPARE(inst.read(),
             "[Pele]"_ba + nativeBreak
                 + newLines(nativeBreak).replace("pelport_naz=Świnoujście", "pelport_naz=Gdańsk  [Pele]  pelport=ZLY"));

    // A second context on the same folder holds none of the values saved, so what it shows after
    // RESTORE_PEL came from the file. Its constructor is given the folder alone, which is why
    // inifile is set separately.
    Context restored(inst.context().kat_glow);
    restored.inifile = inst.context().inifile;
    QVERIFY(RESTORE_PEL(restored));
    QCOMPARE(restored.pelport, u"PLSWI"_s);
    QCOMPARE(restored.pelport_naz, u"Gdańsk  [Pele]  pelport=ZLY"_s);
}

void TestIniFile::roundTrip()
{
    Installation inst;
    setPeleValues(inst.context(), newValues);
    inst.context().pelkapitanat = u"Zażółć GĘŚLĄ jaźń"_s;
    QVERIFY(save_pele(inst.context()));

    Context restored(inst.context().kat_glow);
    restored.inifile = inst.context().inifile;
    // Filled with other values first, so that a field RESTORE_PEL failed to set would show up as
    // an old one.
    setPeleValues(restored, oldValues);
    QVERIFY(RESTORE_PEL(restored));
    QCOMPARE(peleValues(restored), peleValues(inst.context()));
}

// The toolbar's position lives in the same file; a QSettings writer of that section must not
// cost the context its values, nor the context's writer the toolbar's position.
void TestIniFile::sharedWithQSettings()
{
    Installation inst;
    setPeleValues(inst.context(), newValues);
    QVERIFY(save_pele(inst.context()));
    {
        // The inner block matters: QSettings writes its pending changes when it is destroyed, so
        // the file is complete on disk before RESTORE_PEL reads it. RESTORE_PEL then faces a file
        // laid out by QSettings, not by save_pele.
        QSettings settings(inst.path(), QSettings::IniFormat);
        settings.setValue(u"WindowPositions/Nawigacja"_s, u"10,20"_s);
    }
    Context restored(inst.context().kat_glow);
    restored.inifile = inst.context().inifile;
    QVERIFY(RESTORE_PEL(restored));
    QCOMPARE(peleValues(restored), newValues);

    // of another length: QSettings takes a file of unchanged size and time for the one it has read
    inst.context().pelport_naz = u"Świnoujście Port"_s;
    QVERIFY(save_pele(inst.context()));
    QSettings settings(inst.path(), QSettings::IniFormat);
    // QSettings puts quotes round a text with a comma. Had save_pele dropped them, the value would
    // come back as a list of two entries and toString would not give 10,20.
    QCOMPARE(settings.value(u"WindowPositions/Nawigacja"_s).toString(), u"10,20"_s);
    QCOMPARE(settings.value(u"Pele/pelport_naz"_s).toString(), u"Świnoujście Port"_s);
    QCOMPARE(settings.value(u"Pele/pelrok"_s).toString(), u"2024"_s);
}

// Every row starts from oldValues in the context. The expected list shows how far reading came:
// keys are taken in their fixed order up to the first missing or invalid one, those before it stay
// taken, and those after it are left alone even when their lines are good. "complete" is the
// return value, true when all six were taken.
void TestIniFile::restore_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QStringList>("expected");

    const QByteArray all = "[Pele]\n"_ba + newLines("\n"_ba);
    // Works on a copy, since QByteArray::replace changes its object and substitutes every
    // occurrence. The text to replace must occur in the complete file exactly as written, or the
    // row would test the unchanged file.
    const auto with = [&all](const QByteArray &line, const QByteArray &replacement) {
        return QByteArray(all).replace(line, replacement);
    };
    // clang-format off
    QTest::newRow("as saved")               << all << true << newValues;
    QTest::newRow("CRLF and byte-order mark") << "\xEF\xBB\xBF[Pele]\r\n"_ba + newLines("\r\n"_ba) << true << newValues;
    // The order of the lines, the case of the names, blanks round the equals sign and enclosing
    // quotes make no difference to the result.
    QTest::newRow("any order, case, blanks and quotes")
        << "[pele]\n PELMIES = 03\npeldo_wyboru=2\npelrok=2024\npelport=\"PLSWI\"\npelport_naz=  Świnoujście \n"
           "pelkapitanat = \"Urząd Morski w Szczecinie\"\n"_ba << true << newValues;
    // The encoding is decided line by line: this line is not valid UTF-8 and is read as code page
    // 1250, while pelkapitanat in the same file is still read as UTF-8.
    QTest::newRow("code page 1250 line")    << with("Świnoujście", "\x8cwinouj\x9c" "cie") << true << newValues;
    QTest::newRow("first of two lines")     << with("pelrok=2024\n", "pelrok=2024\npelrok=1999\n") << true << newValues;
    // Text after the first character is dropped instead of making the value invalid: 2abc gives 2.
    QTest::newRow("first character only")   << with("peldo_wyboru=2", "peldo_wyboru=2abc") << true << newValues;
    QTest::newRow("junk before the section")
        << "\x00\xff\xfe[junk\nx=y\n"_ba + all << true << newValues;
    // The values after pelmies are present and valid, yet they stay old, because reading stops at
    // the gap: pelport and pelrok are taken, hence partly(2).
    QTest::newRow("no pelmies")             << with("pelmies=03\n", "") << false << partly(2);
    QTest::newRow("empty pelrok")           << with("pelrok=2024", "pelrok=") << false << partly(1);
    QTest::newRow("blank pelrok")           << with("pelrok=2024", "pelrok=   ") << false << partly(1);
    QTest::newRow("no peldo_wyboru")        << with("peldo_wyboru=2\n", "") << false << partly(5);
    // A month needs two digits from 01 to 12, so 13, 00 and 3 are refused alike. The year and the
    // port before it stay taken.
    QTest::newRow("month 13")               << with("pelmies=03", "pelmies=13") << false << partly(2);
    QTest::newRow("month 00")               << with("pelmies=03", "pelmies=00") << false << partly(2);
    QTest::newRow("month of one digit")     << with("pelmies=03", "pelmies=3") << false << partly(2);
    QTest::newRow("year of two digits")     << with("pelrok=2024", "pelrok=24") << false << partly(1);
    QTest::newRow("year with a letter")     << with("pelrok=2024", "pelrok=2O24") << false << partly(1);
    // These characters count as digits in Unicode, so a test with QChar::isDigit would let them
    // through; the year must consist of the digits 0 to 9.
    QTest::newRow("year in other digits")   << with("pelrok=2024", "pelrok=٢٠٢٤") << false << partly(1);
    // pelport is the first key, so an overlong one leaves the context entirely as it was. The
    // names further down fail at the fourth key and leave three values taken.
    QTest::newRow("port of 9 characters")   << with("pelport=PLSWI", "pelport=PLSWINOUJ") << false << partly(0);
    QTest::newRow("name of 41 characters")  << with("Świnoujście", QByteArray(41, 'x')) << false << partly(3);
    QTest::newRow("name of 10 000 characters") << with("Świnoujście", QByteArray(10000, 'x')) << false << partly(3);
    QTest::newRow("control character")      << with("Świnoujście", "\xc5\x9awinou\x01j") << false << partly(3);
    QTest::newRow("keys of another section") << with("[Pele]", "[Inne]") << false << partly(0);
    QTest::newRow("damaged header")         << with("[Pele]", "[Pele") << false << partly(0);
    QTest::newRow("empty file")             << QByteArray() << false << partly(0);
    QTest::newRow("binary garbage")         << garbage(4096) << false << partly(0);
    // The section itself is complete and comes first, yet nothing is taken: the file is judged as
    // a whole before its values are used.
    QTest::newRow("section, then a line of 70 000 bytes")
        << all + "[Inne]\nk=" + QByteArray(70000, 'x') + "\n" << false << partly(0);
    // clang-format on
}

void TestIniFile::restore()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, complete);
    QFETCH(QStringList, expected);

    Installation inst;
    inst.write(file);
    setPeleValues(inst.context(), oldValues);
    QCOMPARE(RESTORE_PEL(inst.context()), complete);
    QCOMPARE(peleValues(inst.context()), expected);
}

void TestIniFile::restoreWithoutFile_data()
{
    QTest::addColumn<QString>("inifile");
    QTest::addColumn<bool>("folder");

    // clang-format off
    QTest::newRow("missing file")     << u"kalvestra_adm.ini"_s << false;
    // A path that exists but cannot be read as a file is to be treated like a missing file: false
    // is returned, nothing is thrown and the context keeps its values.
    QTest::newRow("folder, not file") << u"kalvestra_adm.ini"_s << true;
    QTest::newRow("no file named")    << QString()              << false;
    // clang-format on
}

void TestIniFile::restoreWithoutFile()
{
    QFETCH(QString, inifile);
    QFETCH(bool, folder);

    Installation inst;
    inst.context().inifile = inifile;
    if (folder)
        QVERIFY(QDir(inst.context().kat_glow).mkdir(inifile));
    setPeleValues(inst.context(), oldValues);
    QVERIFY(!RESTORE_PEL(inst.context()));
    QCOMPARE(peleValues(inst.context()), oldValues);
}

void TestIniFile::saveRefusesOversizedFile()
{
    Installation inst;
    // The filler alone reaches kMaxIniFileSize, so the total is above the limit whatever its
    // value. The message expected is the one for an unreadable or damaged file, not the one for a
    // file that would grow too large.
    const QByteArray big = "[WindowPositions]\nNawigacja=0\n"_ba + QByteArray(kMaxIniFileSize, ';') + "\n";
    inst.write(big);
    setPeleValues(inst.context(), newValues);
    try {
        save_pele(inst.context());
        // QFAIL returns from the test instead of throwing, so the handler below does not catch it.
        QFAIL("an oversized file was rewritten");
    } catch (const IniFileError &error) {
        QCOMPARE(error.message(),
                 u"Nie można odczytać pliku ustawień %1 albo jest on uszkodzony. "
                 u"Ustawienia nie zostały zapisane."_s.arg(inst.path()));
    }
    QCOMPARE(inst.read(), big);
}

void TestIniFile::saveRefusesToGrowFileOversized()
{
    Installation inst;
    // Exactly at the limit with the old values; the new ones are longer.
    QByteArray full = "[Pele]\npelport=PLGDY\npelrok=2023\npelmies=11\npelport_naz=Gdynia\n"
                      "pelkapitanat=Urząd Morski w Gdyni\npeldo_wyboru=1\n; "_ba;
    // One byte is left for the final break, which brings the total to exactly kMaxIniFileSize. The
    // new port name takes 13 bytes in UTF-8 against 6, and Szczecinie 10 against 5, so the
    // rewritten file would be 12 bytes over the limit.
    full += QByteArray(kMaxIniFileSize - full.size() - 1, 'x') + "\n";
    QCOMPARE(full.size(), kMaxIniFileSize);
    inst.write(full);
    setPeleValues(inst.context(), newValues);
    try {
        save_pele(inst.context());
        QFAIL("the file was grown past the limit");
    } catch (const IniFileError &error) {
        QCOMPARE(error.message(),
                 u"Plik ustawień %1 jest za duży, aby zapisać w nim ustawienia. "
                 u"Ustawienia nie zostały zapisane."_s.arg(inst.path()));
    }
    QCOMPARE(inst.read(), full);
    // A file of exactly the permitted size still has to be readable. The context held the new
    // values until here, so the old ones can come only from the untouched file.
    QVERIFY(RESTORE_PEL(inst.context()));
    QCOMPARE(peleValues(inst.context()), oldValues);
}

void TestIniFile::saveIntoMissingFolder()
{
    QTemporaryDir dir;
    Context context(dir.filePath(u"PROG"_s));
    context.inifile = u"kalvestra_adm.ini"_s;
    setPeleValues(context, newValues);
    try {
        save_pele(context);
        QFAIL("a file was written into a missing folder");
    } catch (const IniFileError &error) {
        QCOMPARE(error.message(), u"Nie można zapisać pliku ustawień %1."_s.arg(context.iniFilePath()));
    }
    // The failed save may neither create the PROG folder nor leave a temporary file beside it.
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestIniFile::saveWithoutFile()
{
    Installation inst;
    // Without a file name there is nowhere to save: the result is false, not an exception, and the
    // folder stays empty.
    inst.context().inifile.clear();
    QVERIFY(!save_pele(inst.context()));
    QVERIFY(QDir(inst.context().kat_glow).isEmpty());
}

// The id is trimmed, its case is kept, and what is not allowed in a file name is percent-encoded
// from its UTF-8 bytes: ł is C5 82 and so becomes %C5%82. An id that is empty after trimming gives
// an empty name. Dots stay as they are, since between the prefix and the extension they cannot
// form a path to the parent folder.
void TestIniFile::fileName_data()
{
    QTest::addColumn<QString>("peluser");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("plain id")          << u"adm"_s       << u"kalvestra_adm.ini"_s;
    QTest::newRow("padded id")         << u"  Kowal   "_s << u"kalvestra_Kowal.ini"_s;
    QTest::newRow("folder separators") << u"a/b\\c"_s    << u"kalvestra_a%2Fb%5Cc.ini"_s;
    QTest::newRow("reserved on Windows") << u"a:b*?|"_s  << u"kalvestra_a%3Ab%2A%3F%7C.ini"_s;
    QTest::newRow("dots")              << u".."_s        << u"kalvestra_...ini"_s;
    QTest::newRow("Polish letters")    << u"łoś"_s       << u"kalvestra_%C5%82o%C5%9B.ini"_s;
    QTest::newRow("no user")           << QString()      << QString();
    QTest::newRow("blank id")          << u"   "_s       << QString();
    // clang-format on
}

void TestIniFile::fileName()
{
    QFETCH(QString, peluser);
    QFETCH(QString, expected);
    QCOMPARE(iniFileName(peluser), expected);
}

// The dangling link needs a row of its own, because QFile::exists follows links and reports false
// for it; a check that relied on that would take the place for free.
void TestIniFile::saveRefusesALinkInTheFilesPlace_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("a link to a file elsewhere") << true;
    QTest::newRow("a link to no file yet") << false;
}

// The program folder is shared: a link planted under a user's INI name would have the program
// append its section to whatever file it leads to, or make one there.
void TestIniFile::saveRefusesALinkInTheFilesPlace()
{
    QFETCH(bool, targetExists);
    Installation inst;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(u"cudzy.conf"_s);
    const QByteArray foreign = "# cudzy plik\nklucz=wartość\n"_ba;
    if (targetExists) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(foreign), foreign.size());
    }
    QVERIFY(QFile::link(target, inst.path()));
    setPeleValues(inst.context(), newValues);

    try {
        save_pele(inst.context());
        QFAIL("the settings were written through the link");
    } catch (const IniFileError &error) {
        QCOMPARE(error.message(),
                 u"Plik %1 jest dowiązaniem symbolicznym; program go nie użyje. Ustawienia nie zostały zapisane."_s.arg(
                     QDir::toNativeSeparators(inst.path())));
    }

    if (targetExists) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), foreign);
    }
    // Hidden entries are included so that a temporary file with a leading dot would be noticed
    // too. For the dangling link the folder must still be empty.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             targetExists ? QStringList{u"cudzy.conf"_s} : QStringList{});
    // The link itself must survive as well, neither removed nor replaced by a regular file.
    QCOMPARE(QFileInfo(inst.path()).symLinkTarget(), target);
    // On Unix, QDir::System is what makes a dangling link appear in the listing; without it the
    // second row would find the folder empty.
    QCOMPARE(
        QDir(inst.context().kat_glow).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{u"kalvestra_adm.ini"_s});
}

void TestIniFile::savedFileIsPrivate_data()
{
    QTest::addColumn<uint>("mask");
    QTest::addColumn<bool>("existing"); // a file an earlier version left readable by all
    QTest::addColumn<uint>("mode");
    // The expected mode is 0660 less the bits of the umask. 002 takes away nothing that 0660
    // grants, and 077 removes the group's bits, which leaves 0600.
    QTest::newRow("new, umask 002") << 002u << false << 0660u;
    QTest::newRow("new, umask 077") << 077u << false << 0600u;
    QTest::newRow("older, umask 002") << 002u << true << 0660u;
    QTest::newRow("older, umask 077") << 077u << true << 0600u;
}

// The user's file is the owner's and the office group's: written anew at every save, it is
// private also where an earlier version left it readable by all.
void TestIniFile::savedFileIsPrivate()
{
    QFETCH(uint, mask);
    QFETCH(bool, existing);
    QFETCH(uint, mode);
    Installation inst;
    if (existing) {
        inst.write("[WindowPositions]\nx=1\n"_ba);
        // This gives the old file mode 0646, which differs from both expected modes, so a mode
        // carried over from the old file would be noticed.
        QVERIFY(QFile::setPermissions(inst.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther
                                          | QFile::WriteOther));
    }
    setPeleValues(inst.context(), newValues);
    {
        // The umask applies to the whole process, so the block confines the object to the one
        // save.
        const test::Umask umask(mask);
        QVERIFY(save_pele(inst.context()));
    }
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(inst.path()).constData(), &info), 0);
    // The mask drops the file type bits from st_mode and keeps the permissions with the set-id and
    // sticky bits. The cast gives both sides the same type, as QCOMPARE requires.
    QCOMPARE(info.st_mode & 07777, mode_t(mode));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
