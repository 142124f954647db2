/*
 * Renders small layouts with report data and compares the resulting pages line by line. Most tests
 * go through render(), which parses and renders in one step, and texts(), which reduces a Document
 * to plain strings. The body of a page has the page's lines less those of its header and footer,
 * and the page sizes are chosen so that a block just fits or just fails to. Names missing from the
 * data and reports over the size limits surface as a LayoutError from Layout::render, after
 * parsing has succeeded.
 */
#include "reports/layout.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kalvestra::reports;

namespace {

using Pages = QList<QStringList>;

// Keeps only the text of each line, so that a whole document compares with a nested literal; bold
// has to be checked apart.
Pages texts(const Document &document)
{
    Pages pages;
    for (const Page &page : document.pages()) {
        QStringList lines;
        for (const Line &line : page)
            lines << line.text;
        pages << lines;
    }
    return pages;
}

// The parsed Layout is a temporary that ends with this call, so the returned Document is used
// without it.
Document render(const QString &layout, const ReportData &data)
{
    return Layout::parse(layout, u"test.kvr"_s).render(data);
}

RowSet rowsOf(const QStringList &columns, const QList<QVariantList> &rows)
{
    return RowSet{columns, rows};
}

// Rows "w1".."wN" with k = 1..N.
RowSet numberedRows(int count)
{
    // The columns are there even for a count of 0, so fields naming n or k stay known. The values
    // of k add up to N(N + 1)/2, which is 55 for 10 rows.
    RowSet rows{{u"n"_s, u"k"_s}, {}};
    for (int i = 1; i <= count; ++i)
        rows.rows.append({u"w%1"_s.arg(i), i});
    return rows;
}

QStringList blanks(int count)
{
    return QStringList(count, QString());
}

// `count` pages of one line each, every one a text block after a break.
QString textPages(int count)
{
    // The break after the last block opens no further page, so the result is `count` pages and not
    // one more.
    return u"text\n|x\nend\nnew-page\n"_s.repeated(count);
}

// A band whose every row fills a whole page of 66 full lines of 112 characters.
const QString FullPageRows
    = u"band r\nrow\n"_s + (u"|"_s + QString(100, u'x') + u"{n:>12}\n"_s).repeated(66) + u"end\nend\n"_s;

} // namespace

// Turning a layout and its data into pages: how values look in their fields, the names the
// data must hold, and how blocks fall on pages.
class TstLayoutRender : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valueInItsField_data();
    void valueInItsField();
    void namesIgnoreLetterCase();
    void unknownName_data();
    void unknownName();
    void bandRunsOverPagesUnderItsRepeatedHeader();
    void blocksAreKeptTogether();
    void blockTallerThanThePageIsSplit();
    void bandHeaderStaysWithTheFirstRow();
    void newPageStartsWhatFollowsOnANewPage();
    void emptyBandPrintsItsEmptyBlock();
    void documentAlwaysHasAPage();
    void reportIsBounded_data();
    void reportIsBounded();
    void boundsHoldForTheReportAsAWhole();
    void megabyteLayoutIsRefusedNamingIt();
};

