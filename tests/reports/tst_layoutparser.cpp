/*
 * Checks which layout texts Layout::parse and Layout::load accept or refuse, and which file
 * findLayout returns for a report name. Data tables supply texts with their expected outcome, and
 * a refusal is judged by the LayoutError it throws: its reason, its line and its file. Lines count
 * from 1, while 0 means that the file as a whole is at fault. Tests that need files write them
 * into a QTemporaryDir of their own, so they share no state and may run in any order.
 */
#include "core/context.h"
#include "reports/layout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kalvestra;
using namespace kalvestra::reports;

namespace {

// The message for a page left at its default width of 112; a page with its own width names that
// one instead.
const QString TooLong = u"wiersz dłuższy niż 112 znaków"_s;

// Creates or truncates the file and is true only when all the bytes were accepted. The file closes
// as `file` goes out of scope, so the bytes are flushed before a caller loads the path.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Reading layout files: what a faulty file is told with (its line and reason), and where a
// layout is found.
class TstLayoutParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs these slots as tests. One ending in _data is called first to fill the table of
    // the slot with the same name less the suffix, so the names of a pair must change together.
    void faultyLayout_data();
    void faultyLayout();
    void soundLayoutIsAccepted_data();
    void soundLayoutIsAccepted();
    void errorMessageNamesFileAndLine();
    void faultyLayoutIsAnErrorOfTheProgram();
    void unreadableFile_data();
    void unreadableFile();
    void fileIsReadFromDisk();
    void layoutIsFoundOnTheSearchPath();
};

