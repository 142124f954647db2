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

    Document(QList<Page> pages = {}, int pageLines = DefaultPageLines, int lineWidth = DefaultLineWidth);

    const QList<Page> &pages() const { return m_pages; }
    int pageLines() const { return m_pageLines; }
    int lineWidth() const { return m_lineWidth; }

    // The other document's pages after this one's (a report of two layouts); the page size of
    // the wider and longer of the two.
    void append(const Document &other);

    // The pages as text: every line right-trimmed and ended by "\r\n", a form feed before every
    // page but the first.
    QString plainText() const;
    // That text in the encoding. Throws EncodingError (naming the first character) when the
    // code page cannot hold a character of it: nothing is ever written as '?'.
    QByteArray encodedText(TextEncoding encoding) const;

    // Every page on its own sheet of the device (a QPrinter or a QPdfWriter), in a monospaced
    // type sized so that a whole page of lines fits the sheet's printable area.
    void paint(QPagedPaintDevice &device) const;

private:
    QList<Page> m_pages;
    int m_pageLines;
    int m_lineWidth;
};

} // namespace kalvestra::reports
