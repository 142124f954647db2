/*
 * Holds finished pages of text lines and turns them into plain text, encoded bytes or painted
 * sheets. The constructor fits each line to the page width once, so the output methods can take
 * the lines as they stand. Painting measures a monospaced font on the target device and draws each
 * line at a height given by its index. The text route joins the same lines with line ends and form
 * feeds and then encodes the result.
 */
#include "document.h"

#include "core/codepage.h"
#include "layout.h"
#include "valuetext.h"

#include <QFontMetricsF>
#include <QPageRanges>
#include <QPagedPaintDevice>
#include <QPainter>
#include <cmath>

namespace kalvestra::reports {
namespace {

// The family may not be installed, so the style hint and the fixed pitch steer Qt's font matching
// towards another monospaced one.
QFont pageFont(double pointSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// The largest type in which `columns` characters fit the width and `rows` lines the height.
// Glyph metrics do not grow exactly in proportion (hinting), so the first estimate is checked.
double fittingPointSize(QPaintDevice &device, double width, double height, int columns, int rows)
{
    // The starting size matters little, since the first pass only measures how far it is from
    // fitting.
    double size = 10;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const QFontMetricsF metrics(pageFont(size, false), &device);
        const QFontMetricsF boldMetrics(pageFont(size, true), &device);
        const double advance = std::max(metrics.horizontalAdvance(u'M'), boldMetrics.horizontalAdvance(u'M'));
        const double lineHeight = std::max(metrics.height(), boldMetrics.height());
        // Above 1 there is room to spare; below 1 the tighter direction overflows. 112 columns of
        // 8 units need 896, so a width of 800 gives about 0.89 and 10 points become about 8.9.
        const double scale = std::min(width / (columns * advance), height / (rows * lineHeight));
        if (attempt > 0 && scale >= 1)
            return size;
        // The first pass may enlarge or shrink the type. Later ones only shrink it, by 1 % more
        // than measured, so that rounding does not leave it just too large.
        size *= attempt == 0 ? scale : scale * 0.99;
    }
    return size;
}

} // namespace

Document::Document(QList<Page> pages, int pageLines, int lineWidth)
    : m_pages(std::move(pages))
    , m_pageLines(pageLines)
    , m_lineWidth(lineWidth)
{
    for (Page &page : m_pages) {
        for (Line &line : page)
            line.text = detail::fittedLine(std::move(line.text), m_lineWidth);
    }
}

// The added pages need no new fitting: their lines were cut to a width that is no greater than the
// new maximum.
void Document::append(const Document &other)
{
    m_pages += other.m_pages;
    m_pageLines = std::max(m_pageLines, other.m_pageLines);
    m_lineWidth = std::max(m_lineWidth, other.m_lineWidth);
    if (m_title.isEmpty())
        m_title = other.m_title;
}

QString Document::plainText() const
{
    QString text;
    for (qsizetype p = 0; p < m_pages.size(); ++p) {
        if (p > 0)
            text += u'\f';
        for (const Line &line : m_pages[p]) {
            text += line.text;
            text += QStringLiteral("\r\n");
        }
    }
    return text;
}

QByteArray Document::encodedText(TextEncoding encoding) const
{
    const QString text = plainText();
    if (encoding == TextEncoding::Utf8)
        return text.toUtf8();
    // The whole text is checked before anything is encoded, so a failure leaves no partial result.
    for (const QChar c : text) {
        if (!isEncodable(c, CodePage::Cp1250))
            throw EncodingError(c);
    }
    return encoded(text, CodePage::Cp1250);
}

void Document::paint(QPagedPaintDevice &device) const
{
    // Qt lays a sheet out in whole points, so the least margin is rounded up to one.
    const double least = std::ceil(MinMarginMm * 72 / 25.4);
    const QMarginsF margins = device.pageLayout().margins(QPageLayout::Point);
    // 10 mm is 28.35 points, which makes 29 the least margin. It is set before the painter starts,
    // and the width and height read below already leave the margins out.
    device.setPageMargins(QMarginsF(std::max(margins.left(), least), std::max(margins.top(), least),
                                    std::max(margins.right(), least), std::max(margins.bottom(), least)),
                          QPageLayout::Point);
    QPainter painter(&device);
    if (!painter.isActive())
        return;
    const double width = device.width();
    const double height = device.height();
    if (width <= 0 || height <= 0 || m_pageLines <= 0 || m_lineWidth <= 0)
        return;
    const double pointSize = fittingPointSize(device, width, height, m_lineWidth, m_pageLines);
    const QFont regular = pageFont(pointSize, false);
    const QFont bold = pageFont(pointSize, true);
    // drawText() takes the baseline, so without the ascent the first line would stand above the
    // printable area. Bold lines use the regular ascent too, which keeps the baselines evenly
    // spaced.
    const double ascent = QFontMetricsF(regular, &device).ascent();
    // Lines spread evenly down the sheet, as on a line printer.
    const double step = height / m_pageLines;

    const QPageRanges ranges = device.pageRanges();
    bool first = true;
    for (qsizetype p = 0; p < m_pages.size(); ++p) {
        // Ranges count pages from 1, and an empty set of ranges selects them all.
        if (!ranges.isEmpty() && !ranges.contains(int(p) + 1))
            continue;
        // The painter already begins on a sheet, so a new one is needed only from the second
        // painted page on: with the range 3-4, page 3 takes the first sheet.
        if (!first)
            device.newPage();
        first = false;
        bool isBold = false;
        painter.setFont(regular);
        const Page &page = m_pages[p];
        for (qsizetype i = 0; i < page.size(); ++i) {
            const Line &line = page[i];
            // A skipped line still counts in i, so blank lines keep their space.
            if (line.text.isEmpty())
                continue;
            // isBold has to mirror the font last set on the painter, which is why both are reset
            // together for each page.
            if (line.bold != isBold) {
                isBold = line.bold;
                painter.setFont(isBold ? bold : regular);
            }
            painter.drawText(QPointF(0, double(i) * step + ascent), line.text);
        }
    }
}

} // namespace kalvestra::reports
