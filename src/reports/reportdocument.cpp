/*
 * Turns one listing into either fixed-width text pages or a rich text document. Rows are brought
 * to the number of columns as they are added, and both outputs read the same stored title, columns
 * and rows. The text path builds each line cell by cell, then pages, then one string; the other
 * path fills a table, which the printer also uses. Only the text path cuts cells to their column
 * widths.
 */
#include "reportdocument.h"

#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace kalvestra::reports {
namespace {

// Cuts from the right end in either alignment, so a right-aligned text that is too long keeps its
// first characters.
QString fitted(const QString &text, int width, bool alignRight = false)
{
    const QString cut = text.left(width);
    return alignRight ? cut.rightJustified(width, u' ') : cut.leftJustified(width, u' ');
}

} // namespace

ReportDocument::ReportDocument(QString title, QList<ReportColumn> columns)
    : m_title(std::move(title))
    , m_columns(std::move(columns))
{ }

void ReportDocument::addRow(QStringList cells)
{
    cells.resize(m_columns.size());
    m_rows.append(std::move(cells));
}

QString ReportDocument::textLine(const QStringList &cells) const
{
    QStringList parts;
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        parts << fitted(cells.value(i), m_columns[i].width, m_columns[i].alignRight);
    return fitted(parts.join(u' '), LineWidth);
}

QStringList ReportDocument::heading() const
{
    const QString title = m_title.left(LineWidth);
    // A title of 20 characters gets (112 - 20) / 2 = 46 blanks before it; the right side is padded
    // below.
    const QString centred = QString((LineWidth - title.size()) / 2, u' ') + title;
    QStringList headers;
    int ruleWidth = 0;
    for (const ReportColumn &column : m_columns) {
        headers << column.header;
        // Adds one for the blank between columns: widths 10, 20 and 8 give 10, 31 and then 40
        // dashes. The rule is held to the line width if the columns are wider.
        ruleWidth += column.width + (ruleWidth > 0 ? 1 : 0);
    }
    return {fitted(centred, LineWidth), QString(LineWidth, u' '), textLine(headers),
            fitted(QString(std::min(ruleWidth, LineWidth), u'-'), LineWidth)};
}

QList<QStringList> ReportDocument::textPages() const
{
    QList<QStringList> pages;
    const QString blank(LineWidth, u' ');
    qsizetype row = 0;
    // The test comes last so that a listing without rows still gets a page. With 62 rows to a
    // page, 62 rows fill one page and 63 make a second with one row and 61 blank lines.
    do {
        QStringList page = heading();
        for (; row < m_rows.size() && page.size() < PageLines; ++row)
            page << textLine(m_rows[row]);
        while (page.size() < PageLines)
            page << blank;
        pages << page;
    } while (row < m_rows.size());
    return pages;
}

QString ReportDocument::plainText() const
{
    QString text;
    const QList<QStringList> pages = textPages();
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0)
            text += u'\f';
        for (const QString &line : pages[p])
            text += line + u'\n';
    }
    return text;
}

std::unique_ptr<QTextDocument> ReportDocument::toTextDocument() const
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.setBlockFormat(centred);
    cursor.insertText(m_title, bold);
    // A new block with a default format ends the centring, which is meant for the title alone.
    cursor.insertBlock(QTextBlockFormat());

    // A table needs at least one column, so the title stands alone here.
    if (m_columns.isEmpty())
        return document;
    QTextTableFormat tableFormat;
    // Qt repeats header rows when a table runs over a page boundary.
    tableFormat.setHeaderRowCount(1);
    tableFormat.setCellPadding(2);
    tableFormat.setCellSpacing(0);
    tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    QTextTable *table = cursor.insertTable(int(m_rows.size()) + 1, int(m_columns.size()), tableFormat);
    for (int c = 0; c < m_columns.size(); ++c)
        table->cellAt(0, c).firstCursorPosition().insertText(m_columns[c].header, bold);
    for (int r = 0; r < m_rows.size(); ++r) {
        for (int c = 0; c < m_columns.size(); ++c) {
            // Row 0 holds the headers, so data row r sits in table row r + 1.
            QTextCursor cell = table->cellAt(r + 1, c).firstCursorPosition();
            if (m_columns[c].alignRight) {
                QTextBlockFormat right;
                right.setAlignment(Qt::AlignRight);
                cell.setBlockFormat(right);
            }
            cell.insertText(m_rows[r].value(c));
        }
    }
    return document;
}

void ReportDocument::print(QPrinter &printer) const
{
    toTextDocument()->print(&printer);
}

} // namespace kalvestra::reports
