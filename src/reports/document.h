#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QPagedPaintDevice;

namespace kalvestra::reports {

// A line of a page: its text (never longer than the page is wide) and whether it stands out.
struct Line
{
    QString text;
    bool bold = false;

    bool operator==(const Line &) const = default;
};

using Page = QList<Line>;

enum class TextEncoding { Utf8, Cp1250 };

// A layout rendered with its data: pages of lines of a fixed-width type, the same pages for the
// preview, the printer, PDF and text files, so that what the user sees is what every output gets.
class Document
{
public:
    static constexpr int DefaultPageLines = 66;
    static constexpr int DefaultLineWidth = 112;

    // The most one report may hold, whatever its layouts and data, so that a layout or a row set
    // without end cannot take the memory and the disk; a form takes a page or two, and a month's
    // listing of a busy port stays far below. The character cells (every page's lines times its
    // width) bound the pages by their size: at most 10 000 pages of 66 x 112, fewer of larger
    // ones (73 of the largest, 1000 x 1000). So a document holds at most 73 920 000 characters,
    // its text file at most 3 bytes of UTF-8 a cell and 2 a line for the line end, and its PDF
    // and print job at most 10 000 sheets.
    static constexpr int MaxPages = 10000;
    static constexpr qint64 MaxCells = qint64(MaxPages) * DefaultPageLines * DefaultLineWidth;

    // The least margin of every sheet on each side, in millimetres: office printers that cannot
    // print near the edge would otherwise cut off a frame's edges and the page numbers.
    static constexpr double MinMarginMm = 10;

    Document(QList<Page> pages = {}, int pageLines = DefaultPageLines, int lineWidth = DefaultLineWidth);

    // The report's name, given to the PDF and the print job: the name of its (first) layout.
    const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    const QList<Page> &pages() const { return m_pages; }
    int pageLines() const { return m_pageLines; }
    int lineWidth() const { return m_lineWidth; }
    // The character cells of the pages, counted against MaxCells.
    qint64 cells() const { return qint64(m_pages.size()) * m_pageLines * m_lineWidth; }

    // The other document's pages after this one's (a report of two layouts); the page size of
    // the wider and longer of the two. The title stays this one's, unless it has none.
    void append(const Document &other);

    // The pages as text: every line right-trimmed and ended by "\r\n", a form feed before every
    // page but the first.
    QString plainText() const;
    // That text in the encoding. Throws EncodingError (naming the first character) when the
    // code page cannot hold a character of it: nothing is ever written as '?'.
    QByteArray encodedText(TextEncoding encoding) const;

    // Every page on its own sheet of the device (a QPrinter or a QPdfWriter), in a monospaced
    // type sized so that a whole page of lines fits the sheet's printable area. The device's
    // margins are widened to MinMarginMm where they are narrower; the type then shrinks with the
    // printable area, so every page keeps its proportions and all of its lines (on A4 the type of
    // 66 lines of 112 characters is about 6 % smaller than within Qt's own margins of 3.5 mm).
    void paint(QPagedPaintDevice &device) const;

private:
    QList<Page> m_pages;
    int m_pageLines;
    int m_lineWidth;
    QString m_title;
};

} // namespace kalvestra::reports
