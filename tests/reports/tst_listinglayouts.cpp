/*
 * Renders the three listing layouts with invented rows and compares the printed lines with text
 * written out in full. Each test fills its own ReportData, starting from the values common to all
 * callers, renders a Layout into a Document and reads the pages line by line; where the text file
 * matters, the document then goes through a shared check of its plain text. The expected strings
 * fix wording and column positions alike, so a change to a layout's text or widths has to be
 * matched here. Pages and lines are indexed from 0, and no state passes from one test to the next.
 */
#include "core/codepage.h"
#include "reports/layout.h"

#include <QDate>
#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kalvestra;
using namespace kalvestra::reports;

namespace {

Layout listing(const QString &name)
{
    // KALVESTRA_REPORTS_DIR has to be defined by the build as a string literal, because
    // QStringLiteral accepts nothing else.
    return Layout::load(QDir(QStringLiteral(KALVESTRA_REPORTS_DIR)).filePath(layoutFileName(name)));
}

// What every caller's dialog gives a layout: the context, the agent and the reporting company.
ReportData commonData()
{
    ReportData data;
    data.setValue(u"pelport"_s, u"PLGDY"_s);
    data.setValue(u"pelport_naz"_s, u"Gdynia"_s);
    // The month goes in both as a number and as a word: the empty month listing prints 12/2024,
    // while the month listing's heading prints "grudzień".
    data.setValue(u"pelrok"_s, u"2024"_s);
    data.setValue(u"pelmies"_s, u"12"_s);
    data.setValue(u"miesiac"_s, u"grudzień"_s);
    data.setValue(u"pel_agent"_s, u"Jan Kowalski"_s);
    // Dates are handed over as QDate, not as text; the listings print this one as 03.01.2025.
    data.setValue(u"dzisiaj"_s, QDate(2025, 1, 3));
    // Names and values pair up by position, so both lists must keep the same order and length. The
    // signature is made from these agenci fields; pel_agent above is a separate value, which a
    // change here does not touch.
    data.setValues({u"agenci.imie_a"_s, u"agenci.nazwisko_a"_s, u"agenci.telefon"_s, u"agenci.email"_s},
                   {u"Jan"_s, u"Kowalski"_s, u"58 620 00 00"_s, u"jan.kowalski@baltica.pl"_s});
    data.setValues({u"sprawozd.nazwa"_s, u"sprawozd.miasto"_s, u"sprawozd.regon"_s},
                   {u"Agencja Morska BALTICA Sp. z o.o."_s, u"Gdynia"_s, u"123456785"_s});
    return data;
}

// Builds the month listing's table from a count alone, so that a test can work out any row from
// its number. With 0 the table still exists with its columns but has no rows, which is the case of
// a month without reports.
ReportData monthData(int reports)
{
    ReportData data = commonData();
    RowSet zesta{{u"a1"_s, u"nazwa_stat"_s, u"nr_statku"_s, u"kod_ban4"_s, u"data_r"_s, u"kierunek"_s}, {}};
    for (int i = 1; i <= reports; ++i) {
        // Values follow the column order above. For i = 150 this gives STATEK 150, number 9300150,
        // flag PL (150 divides by 3), 11.12.2024 (150 % 28 is 10, plus 1) and direction 2, as 150
        // is even. The day stays within 1 to 28, so the date is valid for any i.
        zesta.rows.append({u"1"_s, u"STATEK %1"_s.arg(i, 3, 10, QChar(u'0')), u"93%1"_s.arg(i, 5, 10, QChar(u'0')),
                           i % 3 ? u"MLT"_s : u"PL"_s, QDate(2024, 12, 1 + i % 28), i % 2 ? u"1"_s : u"2"_s});
    }
    data.setRows(u"zesta"_s, std::move(zesta));
    return data;
}

// The signature at the foot of every page: the e-mail on a line of its own, so that the longest
// names, number and e-mail the agent's fields hold all fit in the page's width.
const QStringList Signature{u"Sporządził: Jan Kowalski   tel. 58 620 00 00"_s, u"e-mail: jan.kowalski@baltica.pl"_s};

// Keeps the text of the lines and drops their bold flag; a test that cares about bold has to read
// the Page itself.
QStringList textsOf(const Page &page)
{
    QStringList lines;
    for (const Line &line : page)
        lines << line.text;
    return lines;
}

// The text file the output dialog writes: pages of at most 66 lines of at most 112 characters,
// no line ending in a blank.
void checkTextPages(const Document &document)
{
    const QStringList pages = document.plainText().split(u'\f');
    // Form feeds stand between pages and not after the last one, so splitting at them gives
    // exactly as many pieces as the document has pages.
    QCOMPARE(pages.size(), document.pages().size());
    for (const QString &page : pages) {
        QVERIFY(page.endsWith(u"\r\n"_s));
        // The closing line break is cut off before splitting. Left in, it would add an empty last
        // entry, and a full page of 66 lines would count as 67.
        const QStringList lines = page.chopped(2).split(u"\r\n"_s);
        QVERIFY(lines.size() <= 66);
        for (const QString &line : lines) {
            QVERIFY2(line.size() <= 112, qPrintable(line));
            QVERIFY2(!line.endsWith(u' '), qPrintable(line));
        }
    }
    // The headings' Polish letters are in code page 1250: the text file can be written in it.
    QCOMPARE(decode(document.encodedText(TextEncoding::Cp1250), CodePage::Cp1250), document.plainText());
}

} // namespace

