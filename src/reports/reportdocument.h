#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;
class QTextDocument;

namespace kalvestra::reports {

struct ReportColumn
{
    QString header;
    int width; // characters of the column on a text page
    bool alignRight = false; // numbers stand right-aligned
};

// One listing: a title, its columns and rows of cell texts. The same document goes to the
// preview, the printer and plain text pages.
class ReportDocument
{
public:
    static constexpr int PageLines = 66;
    static constexpr int LineWidth = 112;
    // Title, a blank line, the column headers and their rule head every text page.
    static constexpr int HeadingLines = 4;
    static constexpr int RowsPerPage = PageLines - HeadingLines;

    ReportDocument(QString title, QList<ReportColumn> columns);

    const QString &title() const { return m_title; }
    const QList<ReportColumn> &columns() const { return m_columns; }
    const QList<QStringList> &rows() const { return m_rows; }
    bool isEmpty() const { return m_rows.isEmpty(); }

    // A row's cells in column order; missing cells are blank, surplus ones are dropped.
    void addRow(QStringList cells);

    // Pages of exactly PageLines lines, each exactly LineWidth characters: a cell is cut to
    // its column's width, columns are one blank apart, and the line is cut or padded to the width.
    // A document without rows still gives one page with its heading.
    QList<QStringList> textPages() const;
    // The pages as one text: every line ended by '\n', a form feed before each page but the first.
    QString plainText() const;

    // The document for the preview and the printer: the title above a table with a header row.
    std::unique_ptr<QTextDocument> toTextDocument() const;
    void print(QPrinter &printer) const;

private:
    QString textLine(const QStringList &cells) const;
    QStringList heading() const;

    QString m_title;
    QList<ReportColumn> m_columns;
    QList<QStringList> m_rows;
};

} // namespace kalvestra::reports