// `line` is what follows the '|' of a text line. Brackets around a field keep its trailing blanks,
// which the finished line would otherwise lose.
void TstLayoutRender::valueInItsField_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    const QDate date(2024, 12, 5);
    // clang-format off
    QTest::newRow("text as it is")               << u"[{v}]"_s     << QVariant(u"Gdańsk"_s)   << u"[Gdańsk]"_s;
    // Without a sign, text goes to the left of its width and numbers to the right; <, > and ^
    // override that.
    QTest::newRow("text left in its width")      << u"[{v:8}]"_s   << QVariant(u"abc"_s)      << u"[abc     ]"_s;
    QTest::newRow("text right when told")        << u"[{v:>8}]"_s  << QVariant(u"abc"_s)      << u"[     abc]"_s;
    QTest::newRow("text centred")                << u"[{v:^7}]"_s  << QVariant(u"abc"_s)      << u"[  abc  ]"_s;
    QTest::newRow("text cut to its width")       << u"[{v:3}]"_s   << QVariant(u"Gdynia"_s)   << u"[Gdy]"_s;
    QTest::newRow("text keeps its own blanks")   << u"[{v}]"_s     << QVariant(u" a "_s)      << u"[ a ]"_s;
    QTest::newRow("line break of a value")       << u"[{v}]"_s     << QVariant(u"a\r\nb"_s)   << u"[a  b]"_s;
    QTest::newRow("whole number right")          << u"[{v:5}]"_s   << QVariant(42)            << u"[   42]"_s;
    QTest::newRow("number left when told")       << u"[{v:<5}]"_s  << QVariant(42)            << u"[42   ]"_s;
    QTest::newRow("large whole number")          << u"[{v}]"_s     << QVariant(qint64(9000000000)) << u"[9000000000]"_s;
    QTest::newRow("whole double")                << u"[{v}]"_s     << QVariant(3.0)           << u"[3]"_s;
    QTest::newRow("double with 2 decimals")      << u"[{v}]"_s     << QVariant(2.5)           << u"[2,50]"_s;
    QTest::newRow("double rounded")              << u"[{v:>8}]"_s  << QVariant(1234.567)      << u"[ 1234,57]"_s;
    // Rounding to two decimals leaves zero, and the minus must go with it: 0,00 and not -0,00.
    QTest::newRow("small negative double")       << u"[{v}]"_s     << QVariant(-0.001)        << u"[0,00]"_s;
    QTest::newRow("thousands")                   << u"[{v:t}]"_s   << QVariant(12500)         << u"[12 500]"_s;
    QTest::newRow("thousands in a width")        << u"[{v:8t}]"_s  << QVariant(12500)         << u"[  12 500]"_s;
    QTest::newRow("thousands of a double")       << u"[{v:t}]"_s   << QVariant(1234567.5)     << u"[1 234 567,50]"_s;
    QTest::newRow("thousands of a negative")     << u"[{v:t}]"_s   << QVariant(-1234)         << u"[-1 234]"_s;
    QTest::newRow("thousands below 1000")        << u"[{v:t}]"_s   << QVariant(999)           << u"[999]"_s;
    QTest::newRow("thousands of a text")         << u"[{v:t}]"_s   << QVariant(u"12500"_s)    << u"[12500]"_s;
    // A text may lose its end, but a cut number would read as another one, 123 for 12345. Stars
    // over the whole width show that it did not fit.
    QTest::newRow("number too wide: stars")      << u"[{v:3}]"_s   << QVariant(12345)         << u"[***]"_s;
    QTest::newRow("date")                        << u"[{v}]"_s     << QVariant(date)          << u"[05.12.2024]"_s;
    QTest::newRow("date in a wider field")       << u"[{v:12}]"_s  << QVariant(date)          << u"[05.12.2024  ]"_s;
    QTest::newRow("true")                        << u"[{v}]"_s     << QVariant(true)          << u"[TAK]"_s;
    QTest::newRow("false")                       << u"[{v}]"_s     << QVariant(false)         << u"[NIE]"_s;
    // A null value belongs to a known name: the field prints its 4 blanks and raises no error,
    // unlike a name that the data lacks.
    QTest::newRow("missing value")               << u"[{v:4}]"_s   << QVariant()              << u"[    ]"_s;
    // {v?jest|brak} picks the first text when the value is set. Blank text, 0, false and null
    // count as not set, while 0.5 does count as set, so a number must not be cut to a whole one
    // before the test.
    QTest::newRow("set: a text")                 << u"[{v?jest|brak}]"_s << QVariant(u"x"_s)  << u"[jest]"_s;
    QTest::newRow("set: blanks are not")         << u"[{v?jest|brak}]"_s << QVariant(u"  "_s) << u"[brak]"_s;
    QTest::newRow("set: 0 is not")               << u"[{v?jest|brak}]"_s << QVariant(0)       << u"[brak]"_s;
    QTest::newRow("set: 0.5 is")                 << u"[{v?jest|brak}]"_s << QVariant(0.5)     << u"[jest]"_s;
    QTest::newRow("set: true")                   << u"[{v?jest|brak}]"_s << QVariant(true)    << u"[jest]"_s;
    QTest::newRow("set: false is not")           << u"[{v?jest|brak}]"_s << QVariant(false)   << u"[brak]"_s;
    QTest::newRow("set: missing is not")         << u"[{v?jest|brak}]"_s << QVariant()        << u"[brak]"_s;
    QTest::newRow("set: a date")                 << u"[{v?jest|brak}]"_s << QVariant(date)    << u"[jest]"_s;
    QTest::newRow("set: no text for yes")        << u"[{v?|brak}]"_s     << QVariant(u"x"_s)  << u"[]"_s;
    QTest::newRow("set: no text for no")         << u"[{v?jest}]"_s      << QVariant(u""_s)   << u"[]"_s;
    QTest::newRow("equals: the text")            << u"[{v=1?we|wy}]"_s   << QVariant(u"1"_s)  << u"[we]"_s;
    QTest::newRow("equals: trimmed")             << u"[{v=1?we|wy}]"_s   << QVariant(u" 1 "_s) << u"[we]"_s;
    QTest::newRow("equals: another text")        << u"[{v=1?we|wy}]"_s   << QVariant(u"2"_s)  << u"[wy]"_s;
    // The comparison uses the value's printed text: the number 1 equals 1, and the date in the
    // next row equals 05.12.2024, just as a field would show it.
    QTest::newRow("equals: a number's text")     << u"[{v=1?we|wy}]"_s   << QVariant(1)       << u"[we]"_s;
    QTest::newRow("equals: a date's text")       << u"[{v=05.12.2024?we|wy}]"_s << QVariant(date) << u"[we]"_s;
    QTest::newRow("condition in a width")        << u"[{v=1?T|N:>3}]"_s  << QVariant(u"1"_s)  << u"[  T]"_s;
    QTest::newRow("braces as characters")        << u"{{v}} {v}"_s       << QVariant(u"x"_s)  << u"{v} x"_s;
    QTest::newRow("line right-trimmed")          << u"{v:20}"_s          << QVariant(u"ab"_s) << u"ab"_s;
    // The parser cannot know the length of a field without a width, so the limit is applied while
    // rendering: ab and 38 of the 50 characters fill the 40.
    QTest::newRow("line cut to the page")        << u"ab{v}"_s           << QVariant(QString(50, u'x'))
                                                 << u"ab"_s + QString(38, u'x');
    QTest::newRow("page number")                 << u"s. {page:>3}"_s    << QVariant()        << u"s.   1"_s;
    // clang-format on
}