// The listings of the month, of the entry/exit control and of a dispatch package, rendered with
// rows as their callers give them.
class TstListingLayouts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void monthListingRunsOverPages();
    void monthListingWithoutReports();
    void controlListsTheShipsInError();
    void packageListingListsItsShips();
    // Qt Test pairs a slot with the one of the same name plus _data: that one runs first, and the
    // test then runs once for each row it adds. Renaming one means renaming the other.
    void packageListingShowsTheWholeFileName_data();
    void packageListingShowsTheWholeFileName();
    void signatureShowsTheLongestFieldsWhole_data();
    void signatureShowsTheLongestFieldsWhole();
};

// 150 rows are enough for two full pages and a partly filled third: 56 + 56 + 38. That shows the
// heading and signature repeated on each page and the total held back until the end.
void TstListingLayouts::monthListingRunsOverPages()
{
    const Document document = listing(u"zestawik"_s).render(monthData(150));

    // QCOMPARE leaves the test when it fails, so the loop below can index three pages without a
    // check of its own.
    QCOMPARE(document.pages().size(), 3);
    const QString heads = u"Nazwa statku                        Nr kodowy Bandera Data       Kierunek"_s;
    QStringList rows;
    for (int p = 0; p < 3; ++p) {
        const Page &page = document.pages()[p];
        QCOMPARE(page.size(), 66);
        // The company's 33 characters, 64 blanks and the date's 15 make 112, so the date ends at
        // the page's right edge.
        QCOMPARE(page[0].text, u"Agencja Morska BALTICA Sp. z o.o."_s + QString(64, u' ') + u"Dnia 03.01.2025"_s);
        QCOMPARE(page[1].text.trimmed(), u"ZESTAWIENIE ZGŁOSZEŃ WEJŚCIA/ WYJŚCIA STATKÓW"_s);
        QVERIFY(page[1].bold);
        QCOMPARE(page[2].text,
                 u"Port: PLGDY Gdynia                                        Miesiąc: grudzień     2024"
                 u"                 Strona:   %1"_s.arg(p + 1));
        QCOMPARE(page[5].text, heads);
        QVERIFY(page[5].bold);
        // The extra parentheses are needed: without them the preprocessor would take the comma
        // inside the braces as one between macro arguments.
        QCOMPARE((QStringList{page[64].text, page[65].text}), Signature);
        for (const Line &line : page) {
            if (line.text.startsWith(u"STATEK "_s))
                rows << line.text;
        }
    }
    // Checked before rows[149] is read. Rows were collected in page order, so the loop further
    // down also proves that none is lost, doubled or out of order at a page break.
    QCOMPARE(rows.size(), 150);
    QCOMPARE(rows[0], u"STATEK 001                          9300001   MLT     02.12.2024 1 - wejście"_s);
    QCOMPARE(rows[1], u"STATEK 002                          9300002   MLT     03.12.2024 2 - wyjście"_s);
    QCOMPARE(rows[149], u"STATEK 150                          9300150   PL      11.12.2024 2 - wyjście"_s);
    for (int i = 0; i < 150; ++i)
        QVERIFY(rows[i].startsWith(u"STATEK %1 "_s.arg(i + 1, 3, 10, QChar(u'0'))));
    // Page 1 holds 56 rows under the heads, page 2 the next 56 from its line 7 on.
    QCOMPARE(document.pages()[1][7].text.left(10), u"STATEK 057"_s);
    const QStringList last = textsOf(document.pages()[2]);
    // The total is printed once, after the last row, and counts the rows of all pages rather than
    // those of the last one.
    QCOMPARE(last.count(u"Liczba zgłoszeń: 150"_s), 1);
    QCOMPARE(textsOf(document.pages()[0]).filter(u"Liczba zgłoszeń"_s), QStringList());
    checkTextPages(document);
}

