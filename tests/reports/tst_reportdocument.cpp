/*
 * Checks how a report is laid out as fixed-width text pages and as a rich text document. The tests
 * share one three-column listing, add rows to it and compare the pages line by line with literal
 * text, so spacing, cutting and page breaks are pinned exactly. Each test builds its own report,
 * so none depends on the order they run in.
 */
#include "reports/reportdocument.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

using namespace kalvestra::reports;

namespace {

// Pads the expected text with spaces to the full line width. Longer text is not cut, so an
// overlong expectation fails the comparison instead of passing by accident.
QString line(const QString &text)
{
    return text.leftJustified(ReportDocument::LineWidth, u' ');
}

// The widths 3, 20 and 6 with one space between columns give a table 31 characters wide, the
// length of the dash rule. The flag on the last column sets its heading and values to the right.
ReportDocument categories()
{
    return ReportDocument(
        QStringLiteral("Wykaz kategorii"),
        {{QStringLiteral("Kod"), 3}, {QStringLiteral("Opis"), 20}, {QStringLiteral("Liczba"), 6, true}});
}

} // namespace

// Plain text pages of a listing (66 lines of 112 characters, the heading on every page) and the
// document the preview and the printer get.
class TstReportDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void smallReportIsOnePageOfExactLines();
    void pagesBreakEvery66Lines();
    void plainTextSeparatesPagesByFormFeed();
    void documentWithoutRowsIsItsHeading();
    void textDocumentHoldsTitleAndTable();
};

void TstReportDocument::smallReportIsOnePageOfExactLines()
{
    ReportDocument report = categories();
    report.addRow({QStringLiteral("01"), QStringLiteral("Statki pasażerskie"), QStringLiteral("12")});
    // The description has 25 characters for a column of 20, so it is cut after "przewozu" and its
    // space.
    report.addRow({QStringLiteral("02"), QStringLiteral("Masowce do przewozu zboża"), QStringLiteral("7")});
    // A row may have fewer cells than there are columns; the rest print as blanks.
    report.addRow({QStringLiteral("3")});

    const QList<QStringList> pages = report.textPages();
    // A failed QCOMPARE leaves the test function, so first() is not reached on an empty list.
    QCOMPARE(pages.size(), 1);
    const QStringList &page = pages.first();
    QCOMPARE(page.size(), ReportDocument::PageLines);
    // clang-format off
    const QStringList expected{
        line(QString(48, u' ') + QStringLiteral("Wykaz kategorii")),
        line({}),
        line(QStringLiteral("Kod Opis                 Liczba")),
        line(QStringLiteral("-------------------------------")),
        line(QStringLiteral("01  Statki pasażerskie       12")),
        line(QStringLiteral("02  Masowce do przewozu       7")),
        line(QStringLiteral("3                              ")),
    };
    // clang-format on
    QCOMPARE(page.mid(0, expected.size()), expected);
    for (qsizetype i = expected.size(); i < page.size(); ++i)
        QCOMPARE(page[i], line({}));
}

void TstReportDocument::pagesBreakEvery66Lines()
{
    ReportDocument report = categories();
    // The heading takes 4 of the 66 lines, leaving 62 for rows: 130 rows fill pages of 62, 62 and
    // 6.
    for (int i = 1; i <= 130; ++i)
        report.addRow({QString::number(i), QStringLiteral("Wiersz %1").arg(i), QString::number(i * 10)});

    const QList<QStringList> pages = report.textPages();
    QCOMPARE(pages.size(), 3);
    for (const QStringList &page : pages) {
        // Literal numbers, not the class constants, so that a changed page size fails here.
        QCOMPARE(page.size(), 66);
        QCOMPARE(page[0], line(QString(48, u' ') + QStringLiteral("Wykaz kategorii")));
        QCOMPARE(page[2], line(QStringLiteral("Kod Opis                 Liczba")));
        for (const QString &text : page)
            QCOMPARE(text.size(), 112);
    }
    QCOMPARE(pages[0][4], line(QStringLiteral("1   Wiersz 1                 10")));
    QCOMPARE(pages[0][65], line(QStringLiteral("62  Wiersz 62               620")));
    QCOMPARE(pages[1][4], line(QStringLiteral("63  Wiersz 63               630")));
    QCOMPARE(pages[2][4], line(QStringLiteral("125 Wiersz 125             1250")));
    QCOMPARE(pages[2][9], line(QStringLiteral("130 Wiersz 130             1300")));
    QCOMPARE(pages[2][10], line({}));
}

void TstReportDocument::plainTextSeparatesPagesByFormFeed()
{
    ReportDocument report = categories();
    // 63 rows is the smallest count that needs a second page.
    for (int i = 1; i <= 63; ++i)
        report.addRow({QString::number(i)});

    const QStringList lines = report.plainText().split(u'\n');
    // Two pages of 66 lines, each ended by a line break; the second opens with a form feed.
    QCOMPARE(lines.size(), 2 * 66 + 1);
    QCOMPARE(lines.last(), QString());
    QCOMPARE(lines[65], line(QStringLiteral("62")));
    // The form feed shares the title's line, which is therefore one character longer than the
    // others.
    QCOMPARE(lines[66], u'\f' + line(QString(48, u' ') + QStringLiteral("Wykaz kategorii")));
    QCOMPARE(lines[70], line(QStringLiteral("63")));
}

void TstReportDocument::documentWithoutRowsIsItsHeading()
{
    const ReportDocument report = categories();
    QVERIFY(report.isEmpty());
    const QList<QStringList> pages = report.textPages();
    QCOMPARE(pages.size(), 1);
    // Even with no rows the heading is complete and the page is filled with blank lines.
    QCOMPARE(pages[0][3], line(QStringLiteral("-------------------------------")));
    QCOMPARE(pages[0][4], line({}));
}

void TstReportDocument::textDocumentHoldsTitleAndTable()
{
    ReportDocument report = categories();
    report.addRow({QStringLiteral("01"), QStringLiteral("Statki pasażerskie"), QStringLiteral("12")});

    const std::unique_ptr<QTextDocument> document = report.toTextDocument();
    QCOMPARE(document->begin().text(), QStringLiteral("Wykaz kategorii"));
    const QList<QTextFrame *> frames = document->rootFrame()->childFrames();
    QCOMPARE(frames.size(), 1);
    auto *table = qobject_cast<QTextTable *>(frames.first());
    // Stops the test before a null table is used, should the frame be of another kind.
    QVERIFY(table);
    // The column headings are row 0, so the single report row is row 1.
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 3);
    const auto cellText = [table](int row, int column) {
        QTextTableCell cell = table->cellAt(row, column);
        QTextCursor c = cell.firstCursorPosition();
        // Keeping the anchor at the cell's start selects its whole content.
        c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return c.selectedText();
    };
    QCOMPARE(cellText(0, 1), QStringLiteral("Opis"));
    QCOMPARE(cellText(1, 1), QStringLiteral("Statki pasażerskie"));
    QCOMPARE(cellText(1, 2), QStringLiteral("12"));
}

QTEST_GUILESS_MAIN(TstReportDocument)
#include "tst_reportdocument.moc"