// `line` counts comments, blanks and text lines alike. For a block left open it is the line that
// opened the block, not the one where the gap shows.
void TstLayoutParser::faultyLayout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");

    const QString x112(112, u'x');
    // clang-format off
    QTest::newRow("unknown statement after comment and blank")
        << u"# układ\n\nxyz 1\n"_s << 3 << u"nieznane polecenie 'xyz'"_s;
    QTest::newRow("unknown statement inside a block")
        << u"text\n|a\nfoo\nend\n"_s << 3 << u"nieznane polecenie 'foo'"_s;
    QTest::newRow("band left open at the end")
        << u"page 66 x 112\nband zesta\n  row\n  |{a}\n  end\n"_s << 2 << u"blok 'band' nie został zamknięty (brak 'end')"_s;
    QTest::newRow("block left open at the end")
        << u"text\n|a\n"_s << 1 << u"blok 'text' nie został zamknięty (brak 'end')"_s;
    QTest::newRow("block left open before the next one")
        << u"page-header\n|x\ntext\n|b\nend\n"_s << 1
        << u"blok 'page-header' nie został zamknięty (brak 'end')"_s;
    QTest::newRow("band left open before a text")
        << u"band r\nrow\n|a\nend\ntext\n|b\nend\n"_s << 1 << u"blok 'band' nie został zamknięty (brak 'end')"_s;
    QTest::newRow("row block of a band left open")
        << u"band r\nrow\n|a\nfooter\n|b\nend\nend\n"_s << 2 << u"blok 'row' nie został zamknięty (brak 'end')"_s;
    QTest::newRow("literal line one past the width")
        << u"text\n|"_s + x112 + u"x\nend\n"_s << 2 << TooLong;
    // The field counts with its declared 100 characters, not with the 7 of its source text: 100 +
    // 13 dots = 113.
    QTest::newRow("field widths count in the line's width")
        << u"text\n|{a:100}"_s + QString(13, u'.') + u"\nend\n"_s << 2 << TooLong;
    // The two braces print as one, so the line is 1 + 112 = 113 characters long.
    QTest::newRow("escaped braces count as one character")
        << u"text\n|{{"_s + x112 + u"\nend\n"_s << 2 << TooLong;
    QTest::newRow("width of a smaller page")
        << u"page 10 x 20\ntext\n|"_s + QString(21, u'a') + u"\nend\n"_s << 3 << u"wiersz dłuższy niż 20 znaków"_s;
    QTest::newRow("CRLF lines are counted as lines")
        << u"text\r\n|a\r\nend\r\nxyz\r\n"_s << 4 << u"nieznane polecenie 'xyz'"_s;
    QTest::newRow("page after a block")
        << u"text\n|a\nend\npage 66 x 112\n"_s << 4 << u"polecenie 'page' musi stać przed wszystkimi blokami"_s;
    QTest::newRow("page given twice")
        << u"page 60 x 100\npage 66 x 112\n"_s << 2 << u"powtórzone polecenie 'page'"_s;
    QTest::newRow("page without its width")
        << u"page 66\n"_s << 1 << u"niewłaściwy rozmiar strony (wzór: page 66 x 112, najwyżej 1000)"_s;
    QTest::newRow("page of no lines")
        << u"page 0 x 112\n"_s << 1 << u"niewłaściwy rozmiar strony (wzór: page 66 x 112, najwyżej 1000)"_s;
    QTest::newRow("line outside any block")
        << u"|abc\n"_s << 1 << u"wiersz poza blokiem"_s;
    QTest::newRow("line in a band outside its blocks")
        << u"band r\n|abc\nend\n"_s << 2 << u"wiersz poza blokiem 'header', 'row', 'footer' lub 'empty'"_s;
    QTest::newRow("end without a block")
        << u"text\n|a\nend\nend\n"_s << 4 << u"'end' bez otwartego bloku"_s;
    QTest::newRow("row outside a band")
        << u"row\n|a\nend\n"_s << 1 << u"blok 'row' poza blokiem 'band'"_s;
    QTest::newRow("band without a row block")
        << u"band r\nheader\n|a\nend\nend\n"_s << 1 << u"blok 'band' bez bloku 'row'"_s;
    QTest::newRow("band without a name")
        << u"band\n"_s << 1 << u"brak nazwy zbioru wierszy po poleceniu 'band'"_s;
    QTest::newRow("band of a name with a dash")
        << u"band a-b\n"_s << 1 << u"niewłaściwa nazwa zbioru wierszy 'a-b'"_s;
    QTest::newRow("page header given twice")
        << u"page-header\n|a\nend\npage-header\n|b\nend\n"_s << 4 << u"powtórzony blok 'page-header'"_s;
    QTest::newRow("row given twice in a band")
        << u"band r\nrow\n|a\nend\nrow\n|b\nend\nend\n"_s << 5 << u"powtórzony blok 'row' w bloku 'band'"_s;
    QTest::newRow("text after a statement without arguments")
        << u"text foo\n|a\nend\n"_s << 1 << u"zbędny tekst po poleceniu 'text'"_s;
    QTest::newRow("brace left open")
        << u"text\n|Port: {pelport\nend\n"_s << 2 << u"niezamknięty nawias '{'"_s;
    QTest::newRow("single closing brace")
        << u"text\n|a } b\nend\n"_s << 2 << u"pojedynczy nawias '}' (nawias jako znak zapisz '}}')"_s;
    QTest::newRow("format of letters")
        << u"text\n|{a:x}\nend\n"_s << 2 << u"niewłaściwy format 'x' (wzór: [<|>|^][szerokość][t])"_s;
    QTest::newRow("format of width 0")
        << u"text\n|{a:0}\nend\n"_s << 2 << u"niewłaściwy format '0' (wzór: [<|>|^][szerokość][t])"_s;
    // A colon must be followed by a format: {a} is a field, {a:} is not.
    QTest::newRow("empty format")
        << u"text\n|{a:}\nend\n"_s << 2 << u"niewłaściwy format '' (wzór: [<|>|^][szerokość][t])"_s;
    QTest::newRow("blank in a name")
        << u"text\n|{a b}\nend\n"_s << 2 << u"niewłaściwe pole '{a b}'"_s;
    QTest::newRow("empty field")
        << u"text\n|{}\nend\n"_s << 2 << u"niewłaściwe pole '{}'"_s;
    QTest::newRow("sum without a column")
        << u"text\n|{sum(zesta)}\nend\n"_s << 2 << u"niewłaściwe pole '{sum(zesta)}'"_s;
    QTest::newRow("count left open")
        << u"text\n|{count(zesta}\nend\n"_s << 2 << u"niewłaściwe pole '{count(zesta}'"_s;
    QTest::newRow("comparison without its texts")
        << u"text\n|{kierunek=1}\nend\n"_s << 2 << u"niewłaściwe pole '{kierunek=1}'"_s;
    QTest::newRow("tab in a line")
        << u"text\n|a\tb\nend\n"_s << 2 << u"znak sterujący w wierszu (np. tabulator); użyj spacji"_s;
    QTest::newRow("page header and footer fill the page")
        << u"page 3 x 20\npage-header\n|a\n|b\nend\npage-footer\n|c\nend\n"_s << 6
        << u"nagłówek i stopka strony zajmują całą stronę"_s;
    // The page header takes 1 of the 4 lines and the band header the other 3, so no row could ever
    // stand under the repeated header.
    QTest::newRow("band header fills what the page leaves")
        << u"page 4 x 20\npage-header\n|a\nend\nband r\nheader\n|h1\n|h2\n|h3\nend\nrow\n|r\nend\nend\n"_s << 6
        << u"nagłówek bloku 'band' nie mieści się na stronie z nagłówkiem i stopką strony"_s;
    // clang-format on
}