void TstListingLayouts::monthListingWithoutReports()
{
    const Document document = listing(u"zestawik"_s).render(monthData(0));
    QCOMPARE(document.pages().size(), 1);
    const QStringList lines = textsOf(document.pages().first());
    QCOMPARE(lines[5], u"Brak zgłoszeń w miesiącu 12/2024."_s);
    QVERIFY(lines.filter(u"Nazwa statku"_s).isEmpty());
    QVERIFY(lines.filter(u"Liczba zgłoszeń"_s).isEmpty());
    QCOMPARE(lines.mid(lines.size() - 2), Signature);
    checkTextPages(document);
}

void TstListingLayouts::controlListsTheShipsInError()
{
    ReportData data = commonData();
    // The month under control differs on purpose from the context's month, 12: the heading has to
    // show 11/2024, which proves that it comes from mc and rok and not from pelmies.
    data.setValue(u"mc"_s, u"11"_s);
    data.setValue(u"rok"_s, u"2024"_s);
    const QStringList columns{u"nr_statku"_s, u"nr_wywolaw"_s,   u"nazwa"_s, u"bandera"_s, u"typ_statku"_s,
                              u"nosnosc"_s,   u"kraj_przewoz"_s, u"suma1"_s, u"suma2"_s};
    // clang-format off
    const QList<QVariantList> errors{
        {u"9312345"_s, u"SQFD2"_s, u"NORDIC STAR"_s, u"Malta"_s, u"10"_s, 12500, u"Niemcy"_s, 3, 1},
        {u"7654321"_s, u"SPAB"_s, u"ŁADA GDAŃSKA"_s, u"Polska"_s, u"20"_s, 980, u"Polska"_s, 0, 2},
    };
    // clang-format on
    QList<QVariantList> all = errors;
    // These two ships, with 1/1 and 2/1 calls, differ by no more than one and so are no errors.
    // They go into list_wej only, which feeds the count of all ships.
    all.append({u"1111111"_s, u"SPCD"_s, u"HEL"_s, u"Polska"_s, u"30"_s, 100, u"Polska"_s, 1, 1});
    all.append({u"2222222"_s, u"SPEF"_s, u"JURATA"_s, u"Polska"_s, u"30"_s, 120, u"Polska"_s, 2, 1});
    // The layout does not pick out the errors; it prints the rows of kont_wej as given. The totals
    // come from them alone: 3 + 0 = 3 and 1 + 2 = 3, where all four ships would give 6 and 5.
    data.setRows(u"kont_wej"_s, RowSet{columns, errors});
    data.setRows(u"list_wej"_s, RowSet{columns, all});

    const Document document = listing(u"kontrol_wej"_s).render(data);
    QCOMPARE(document.pages().size(), 1);
    const QStringList lines = textsOf(document.pages().first());
    // clang-format off
    const QStringList expected{
        u"Agencja Morska BALTICA Sp. z o.o."_s + QString(64, u' ') + u"Dnia 03.01.2025"_s,
        QString(37, u' ') + u"WYKAZ BŁĘDÓW WEJŚCIA/ WYJŚCIA STATKÓW"_s,
        u"Port: PLGDY Gdynia                                        Miesiąc kontroli: 11/2024                  Strona:   1"_s,
        u"Agent: Jan Kowalski"_s,
        QString(),
        u"Statki, których liczba wejść różni się od liczby wyjść o więcej niż jedno zawinięcie:"_s,
        QString(),
        u"Nr kod. Sygnał    Nazwa statku                   Bandera              Typ Nośność Kraj przewoźnika     Wej. Wyj."_s,
        u"------- --------- ------------------------------ -------------------- --- ------- -------------------- ---- ----"_s,
        u"9312345 SQFD2     NORDIC STAR                    Malta                10   12 500 Niemcy                  3    1"_s,
        u"7654321 SPAB      ŁADA GDAŃSKA                   Polska               20      980 Polska                  0    2"_s,
        u"------- --------- ------------------------------ -------------------- --- ------- -------------------- ---- ----"_s,
        u"Razem"_s + QString(98, u' ') + u"   3    3"_s,
        u"Statków z błędami: 2, wszystkich statków w miesiącu: 4"_s,
    };
    // clang-format on
    QCOMPARE(lines.mid(0, expected.size()), expected);
    QCOMPARE(lines.size(), 66);
    QCOMPARE(lines.mid(lines.size() - 2), Signature);
    checkTextPages(document);

    // Replaces only the error rows; list_wej still holds four ships. The message and the missing
    // heads therefore depend on kont_wej alone.
    data.setRows(u"kont_wej"_s, RowSet{columns, {}});
    const QStringList clean = textsOf(listing(u"kontrol_wej"_s).render(data).pages().first());
    QCOMPARE(clean[7], u"Nie wykryto błędów wejścia/ wyjścia."_s);
    QVERIFY(clean.filter(u"Nr kod."_s).isEmpty());
}