void TstLayoutRender::valueInItsField()
{
    QFETCH(QString, line);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);

    ReportData data;
    data.setValue(u"v"_s, value);
    const Document document = render(u"page 10 x 40\ntext\n|"_s + line + u"\nend\n"_s, data);
    // With no page footer to push down, the page ends after its last line: one line is expected,
    // not 10.
    QCOMPARE(texts(document), Pages{{expected}});
    QCOMPARE(document.lineWidth(), 40);
    QCOMPARE(document.pageLines(), 10);
}

void TstLayoutRender::namesIgnoreLetterCase()
{
    ReportData data;
    data.setValue(u"PelPort"_s, u"PLGDY"_s);
    data.setValues({u"Agenci.Imie_A"_s, u"agenci.nazwisko_a"_s}, {u"Jan"_s, u"Kowalski"_s});
    data.setRows(u"Zesta"_s, rowsOf({u"Nazwa_Stat"_s, u"ile"_s}, {{u"NORDIC"_s, 2}, {u"BALTIC"_s, 3}}));
    const Document document
        = render(u"text\n|{PELPORT} {agenci.imie_a} {AGENCI.NAZWISKO_A}\nend\n"
                 u"band ZESTA\nrow\n|{nazwa_stat}\nend\nfooter\n|{count(zesta)} {sum(ZESTA.ILE)}\nend\nend\n"_s,
                 data);
    // The outer parentheses keep the commas within the braces from splitting the macro's
    // arguments. The footer line shows 2 rows and the sum 2 + 3 = 5.
    QCOMPARE(texts(document), (Pages{{u"PLGDY Jan Kowalski"_s, u"NORDIC"_s, u"BALTIC"_s, u"2 5"_s}}));
}

