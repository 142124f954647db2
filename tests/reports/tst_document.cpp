/*
 * Builds small report documents by hand and checks them three ways: the pages held in memory, the
 * text and encoded bytes made from them, and PDFs. The PDF tests paint through a QPdfWriter into a
 * temporary directory, then run poppler's command-line tools on the file and compare what those
 * report. A flag set once before the tests tells whether the tools are installed, and the PDF
 * tests are skipped without them. The encoding tests also pin down which error is thrown for a
 * character the code page lacks.
 */
#include "reports/document.h"
#include "reports/layout.h"

#include <QGuiApplication>
#include <QPageRanges>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kalvestra::reports;

namespace {

// The bold flag applies to the whole page; a page of mixed type is made by appending a Line to the
// result.
Page page(const QStringList &lines, bool bold = false)
{
    Page result;
    for (const QString &line : lines)
        result.append(Line{line, bold});
    return result;
}

// What a poppler tool says about a file; empty when the tool fails.
QString popplerOutput(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // A tool that can't be started, or runs past 30 seconds, fails the first condition. The exit
    // code means something only after a normal exit, so it is tested last.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPageCount(const QString &file)
{
    // The count stands on a line in the middle of pdfinfo's output, so ^ and $ must match at line
    // breaks. A failed tool gives empty text, hence no match and -1, which no real count equals.
    static const QRegularExpression pages(u"^Pages:\\s+(\\d+)$"_s, QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(popplerOutput(u"pdfinfo"_s, {file}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The PDF's text page by page, as pdftotext lays it out.
QStringList pdfPages(const QString &file)
{
    // pdftotext ends each page with a form feed, so "a\fb\f" splits into "a", "b" and an empty
    // piece, which is dropped. Only one piece goes, so a blank last page still counts. Failed
    // output leaves an empty list.
    QStringList pages = popplerOutput(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s}).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Empty ranges mean the whole document. The ranges reach paint() only through the writer, and the
// writer is destroyed on return, before the caller reads the file.
QString writePdf(const Document &document, const QString &file, const QPageRanges &ranges = {})
{
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    writer.setPageRanges(ranges);
    document.paint(writer);
    return file;
}

} // namespace

// The rendered pages as plain text in either encoding, and painted on the sheets of a PDF.
class TstDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void linesAreTrimmedAndCutToTheWidth();
    void plainTextHasCrlfLinesAndFormFeeds();
    void cp1250HoldsPolishLetters();
    void characterOutsideCp1250IsRefused_data();
    void characterOutsideCp1250IsRefused();
    void refusedCharacterIsAnErrorOfTheProgram();
    void utf8HoldsEveryCharacter();
    void appendedDocumentTakesTheLargerPage();
    void reportIsNamedAfterItsFirstLayout();
    void pdfHasOnePagePerPageWithItsLines();
    void pdfPrintsBoldLinesInBoldType();
    void pdfPrintsOnlyTheChosenPages();

private:
    // True only when all three tools are found; one missing tool skips every PDF test.
    bool m_poppler = false;
};

void TstDocument::initTestCase()
{
    m_poppler = !QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()
        && !QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty()
        && !QStandardPaths::findExecutable(u"pdffonts"_s).isEmpty();
}

void TstDocument::linesAreTrimmedAndCutToTheWidth()
{
    // Pages of 5 lines, 10 characters wide: the twelve-character line loses "AB", and the four
    // lines aren't padded to five. Trailing tabs go as spaces do, while inner spaces stay.
    const Document document({page({u"abc   "_s, u"0123456789AB"_s, u"   "_s, u"x  y \t"_s})}, 5, 10);
    const Page &lines = document.pages().first();
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0].text, u"abc"_s);
    QCOMPARE(lines[1].text, u"0123456789"_s);
    QCOMPARE(lines[2].text, QString());
    QCOMPARE(lines[3].text, u"x  y"_s);
}

void TstDocument::plainTextHasCrlfLinesAndFormFeeds()
{
    // The form feed separates pages rather than ending them: three pages give two feeds, and the
    // last one stands before the empty third page.
    const Document document({page({u"Strona 1  "_s, QString(), u"koniec"_s}), page({u"Strona 2"_s}), page({})});
    QCOMPARE(document.plainText(), u"Strona 1\r\n\r\nkoniec\r\n\fStrona 2\r\n\f"_s);
    QCOMPARE(Document().plainText(), QString());
}

void TstDocument::cp1250HoldsPolishLetters()
{
    const Document document({page({u"Zażółć gęślą jaźń"_s}), page({u"ĄĆĘŁŃÓŚŹŻ 100 €"_s})});
    // clang-format off
    const QByteArray expected =
        "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1\r\n"
        "\f\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF 100 \x80\r\n";
    // clang-format on
    QCOMPARE(document.encodedText(TextEncoding::Cp1250), expected);
}

void TstDocument::characterOutsideCp1250IsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("character");

    // clang-format off
    QTest::newRow("arrow")             << u"Gdynia → Hel"_s      << QChar(u'→');
    QTest::newRow("Cyrillic letter")   << u"Жданов"_s            << QChar(u'Ж');
    // Both characters are outside the code page; the error must name the one that comes first in
    // the text.
    QTest::newRow("first of two")      << u"Ω then →"_s          << QChar(u'Ω');
    // clang-format on
}

void TstDocument::characterOutsideCp1250IsRefused()
{
    QFETCH(QString, text);
    QFETCH(QChar, character);

    // The first page can be encoded, so the refusal has to come from the second.
    const Document document({page({u"Łódź"_s}), page({u"statek "_s + text})});
    try {
        document.encodedText(TextEncoding::Cp1250);
        // Reached only if nothing was thrown; without it the test would pass silently.
        QFAIL("the text was encoded");
    } catch (const EncodingError &error) {
        QCOMPARE(error.character(), character);
        QCOMPARE(error.message(),
                 u"Znak '%1' nie istnieje w stronie kodowej 1250 - wybierz zapis w UTF-8."_s.arg(character));
    }
}

// The error handler and the windows catch the program's errors by their common base.
void TstDocument::refusedCharacterIsAnErrorOfTheProgram()
{
    const Document document({page({u"port → Ystad"_s})});
    try {
        document.encodedText(TextEncoding::Cp1250);
        QFAIL("the text was encoded");
    } catch (const kalvestra::Error &error) {
        const QString text = u"Znak '→' nie istnieje w stronie kodowej 1250 - wybierz zapis w UTF-8."_s;
        QCOMPARE(error.message(), text);
        // what() returns bytes, which must be UTF-8 for the arrow to survive.
        QCOMPARE(QString::fromUtf8(error.what()), text);
    }
}

void TstDocument::utf8HoldsEveryCharacter()
{
    const Document document({page({u"Жданов → Gdańsk"_s}), page({u"Ω"_s})});
    QCOMPARE(document.encodedText(TextEncoding::Utf8), u"Жданов → Gdańsk\r\n\fΩ\r\n"_s.toUtf8());
}

void TstDocument::appendedDocumentTakesTheLargerPage()
{
    // The larger value is taken for each dimension separately: 72 lines come from the first
    // document, 112 characters from the second.
    Document form({page({u"strona 1"_s})}, 72, 80);
    form.append(Document({page({u"strona 2"_s}), page({u"strona 3"_s})}, 66, 112));
    QCOMPARE(form.pages().size(), 3);
    QCOMPARE(form.pages()[2].first().text, u"strona 3"_s);
    QCOMPARE(form.pageLines(), 72);
    QCOMPARE(form.lineWidth(), 112);
}

// A form of two layouts keeps the name of its first; a layout's name is its file's without the extension.
void TstDocument::reportIsNamedAfterItsFirstLayout()
{
    const QString text = u"text\n|Strona\nend\n"_s;
    Document form = Layout::parse(text, u"/inst/REPORTS/formularz_s1.kvr"_s).render({});
    QCOMPARE(form.title(), u"formularz_s1"_s);
    form.append(Layout::parse(text, u"/inst/REPORTS/formularz_s2_0.kvr"_s).render({}, form));
    QCOMPARE(form.title(), u"formularz_s1"_s);
    // A document without a title takes that of the first one appended to it.
    Document untitled;
    untitled.append(form);
    QCOMPARE(untitled.title(), u"formularz_s1"_s);
}

void TstDocument::pdfHasOnePagePerPageWithItsLines()
{
    if (!m_poppler)
        QSKIP("pdftotext, pdfinfo or pdffonts (poppler-utils) is not installed");
    // Three full pages; each one's first and last line and a line as wide as the page.
    QList<Page> pages;
    QString wide;
    for (int i = 0; i < 112; ++i)
        wide += QChar(u'0' + i % 10);
    for (int p = 1; p <= 3; ++p) {
        QStringList lines;
        for (int l = 1; l <= 66; ++l)
            lines << u"Strona %1 wiersz %2 Zażółć"_s.arg(p).arg(l);
        lines[30] = wide;
        pages << page(lines);
    }
    QTemporaryDir dir;
    const QString file = writePdf(Document(pages), dir.filePath(u"raport.pdf"_s));

    QCOMPARE(pdfPageCount(file), 3);
    const QStringList text = pdfPages(file);
    // Stops the test before the loop indexes a missing page.
    QCOMPARE(text.size(), 3);
    for (int p = 1; p <= 3; ++p) {
        const QString &sheet = text[p - 1];
        QVERIFY2(sheet.contains(u"Strona %1 wiersz 1 Zażółć"_s.arg(p)), qPrintable(sheet));
        QVERIFY2(sheet.contains(u"Strona %1 wiersz 66 Zażółć"_s.arg(p)), qPrintable(sheet));
        QVERIFY2(sheet.contains(wide), qPrintable(sheet));
        // p % 3 + 1 is the next page, wrapping round: 1 to 2, 2 to 3, 3 to 1. Its lines must not
        // spill onto this sheet.
        QVERIFY(!sheet.contains(u"Strona %1 "_s.arg(p % 3 + 1)));
    }
}

void TstDocument::pdfPrintsBoldLinesInBoldType()
{
    if (!m_poppler)
        QSKIP("pdftotext, pdfinfo or pdffonts (poppler-utils) is not installed");
    QTemporaryDir dir;
    const QString plain = writePdf(Document({page({u"zwykły"_s})}), dir.filePath(u"zwykly.pdf"_s));
    Page mixed = page({u"zwykły"_s});
    mixed.append(Line{u"WYRÓŻNIONY"_s, true});
    const QString bold = writePdf(Document({mixed}), dir.filePath(u"wyrozniony.pdf"_s));

    const QString plainFonts = popplerOutput(u"pdffonts"_s, {plain});
    const QString boldFonts = popplerOutput(u"pdffonts"_s, {bold});
    QVERIFY2(plainFonts.contains(u"DejaVuSansMono"_s), qPrintable(plainFonts));
    // The regular font's name is a prefix of the bold one's, so the check above would pass for
    // either; this one tells them apart.
    QVERIFY2(!plainFonts.contains(u"DejaVuSansMono-Bold"_s), qPrintable(plainFonts));
    QVERIFY2(boldFonts.contains(u"DejaVuSansMono-Bold"_s), qPrintable(boldFonts));
    QVERIFY(pdfPages(bold).first().contains(u"WYRÓŻNIONY"_s));
}

void TstDocument::pdfPrintsOnlyTheChosenPages()
{
    if (!m_poppler)
        QSKIP("pdftotext, pdfinfo or pdffonts (poppler-utils) is not installed");
    QTemporaryDir dir;
    QPageRanges ranges;
    // Page numbers count from 1. Pages 2 and 4 leave gaps both before and between the chosen ones.
    ranges.addPage(2);
    ranges.addPage(4);
    const Document document({page({u"pierwsza"_s}), page({u"druga"_s}), page({u"trzecia"_s}), page({u"czwarta"_s})});
    const QString file = writePdf(document, dir.filePath(u"wybrane.pdf"_s), ranges);

    QCOMPARE(pdfPageCount(file), 2);
    const QStringList text = pdfPages(file);
    QCOMPARE(text.size(), 2);
    QCOMPARE(text[0].trimmed(), u"druga"_s);
    QCOMPARE(text[1].trimmed(), u"czwarta"_s);
}

// The class with Q_OBJECT is declared in a .cpp, so moc's output has to be included below.
QTEST_MAIN(TstDocument)
#include "tst_document.moc"