void TstListingLayouts::packageListingListsItsShips()
{
    ReportData data = commonData();
    data.setValue(u"pel_plik"_s, u"PLGDY_20250103.pak"_s);
    data.setValue(u"zm__wys1"_s, u"PLGDY"_s);
    data.setValue(u"zm__wys2"_s, u"5831234567"_s);
    data.setValue(u"zm__wys3"_s, QDate(2025, 1, 3));
    data.setValue(u"zm__wys4"_s, 8);
    // The count arrives as text already padded to five characters, and the heading prints it with
    // its blanks. It is separate from the total at the foot, which counts the rows of list1: 2
    // here against 3 there, since the blank row is counted too.
    data.setValue(u"zm__wys5"_s, u"    2"_s);
    data.setValue(u"zm__wys6"_s, u"12345678500000"_s);
    const QStringList columns{u"kod_portu"_s,  u"nr_form"_s,    u"rok"_s,        u"mc"_s,       u"id_a"_s,
                              u"nr_statku"_s,  u"nr_wywolaw"_s, u"nazwa_stat"_s, u"kod_ban4"_s, u"kierunek"_s,
                              u"liczba_lad"_s, u"liczba_bal"_s, u"data_r"_s};
    // clang-format off
    const QList<QVariantList> rows{
        {u"PLGDY"_s, u"0001224"_s, u"2024"_s, u"12"_s, u"12345678500000"_s, u"9312345"_s, u"SQFD2"_s,
         u"NORDIC STAR"_s, u"MLT"_s, u"1"_s, 1, 0, QDate(2024, 12, 2)},
        // A dispatch-list row whose report is not in the package: nothing but blanks.
        QVariantList(13),
        {u"PLGDY"_s, u"0001324"_s, u"2024"_s, u"12"_s, u"12345678500000"_s, u"7654321"_s, u"SPAB"_s,
         u"ŁADA GDAŃSKA"_s, u"PL"_s, u"2"_s, 2, 1, QDate(2024, 12, 14)},
    };
    // clang-format on
    data.setRows(u"list1"_s, RowSet{columns, rows});

    // The blank row still takes a line of its own, empty once its trailing blanks are gone, and
    // adds nothing to the sums: 1 + 2 = 3 and 0 + 1 = 1.
    const Document document = listing(u"list1"_s).render(data);
    QCOMPARE(document.pages().size(), 1);
    const QStringList lines = textsOf(document.pages().first());
    // clang-format off
    const QStringList expected{
        u"Agencja Morska BALTICA Sp. z o.o."_s + QString(64, u' ') + u"Dnia 03.01.2025"_s,
        QString(40, u' ') + u"LISTA STATKÓW Z PLIKU DO WYSYŁKI"_s,
        u"Plik: PLGDY_20250103.pak"_s,
        u"Port: PLGDY Gdynia"_s + QString(83, u' ') + u"Strona:   1"_s,
        u"NIP agenta: 5831234567      Symbol sprawozdawcy: 12345678500000   Data wysłania: 03.01.2025"_s,
        u"Liczba zgłoszeń:     2   Liczba plików: 8"_s,
        QString(),
        u"Nr form. Rok  Mc Nr kod. Sygnał    Nazwa statku                        Bandera L.lad. L.bal. Data       Kierunek"_s,
        u"-------- ---- -- ------- --------- ----------------------------------- ------- ------ ------ ---------- --------"_s,
        u"0001224  2024 12 9312345 SQFD2     NORDIC STAR                         MLT          1      0 02.12.2024 wejście"_s,
        QString(),
        u"0001324  2024 12 7654321 SPAB      ŁADA GDAŃSKA                        PL           2      1 14.12.2024 wyjście"_s,
        u"-------- ---- -- ------- --------- ----------------------------------- ------- ------ ------ ---------- --------"_s,
        u"Razem zgłoszeń: 3"_s + QString(62, u' ') + u"     3      1"_s,
    };
    // clang-format on
    QCOMPARE(lines.mid(0, expected.size()), expected);
    QCOMPARE(lines.mid(lines.size() - 2), Signature);
    checkTextPages(document);
}