// The parser does not know which names the data will hold, so these layouts parse and fail only in
// render, still told with the line of the layout text.
void TstLayoutRender::unknownName_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");

    // clang-format off
    QTest::newRow("value")
        << u"text\n|{pelport} {abc}\nend\n"_s << 2 << u"nieznane pole 'abc'"_s;
    QTest::newRow("column of a band outside it")
        << u"text\n|{nazwa}\nend\n"_s << 2 << u"nieznane pole 'nazwa'"_s;
    QTest::newRow("column in a band")
        << u"band zesta\nrow\n|{nazwa} {kod}\nend\nend\n"_s << 3 << u"nieznane pole 'kod'"_s;
    QTest::newRow("row set of a band")
        << u"text\n|a\nend\nband abc\nrow\n|{xyz}\nend\nend\n"_s << 4 << u"nieznany zbiór wierszy 'abc'"_s;
    QTest::newRow("row set counted")
        << u"text\n|{count(abc)}\nend\n"_s << 2 << u"nieznany zbiór wierszy 'abc'"_s;
    QTest::newRow("row set added up")
        << u"text\n|{sum(abc.ile)}\nend\n"_s << 2 << u"nieznany zbiór wierszy 'abc'"_s;
    QTest::newRow("column added up")
        << u"text\n|{sum(zesta.abc)}\nend\n"_s << 2 << u"nieznana kolumna 'abc' zbioru wierszy 'zesta'"_s;
    QTest::newRow("column of texts added up")
        << u"text\n|{sum(zesta.nazwa)}\nend\n"_s << 2
        << u"wartość 'NORDIC' w kolumnie 'nazwa' zbioru wierszy 'zesta' nie jest liczbą"_s;
    QTest::newRow("earliest line wins over the block order")
        << u"band zesta\nfooter\n|{f}\nend\nrow\n|{r}\nend\nend\npage-header\n|{h}\nend\n"_s << 3
        << u"nieznane pole 'f'"_s;
    QTest::newRow("page footer written first")
        << u"page-footer\n|{f}\nend\ntext\n|{t}\nend\n"_s << 2 << u"nieznane pole 'f'"_s;
    // clang-format on
}

void TstLayoutRender::unknownName()
{
    QFETCH(QString, layout);
    QFETCH(int, line);
    QFETCH(QString, reason);

    ReportData data;
    data.setValue(u"pelport"_s, u"PLGDY"_s);
    data.setRows(u"zesta"_s, rowsOf({u"nazwa"_s, u"ile"_s}, {{u"NORDIC"_s, 1}}));
    // Parsed outside the try: a LayoutError from parse would otherwise be taken for the one that
    // render has to throw.
    const Layout parsed = Layout::parse(layout, u"test.kvr"_s);
    try {
        parsed.render(data);
        QFAIL("the layout was rendered");
    } catch (const LayoutError &error) {
        QCOMPARE(error.reason(), reason);
        QCOMPARE(error.line(), line);
        QCOMPARE(error.file(), u"test.kvr"_s);
    }
}