void TstLayoutParser::faultyLayout()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(QString, reason);

    try {
        Layout::parse(text, u"test.kvr"_s);
        // Without this, an accepted layout would skip the catch and the test would pass with
        // nothing compared.
        QFAIL("the layout was accepted");
    } catch (const LayoutError &error) {
        QCOMPARE(error.reason(), reason);
        QCOMPARE(error.line(), line);
        QCOMPARE(error.file(), u"test.kvr"_s);
    }
}

void TstLayoutParser::soundLayoutIsAccepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pageLines");
    QTest::addColumn<int>("lineWidth");

    // clang-format off
    QTest::newRow("empty file: the default page")        << QString() << 66 << 112;
    // 100 letters and a field of 12 make 112, the widest line still accepted.
    QTest::newRow("line exactly as wide as the page")
        << u"text\n|"_s + QString(100, u'a') + u"{b:12}\nend\n"_s << 66 << 112;
    // Covers a byte order mark before the first statement, a size without blanks around its x, and
    // statements in capitals. The line needs 10 + 1 + 3 of the 40 characters.
    QTest::newRow("page of its own, statements in capitals")
        << u"\xFEFFPAGE 10x40\nTEXT\n!{a?tak|nie:10} {{b}}\nEND\n"_s << 10 << 40;
    QTest::newRow("indented band with all its blocks")
        << u"band r\n  header\n  |h\n  end\n  row\n  |{x:>5t}\n  end\n  footer\n  |{sum(r.x)}\n  end\n"
           u"  empty\n  |-\n  end\nend\nnew-page\n"_s << 66 << 112;
    // clang-format on
}

void TstLayoutParser::soundLayoutIsAccepted()
{
    QFETCH(QString, text);
    QFETCH(int, pageLines);
    QFETCH(int, lineWidth);

    const Layout layout = Layout::parse(text, u"ok.kvr"_s);
    QCOMPARE(layout.pageLines(), pageLines);
    QCOMPARE(layout.lineWidth(), lineWidth);
    QCOMPARE(layout.file(), u"ok.kvr"_s);
}

void TstLayoutParser::errorMessageNamesFileAndLine()
{
    const LayoutError inLine(u"zestawik.kvr"_s, 12, u"nieznane polecenie 'xyz'"_s);
    QCOMPARE(inLine.message(), u"Błąd w układzie raportu zestawik.kvr, wiersz 12: nieznane polecenie 'xyz'"_s);
    QCOMPARE(QString::fromUtf8(inLine.what()), inLine.message());
    const LayoutError wholeFile(u"list1.kvr"_s, 0, u"plik jest większy niż 1 MiB"_s);
    QCOMPARE(wholeFile.message(), u"Błąd w układzie raportu list1.kvr: plik jest większy niż 1 MiB"_s);
}

// The error handler and the windows catch the program's errors by their common base.
void TstLayoutParser::faultyLayoutIsAnErrorOfTheProgram()
{
    try {
        Layout::parse(u"page 66 x 112\nxyz\n"_s, u"zestawik.kvr"_s);
        QFAIL("the layout was accepted");
    } catch (const Error &error) {
        // Caught by reference to the base class, the error must still give its full text with file
        // and line, through message() and what() alike.
        const QString text = u"Błąd w układzie raportu zestawik.kvr, wiersz 2: nieznane polecenie 'xyz'"_s;
        QCOMPARE(error.message(), text);
        QCOMPARE(QString::fromUtf8(error.what()), text);
    }
}