void TstListingLayouts::packageListingShowsTheWholeFileName_data()
{
    // QFETCH finds the column by this name and type, so both must match the variable it declares
    // in the test.
    QTest::addColumn<QString>("name");
    // The dispatch's long and short default names, and one typed at length.
    QTest::newRow("long default") << u"12345678500000_PLGDY_20250103_14-05-09.pak"_s;
    QTest::newRow("short default") << u"1234567850000020250103.pak"_s;
    // At 80 characters, 86 with "Plik: " before it, the name still fits in the 112 of a line.
    QTest::newRow("typed") << u"wysyłka do kapitanatu za grudzień 2024, poprawiona po kontroli wejść i wyjść.pak"_s;
}

void TstListingLayouts::packageListingShowsTheWholeFileName()
{
    QFETCH(QString, name);
    ReportData data = commonData();
    data.setValue(u"pel_plik"_s, name);
    data.setValue(u"zm__wys1"_s, u"PLGDY"_s);
    data.setValue(u"zm__wys2"_s, u"5831234567"_s);
    data.setValue(u"zm__wys3"_s, QDate(2025, 1, 3));
    data.setValue(u"zm__wys4"_s, 8);
    data.setValue(u"zm__wys5"_s, u"    0"_s);
    data.setValue(u"zm__wys6"_s, u"12345678500000"_s);
    data.setRows(u"list1"_s,
                 RowSet{{u"kod_portu"_s, u"nr_form"_s, u"rok"_s, u"mc"_s, u"id_a"_s, u"nr_statku"_s, u"nr_wywolaw"_s,
                         u"nazwa_stat"_s, u"kod_ban4"_s, u"kierunek"_s, u"liczba_lad"_s, u"liczba_bal"_s, u"data_r"_s},
                        {}});

    const QStringList lines = textsOf(listing(u"list1"_s).render(data).pages().first());
    // The whole line has to be equal, so a name that is cut, wrapped or followed by other text
    // fails. The message then shows the full page.
    QVERIFY2(lines.contains(u"Plik: "_s + name), qPrintable(lines.join(u'\n')));
}