void TstLayoutRender::bandRunsOverPagesUnderItsRepeatedHeader()
{
    ReportData data;
    data.setRows(u"r"_s, numberedRows(10));
    // count and sum cover the whole row set, not the rows of the current page: 10 rows, and 1 + 2
    // + ... + 10 = 55. On page 3 four blank lines, 8 less the 4 printed, push the page footer down
    // to the last line.
    const Document document = render(u"page 8 x 30\n"
                                     u"page-header\n|Strona {page}\nend\n"
                                     u"band r\n"
                                     u"  header\n  !Nazwa\n  end\n"
                                     u"  row\n  |{n:>4}\n  end\n"
                                     u"  footer\n  !Razem {count(r)}, suma {sum(r.k)}\n  end\n"
                                     u"end\n"
                                     u"page-footer\n|-- koniec strony {page} --\nend\n"_s,
                                     data);
    // Six body lines a page, one of them the band's header: five rows; the band's footer no
    // longer fits on page 2 and goes on under the header again.
    // clang-format off
    const Pages expected{
        {u"Strona 1"_s, u"Nazwa"_s, u"  w1"_s, u"  w2"_s, u"  w3"_s, u"  w4"_s, u"  w5"_s, u"-- koniec strony 1 --"_s},
        {u"Strona 2"_s, u"Nazwa"_s, u"  w6"_s, u"  w7"_s, u"  w8"_s, u"  w9"_s, u" w10"_s, u"-- koniec strony 2 --"_s},
        QStringList{u"Strona 3"_s, u"Nazwa"_s, u"Razem 10, suma 55"_s} + blanks(4) + QStringList{u"-- koniec strony 3 --"_s},
    };
    // clang-format on
    QCOMPARE(texts(document), expected);
    // Lines written with '!' are bold and those with '|' are not: the band's header and footer
    // are, its rows are not.
    for (const Page &page : document.pages())
        QVERIFY(page[1].bold);
    QVERIFY(!document.pages()[0][2].bold);
    QVERIFY(document.pages()[2][2].bold);
}

void TstLayoutRender::blocksAreKeptTogether()
{
    ReportData data;
    data.setRows(u"r"_s, numberedRows(3));
    // Two rows of two lines fill four of five lines; the third row moves whole.
    const Document rows = render(u"page 5 x 20\nband r\nrow\n|{n}\n|{k}\nend\nend\n"_s, data);
    QCOMPARE(texts(rows), (Pages{{u"w1"_s, u"1"_s, u"w2"_s, u"2"_s}, {u"w3"_s, u"3"_s}}));

    // b needs 3 lines and a leaves 2, so b moves whole. On page 2 b and c fill 3 + 3 = 6 lines,
    // with no blank line added between blocks.
    const Document textBlocks = render(u"page 6 x 20\n"
                                       u"text\n|a1\n|a2\n|a3\n|a4\nend\n"
                                       u"text\n|b1\n|b2\n|b3\nend\n"
                                       u"text\n|c1\n|c2\n|c3\nend\n"_s,
                                       {});
    QCOMPARE(texts(textBlocks),
             (Pages{{u"a1"_s, u"a2"_s, u"a3"_s, u"a4"_s}, {u"b1"_s, u"b2"_s, u"b3"_s, u"c1"_s, u"c2"_s, u"c3"_s}}));
}

void TstLayoutRender::blockTallerThanThePageIsSplit()
{
    // The page header leaves 3 body lines. With 5 lines b fits on no page, so 3 of them go on page
    // 2 and 2 on page 3, each part under the page header.
    const Document document = render(u"page 4 x 20\n"
                                     u"page-header\n|H{page}\nend\n"
                                     u"text\n|a\nend\n"
                                     u"text\n|b1\n|b2\n|b3\n|b4\n|b5\nend\n"_s,
                                     {});
    // b does not fit under a: it starts a page of its own and goes on over the next ones.
    QCOMPARE(texts(document),
             (Pages{{u"H1"_s, u"a"_s}, {u"H2"_s, u"b1"_s, u"b2"_s, u"b3"_s}, {u"H3"_s, u"b4"_s, u"b5"_s}}));
}

void TstLayoutRender::bandHeaderStaysWithTheFirstRow()
{
    ReportData data;
    data.setRows(u"r"_s, numberedRows(2));
    // Five text lines leave one, enough for the band header alone but not for the header and its
    // first row, so both move on. {n} in the header takes its value from that row, w1.
    const Document document = render(u"page 6 x 20\n"
                                     u"text\n|t1\n|t2\n|t3\n|t4\n|t5\nend\n"
                                     u"band r\nheader\n|Od {n}\nend\nrow\n|{n}\nend\nend\n"_s,
                                     data);
    // The header shows the row under it.
    QCOMPARE(texts(document), (Pages{{u"t1"_s, u"t2"_s, u"t3"_s, u"t4"_s, u"t5"_s}, {u"Od w1"_s, u"w1"_s, u"w2"_s}}));
}