void TstLayoutParser::unreadableFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    // 1024 * 1024 + 1 bytes that hold nothing but one comment line, so only the size can be the
    // reason for the refusal.
    const QByteArray tooLarge = QByteArray(1024 * 1024, '#') + '\n';
    // clang-format off
    QTest::newRow("one byte above 1 MiB")  << tooLarge << u"plik jest większy niż 1 MiB"_s;
    // 0xF1 is ń in code page 1250. In UTF-8 it opens a sequence of four bytes, which the plain s
    // after it breaks.
    QTest::newRow("code page 1250 bytes")  << QByteArray("text\n|Gda\xF1sk\nend\n") << u"plik nie jest zapisany w UTF-8"_s;
    // clang-format on
}

void TstLayoutParser::unreadableFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"zly.kvr"_s);
    QVERIFY(writeFile(path, bytes));
    try {
        Layout::load(path);
        QFAIL("the file was accepted");
    } catch (const LayoutError &error) {
        QCOMPARE(error.reason(), reason);
        QCOMPARE(error.line(), 0);
        QCOMPARE(error.file(), path);
    }
}

void TstLayoutParser::fileIsReadFromDisk()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"maly.kvr"_s);
    // Exactly 1 MiB, with a UTF-8 byte order mark and Polish letters: accepted.
    QByteArray bytes = QByteArray("\xEF\xBB\xBFpage 20 x 30\ntext\n|Zażółć\nend\n");
    // Pads with a single comment line after the last block. The 1 taken off leaves room for the
    // newline, so the total is exactly 1 048 576 bytes.
    bytes += QByteArray(1024 * 1024 - bytes.size() - 1, '#') + '\n';
    QVERIFY(writeFile(path, bytes));
    const Layout layout = Layout::load(path);
    QCOMPARE(layout.pageLines(), 20);
    QCOMPARE(layout.lineWidth(), 30);
    QCOMPARE(layout.render({}).pages().first().first().text, u"Zażółć"_s);

    try {
        Layout::load(dir.filePath(u"brak.kvr"_s));
        QFAIL("a missing file was read");
    } catch (const LayoutError &error) {
        QCOMPARE(error.reason(), u"nie można odczytać pliku"_s);
    }
}

void TstLayoutParser::layoutIsFoundOnTheSearchPath()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(u"PROG"_s));
    QVERIFY(QDir(root.path()).mkpath(u"Reports"_s));
    // Reports lies beside PROG, not inside it, and the file name is in capitals while the test
    // asks for it in small letters, so the search has to match whatever the case.
    QVERIFY(writeFile(root.filePath(u"Reports/ZESTAWIK.KVR"_s), "text\n|a\nend\n"));
    QVERIFY(writeFile(root.filePath(u"PROG/list1.kvr"_s), "text\n|a\nend\n"));
    const Context context(root.filePath(u"PROG"_s));

    QCOMPARE(layoutFileName(u"zestawik"_s), u"zestawik.kvr"_s);
    // Canonical paths make the comparison independent of '..' parts and of links in the temporary
    // directory's path. A layout not found would give an empty path here and fail.
    QCOMPARE(QFileInfo(findLayout(context, u"zestawik"_s)).canonicalFilePath(),
             QFileInfo(root.filePath(u"Reports/ZESTAWIK.KVR"_s)).canonicalFilePath());
    QCOMPARE(QFileInfo(findLayout(context, u"list1"_s)).canonicalFilePath(),
             QFileInfo(root.filePath(u"PROG/list1.kvr"_s)).canonicalFilePath());
    // Not finding a layout gives an empty string and no error. The last name is turned down
    // although it leads from PROG to the folder that holds such a layout: a name with a path in it
    // is not followed.
    QCOMPARE(findLayout(context, u"kontrol_wej"_s), QString());
    QCOMPARE(findLayout(context, QString()), QString());
    QCOMPARE(findLayout(context, u"../Reports/zestawik"_s), QString());
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included after
// the class because the Q_OBJECT class is defined in this source file and the generated code needs
// its definition.
QTEST_GUILESS_MAIN(TstLayoutParser)
#include "tst_layoutparser.moc"