void TstListingLayouts::signatureShowsTheLongestFieldsWhole_data()
{
    QTest::addColumn<QString>("layout");

    QTest::newRow("month listing") << u"zestawik"_s;
    QTest::newRow("control") << u"kontrol_wej"_s;
    QTest::newRow("package listing") << u"list1"_s;
}

// First name 20, surname 35, telephone 15 and e-mail 40 characters: as much as the agent's fields hold.
void TstListingLayouts::signatureShowsTheLongestFieldsWhole()
{
    QFETCH(QString, layout);

    // Each layout's own data, without rows.
    ReportData data = monthData(0);
    // One set of data serves all three layouts, so it holds the values and empty tables of each;
    // the ones a layout does not use do no harm.
    data.setValue(u"mc"_s, u"12"_s);
    data.setValue(u"rok"_s, u"2024"_s);
    const QStringList ships{u"nr_statku"_s, u"nr_wywolaw"_s,   u"nazwa"_s, u"bandera"_s, u"typ_statku"_s,
                            u"nosnosc"_s,   u"kraj_przewoz"_s, u"suma1"_s, u"suma2"_s};
    data.setRows(u"kont_wej"_s, RowSet{ships, {}});
    data.setRows(u"list_wej"_s, RowSet{ships, {}});
    data.setValue(u"pel_plik"_s, u"PLGDY_20250103.pak"_s);
    for (const QString &variable : {u"zm__wys1"_s, u"zm__wys2"_s, u"zm__wys5"_s, u"zm__wys6"_s})
        data.setValue(variable, QString());
    data.setValue(u"zm__wys3"_s, QDate(2025, 1, 3));
    data.setValue(u"zm__wys4"_s, 0);
    data.setRows(u"list1"_s,
                 RowSet{{u"kod_portu"_s, u"nr_form"_s, u"rok"_s, u"mc"_s, u"id_a"_s, u"nr_statku"_s, u"nr_wywolaw"_s,
                         u"nazwa_stat"_s, u"kod_ban4"_s, u"kierunek"_s, u"liczba_lad"_s, u"liczba_bal"_s, u"data_r"_s},
                        {}});
    const QString firstName = u"KRZYSZTOF-BONAWENTUR"_s;
    const QString surname = u"SZCZEBRZESZYŃSKI-WIERZBIĘTA-KOWALCZ"_s;
    const QString phone = u"+48 58 620 0000"_s;
    const QString email = u"krzysztof.szczebrzeszynski@baltica-gd.pl"_s;
    // These checks guard the test's own data: a shortened sample would let the test pass without
    // trying the full width. The name line comes to 12 + 20 + 1 + 35 + 8 + 15 = 91 characters and
    // the e-mail line to 48, so both on one line would exceed 112.
    QCOMPARE(firstName.size(), 20);
    QCOMPARE(surname.size(), 35);
    QCOMPARE(phone.size(), 15);
    QCOMPARE(email.size(), 40);
    // Overwrites the short values from commonData. pel_agent keeps its old name, so the signature
    // can pass only if it is built from these four fields.
    data.setValues({u"agenci.imie_a"_s, u"agenci.nazwisko_a"_s, u"agenci.telefon"_s, u"agenci.email"_s},
                   {firstName, surname, phone, email});
    const QStringList lines = textsOf(listing(layout).render(data).pages().first());
    QCOMPARE(
        lines.mid(lines.size() - 2),
        (QStringList{u"Sporządził: "_s + firstName + u' ' + surname + u"   tel. "_s + phone, u"e-mail: "_s + email}));
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstListingLayouts)
#include "tst_listinglayouts.moc"