void TstLayoutRender::newPageStartsWhatFollowsOnANewPage()
{
    // The 18 blanks are the 20 lines less the text and the footer. The footers read 1 and 2, so
    // the extra breaks do not use up page numbers.
    const Document document = render(u"page 20 x 20\n"
                                     u"page-footer\n|- {page} -\nend\n"
                                     u"new-page\n"
                                     u"text\n|a\nend\n"
                                     u"new-page\nnew-page\n"
                                     u"text\n|b\nend\n"
                                     u"new-page\n"_s,
                                     {});
    // No page is left empty: not before the first text, not between two breaks, not at the end.
    QCOMPARE(texts(document),
             (Pages{QStringList{u"a"_s} + blanks(18) + QStringList{u"- 1 -"_s},
                    QStringList{u"b"_s} + blanks(18) + QStringList{u"- 2 -"_s}}));
}

void TstLayoutRender::emptyBandPrintsItsEmptyBlock()
{
    ReportData data;
    data.setValue(u"mies"_s, u"12"_s);
    data.setRows(u"r"_s, RowSet{{u"n"_s, u"k"_s}, {}});
    // %1 takes the whole 'empty' block with its own 'end', or nothing; the 'end' after it closes
    // the band.
    const QString band = u"band r\nheader\n|Nazwa\nend\nrow\n|{n}\nend\nfooter\n|Razem {count(r)}\nend\n%1end\n"_s;
    const QString after = u"text\n|koniec\nend\n"_s;

    const Document withEmpty = render(band.arg(u"empty\n|Brak zgłoszeń w miesiącu {mies}.\nend\n"_s) + after, data);
    // Without rows neither the header nor the footer of the band prints, so there is no \"Razem
    // 0\"; the empty block stands in for them.
    QCOMPARE(texts(withEmpty), (Pages{{u"Brak zgłoszeń w miesiącu 12."_s, u"koniec"_s}}));

    const Document withoutEmpty = render(band.arg(QString()) + after, data);
    QCOMPARE(texts(withoutEmpty), (Pages{{u"koniec"_s}}));
}

void TstLayoutRender::documentAlwaysHasAPage()
{
    ReportData data;
    data.setRows(u"r"_s, RowSet{{u"n"_s}, {}});
    // A report that prints nothing still has one page. It has no lines, whereas the framed page
    // further down is filled up with 2 blanks between header and footer to its 4 lines.
    const Document bare = render(u"band r\nrow\n|{n}\nend\nend\n"_s, data);
    QCOMPARE(texts(bare), Pages{QStringList()});

    const Document framed = render(u"page 4 x 20\npage-header\n|Nagłówek\nend\npage-footer\n|Stopka\nend\n"_s, data);
    QCOMPARE(texts(framed), (Pages{{u"Nagłówek"_s, QString(), QString(), u"Stopka"_s}}));
}

void TstLayoutRender::reportIsBounded_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages"); // 0: refused
    QTest::addColumn<QString>("message");
    const QString overPages = u"Błąd w układzie raportu test.kvr: raport miałby więcej niż 10 000 stron"_s;
    const QString overCells = u"Błąd w układzie raportu test.kvr: raport zająłby więcej niż 73 920 000 znaków "
                              u"(10 000 stron po 66 wierszy ze 112 znaków)"_s;
    // Pages of 3 x 20 stay far below the limit on characters, 10 001 x 60 being some 600 000, so
    // only the number of pages can refuse them.
    const QString numbered = u"page 3 x 20\npage-header\n|Strona {page}\nend\n"_s;
    QTest::newRow("10 000 pages of the layout") << numbered + textPages(10000) << 0 << 10000 << QString();
    QTest::newRow("10 001 pages of the layout") << numbered + textPages(10001) << 0 << 0 << overPages;
    // Rendered whole before the count, these would take some 200 MB.
    QTest::newRow("10 000 pages of rows") << FullPageRows << 10000 << 10000 << QString();
    // 10 000 full pages reach both limits exactly, as 10 000 x 66 x 112 = 73 920 000. One row more
    // passes both, and the message expected is the one about pages.
    QTest::newRow("10 001 pages of rows") << FullPageRows << 10001 << 0 << overPages;
    // Larger pages: as many characters as the 10 000 pages of 66 x 112 hold.
    QTest::newRow("73 pages of 1000 x 1000") << u"page 1000 x 1000\n"_s + textPages(73) << 0 << 73 << QString();
    // What counts is the room on the pages, not the text in them: each page holds a single x but
    // weighs 1 000 000 characters, so 74 of them make 74 000 000 and pass the limit.
    QTest::newRow("74 pages of 1000 x 1000") << u"page 1000 x 1000\n"_s + textPages(74) << 0 << 0 << overCells;
}

void TstLayoutRender::reportIsBounded()
{
    QFETCH(QString, layout);
    QFETCH(int, rows);
    QFETCH(int, pages);
    QFETCH(QString, message);

    ReportData data;
    data.setRows(u"r"_s, numberedRows(rows));
    const Layout parsed = Layout::parse(layout, u"test.kvr"_s);
    try {
        const Document document = parsed.render(data);
        QVERIFY2(pages > 0, "a report over the bounds was rendered");
        QCOMPARE(document.pages().size(), pages);
        // The first line of the last page shows that rendering reached the end: it holds the page
        // number, the last row's name or the text. {n:>12} puts 6 blanks before w10000.
        const QString last = document.pages().last().first().text;
        if (layout.contains(u"Strona"_s))
            QCOMPARE(last, u"Strona 10000"_s);
        else if (rows > 0)
            QCOMPARE(last, QString(100, u'x') + u"      w%1"_s.arg(rows));
        else
            QCOMPARE(last, u"x"_s);
    } catch (const LayoutError &error) {
        QCOMPARE(error.message(), message);
        QCOMPARE(pages, 0);
    }
}

void TstLayoutRender::boundsHoldForTheReportAsAWhole()
{
    // A first layout of 9 999 pages leaves the second one page.
    const Document first = render(u"page 1 x 20\n"_s + textPages(9999), {});
    QCOMPARE(first.pages().size(), 9999);
    const Layout one = Layout::parse(u"page 1 x 20\n"_s + textPages(1), u"druga.kvr"_s);
    // The pages of the document passed along count towards the limit, 9999 + 1 = 10 000, but the
    // result holds only the page of the layout rendered now.
    QCOMPARE(one.render({}, first).pages().size(), 1);
    const Layout two = Layout::parse(u"page 1 x 20\n"_s + textPages(2), u"druga.kvr"_s);
    try {
        two.render({}, first);
        QFAIL("the report's 10 001st page was rendered");
    } catch (const LayoutError &error) {
        QCOMPARE(error.message(), u"Błąd w układzie raportu druga.kvr: raport miałby więcej niż 10 000 stron"_s);
    }
    // Alone it is well within them.
    QCOMPARE(two.render({}).pages().size(), 2);
}

void TstLayoutRender::megabyteLayoutIsRefusedNamingIt()
{
    // A layout file within its size limit that would make some 50 000 pages.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"zestawik.kvr"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray page = textPages(1).toUtf8();
    // One copy is 21 bytes, so 1 048 576 / 21 gives 49 932 copies and 1 048 572 bytes, just within
    // the file limit. A failed write returns -1 and is caught by the comparison too.
    QVERIFY(file.write(page.repeated(1024 * 1024 / page.size())) > 1000 * 1000);
    // Closed before loading, since bytes still in the buffer would be missing from what load reads
    // through the path.
    file.close();
    // Outside the try because loading must succeed: the limit on pages is applied by render.
    const Layout layout = Layout::load(path);
    try {
        layout.render({});
        QFAIL("the layout was rendered");
    } catch (const LayoutError &error) {
        QCOMPARE(error.message(), u"Błąd w układzie raportu "_s + path + u": raport miałby więcej niż 10 000 stron"_s);
        QCOMPARE(error.file(), path);
    }
}

QTEST_GUILESS_MAIN(TstLayoutRender)
#include "tst_layoutrender.moc"
