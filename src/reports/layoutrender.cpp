/*
 * Turns a parsed layout and its data into pages in three stages: binding, counting and rendering.
 * Binding resolves each field to a constant, a column index or the page number, and collects
 * errors instead of throwing at the first. The paginator then goes over the same compiled items
 * twice, first to check the page limit and then to make the lines at the same breaks. Compiled
 * pieces hold pointers to the layout's fields and the data's row sets, so both must outlive the
 * render.
 */
#include "layoutmodel.h"
#include "valuetext.h"

#include <optional>

namespace kalvestra::reports::detail {
namespace {

// Where a field takes its value from, found once before any page is made.
struct Binding
{
    enum class Source { Constant, Column, Page };
    Source source = Source::Constant;
    QVariant constant;
    qsizetype column = -1;
};

// With a null field this is literal text; otherwise the field gives the format and the binding the
// value.
struct CompiledSegment
{
    QString literal;
    const Field *field = nullptr;
    Binding binding;
};

struct CompiledLine
{
    bool bold = false;
    QList<CompiledSegment> segments;
};

struct CompiledBlock
{
    QList<CompiledLine> lines;
    int height() const { return int(lines.size()); }
};

struct CompiledBand
{
    // Null only when the set is unknown; that error is thrown before the band is laid out.
    const RowSet *rows = nullptr;
    std::optional<CompiledBlock> header;
    CompiledBlock row;
    std::optional<CompiledBlock> footer;
    std::optional<CompiledBlock> empty;
};

using CompiledItem = std::variant<CompiledBlock, CompiledBand, NewPage>;

// Binds every field of the layout to the data. Of the names the data do not hold, the one on
// the earliest line of the file is reported, whatever the order of the blocks.
class Compiler
{
public:
    Compiler(const LayoutModel &layout, const ReportData &data)
        : m_layout(layout)
        , m_data(data)
    { }

    std::optional<CompiledBlock> block(const std::optional<Block> &block, const RowSet *band = nullptr)
    {
        if (!block)
            return std::nullopt;
        return compile(*block, band);
    }

    // A null band makes names resolve against the data's single values alone, as for page headers,
    // page footers and text outside bands.
    CompiledBlock compile(const Block &block, const RowSet *band)
    {
        CompiledBlock compiled;
        compiled.lines.reserve(block.lines.size());
        for (const TemplateLine &line : block.lines) {
            CompiledLine out{line.bold, {}};
            for (const Segment &segment : line.segments) {
                if (const QString *literal = std::get_if<QString>(&segment)) {
                    out.segments.append({*literal, nullptr, {}});
                } else {
                    const Field &field = std::get<Field>(segment);
                    out.segments.append({{}, &field, bind(field, band, line.lineNo)});
                }
            }
            compiled.lines.append(std::move(out));
        }
        return compiled;
    }

    CompiledBand band(const Band &band)
    {
        CompiledBand compiled;
        compiled.rows = m_data.rows(band.rows);
        // Compiling goes on with a null set. The band's columns may then be reported as unknown
        // too, but they stand on later lines, so the error of the band itself is the one kept.
        if (!compiled.rows)
            unknownRows(band.rows, band.lineNo);
        compiled.header = block(band.header, compiled.rows);
        // The row block is required and is dereferenced without a test; the other three may be
        // absent.
        compiled.row = compile(*band.row, compiled.rows);
        compiled.footer = block(band.footer, compiled.rows);
        compiled.empty = block(band.empty, compiled.rows);
        return compiled;
    }

    void throwFirstError() const
    {
        if (m_error)
            throw *m_error;
    }

private:
    void report(int lineNo, const QString &reason)
    {
        if (!m_error || lineNo < m_error->line())
            m_error.emplace(m_layout.file, lineNo, reason);
    }

    void unknownRows(const QString &name, int lineNo)
    {
        report(lineNo, QStringLiteral("nieznany zbiór wierszy '%1'").arg(name));
    }

    Binding bind(const Field &field, const RowSet *band, int lineNo)
    {
        switch (field.kind) {
        case Field::Kind::Page:
            return {Binding::Source::Page, {}, -1};
        case Field::Kind::Name:
            if (band) {
                // A column hides a single value of the same name. When the set has no such column,
                // the search goes on in the single values.
                if (const qsizetype column = band->columnIndex(field.name); column >= 0)
                    return {Binding::Source::Column, {}, column};
            }
            if (const std::optional<QVariant> value = m_data.value(field.name))
                return {Binding::Source::Constant, *value, -1};
            report(lineNo, QStringLiteral("nieznane pole '%1'").arg(field.name));
            // The empty binding only fills the place; throwFirstError() runs before any line is
            // rendered.
            return {};
        case Field::Kind::Count:
            // Counts and sums do not depend on the current row, so they are worked out once and
            // become constants, usable outside the set's own band as well.
            if (const RowSet *rows = m_data.rows(field.name))
                return {Binding::Source::Constant, QVariant::fromValue(qint64(rows->rows.size())), -1};
            unknownRows(field.name, lineNo);
            return {};
        case Field::Kind::Sum:
            return {Binding::Source::Constant, sum(field, lineNo), -1};
        }
        return {};
    }

    // The sum of a column: whole when every value is a whole number, else with decimals.
    QVariant sum(const Field &field, int lineNo)
    {
        const RowSet *rows = m_data.rows(field.name);
        if (!rows) {
            unknownRows(field.name, lineNo);
            return {};
        }
        const qsizetype column = rows->columnIndex(field.column);
        if (column < 0) {
            report(lineNo, QStringLiteral("nieznana kolumna '%1' zbioru wierszy '%2'").arg(field.column, field.name));
            return {};
        }
        // Two totals run side by side, because a later value may still turn out not to be whole. 2
        // and 3 give whole = 5; a further 0.5 sets fraction, and the result is total = 5.5. The
        // integer total stays exact above 2^53, where a double begins to round. A set without rows
        // gives 0.
        qint64 whole = 0;
        double total = 0;
        bool fraction = false;
        for (const QVariantList &row : rows->rows) {
            const QVariant &value = row.value(column);
            const std::optional<double> number = numberOf(value);
            // One value that is not a number ends the sum. The error carries the layout line of
            // the field, as a row has no line number to report.
            if (!number) {
                report(lineNo,
                       QStringLiteral("wartość '%1' w kolumnie '%2' zbioru wierszy '%3' nie jest liczbą")
                           .arg(value.toString(), field.column, field.name));
                return {};
            }
            // Whole values are added here too, so that total is complete wherever in the set the
            // first fraction turns up.
            total += *number;
            if (isWholeNumberType(value))
                whole += value.toLongLong();
            else
                fraction = true;
        }
        return fraction ? QVariant(total) : QVariant::fromValue(whole);
    }

    const LayoutModel &m_layout;
    const ReportData &m_data;
    std::optional<LayoutError> m_error;
};

Line renderLine(const CompiledLine &line, const QVariantList *row, int page, int width)
{
    QString text;
    text.reserve(width);
    for (const CompiledSegment &segment : line.segments) {
        if (!segment.field) {
            text += segment.literal;
            continue;
        }
        switch (segment.binding.source) {
        case Binding::Source::Constant:
            text += fieldText(*segment.field, segment.binding.constant);
            break;
        case Binding::Source::Column:
            // A band's empty block is rendered without a row, so a column in it is formatted from
            // an invalid QVariant.
            text += fieldText(*segment.field, row ? row->value(segment.binding.column) : QVariant());
            break;
        case Binding::Source::Page:
            text += fieldText(*segment.field, QVariant(page));
            break;
        }
    }
    // Fitting waits until the segments are joined, since the length of the values is known only
    // then.
    return {fittedLine(std::move(text), width), line.bold};
}

// How many pages the report leaves this layout, and what is said when it would take more.
struct PageLimit
{
    int pages = 0;
    QString reason;
};

// The number as the layouts print it with the thousands grouped ("10 000").
QString groupedNumber(qint64 number)
{
    Field field;
    field.thousands = true;
    return fieldText(field, QVariant::fromValue(number));
}

PageLimit pageLimit(const LayoutModel &layout, const Document &before)
{
    const qint64 byPages = Document::MaxPages - before.pages().size();
    // Cells used by the earlier pages are deducted, and the division rounds down because a page
    // counts in full: with nothing before, pages of 1000 x 1000 give 73 920 000 / 1 000 000 = 73.
    // A budget already overdrawn is held at 0. Both page dimensions must be above zero.
    const qint64 byCells
        = std::max<qint64>(0, Document::MaxCells - before.cells()) / (qint64(layout.pageLines) * layout.lineWidth);
    // The tighter bound also chooses the message. On a tie, as with pages of the default size and
    // nothing before, the message about pages is used. The cast is in range because byCells is
    // below byPages here.
    if (byCells < byPages) {
        return {int(byCells),
                QStringLiteral("raport zająłby więcej niż %1 znaków (%2 stron po %3 wierszy ze %4 znaków)")
                    .arg(groupedNumber(Document::MaxCells), groupedNumber(Document::MaxPages))
                    .arg(Document::DefaultPageLines)
                    .arg(Document::DefaultLineWidth)};
    }
    return {int(byPages), QStringLiteral("raport miałby więcej niż %1 stron").arg(groupedNumber(Document::MaxPages))};
}

// Lays the blocks out on pages: the page header on top, the page footer at the foot, the body
// between, each block kept on one page unless it is taller than a page can hold. Counting only
// finds where the pages break, making no line, so that a report over its limit is refused
// before anything of it is made.
class Paginator
{
public:
    struct Piece
    {
        const CompiledBlock *block;
        const QVariantList *row;
        bool repeatsOnNewPages = false; // a band's header: from here on it heads every new page
    };

    enum class Mode { Count, Render };

    // Keeps references to the file name and the limit and pointers to the header and footer, so
    // these must outlive it. As the first page is opened here, an empty body still yields one
    // page, and a limit of 0 throws at once.
    Paginator(const LayoutModel &layout, const std::optional<CompiledBlock> &header,
              const std::optional<CompiledBlock> &footer, const PageLimit &limit, Mode mode)
        : m_file(layout.file)
        , m_pageLines(layout.pageLines)
        , m_lineWidth(layout.lineWidth)
        , m_header(header ? &*header : nullptr)
        , m_footer(footer ? &*footer : nullptr)
        , m_limit(limit)
        , m_render(mode == Mode::Render)
    {
        startPage();
    }

    // Keeps the pieces together: when their joint height exceeds the room left, all of them move
    // to a new page. With 66 lines a page, a footer of 2 and 61 lines used, the room is 3, so a
    // block of 4 moves. Pieces taller than a whole page start on a fresh one and are split line by
    // line.
    void place(std::initializer_list<Piece> pieces)
    {
        int height = 0;
        for (const Piece &piece : pieces)
            height += piece.block->height();
        // Pieces without lines leave a requested break pending for the next block that has some.
        if (height == 0)
            return;
        // A break waits for the next content, so new-page at the start or end of a layout adds no
        // blank page, and several in a row act as one.
        if (m_breakPending && !m_fresh)
            newPage();
        m_breakPending = false;
        if (height > room() && !m_fresh)
            newPage();
        for (const Piece &piece : pieces) {
            for (const CompiledLine &line : piece.block->lines) {
                // The test is for exactly zero, so a new page has to leave at least one line free
                // beside the page header, the footer and a repeated band header.
                if (room() == 0)
                    newPage();
                put(line, piece.row);
                m_fresh = false;
            }
            // Registered only once the header's own lines are out, or a break among them would
            // print the header again above its remainder. A row that follows in the same call is
            // already covered.
            if (piece.repeatsOnNewPages)
                m_repeat = piece.block;
        }
    }

    void breakPage() { m_breakPending = true; }

    // The row a repeated band header shows: the one that continues on the new page.
    void setRepeatRow(const QVariantList *row) { m_repeatRow = row; }
    // Has to follow the band's last block; otherwise its header would also head the pages of later
    // items.
    void endBand()
    {
        m_repeat = nullptr;
        m_repeatRow = nullptr;
    }

    QList<Page> finish()
    {
        finishPage();
        return std::move(m_pages);
    }

private:
    // The footer's lines are held back from the start, because the footer itself is added only
    // when the page is finished.
    int room() const { return m_pageLines - (m_footer ? m_footer->height() : 0) - m_used; }

    // Lines are counted in both modes, which is what makes the two passes break at the same
    // places.
    void put(const CompiledLine &line, const QVariantList *row)
    {
        ++m_used;
        if (m_render)
            m_page.append(renderLine(line, row, m_number, m_lineWidth));
    }

    void append(const CompiledBlock &block, const QVariantList *row)
    {
        for (const CompiledLine &line : block.lines)
            put(line, row);
    }

    void startPage()
    {
        // m_number is still the number of pages begun, so with a limit of 73 the start of the 74th
        // throws. Numbering begins at 1 for each layout: pages of an earlier document lower the
        // limit but do not shift the page number.
        if (m_number >= m_limit.pages)
            throw LayoutError(m_file, 0, m_limit.reason);
        ++m_number;
        m_used = 0;
        if (m_render)
            m_page.reserve(m_pageLines);
        if (m_header)
            append(*m_header, nullptr);
        if (m_repeat)
            append(*m_repeat, m_repeatRow);
        m_fresh = true;
    }

    void finishPage()
    {
        if (!m_render)
            return;
        if (m_footer) {
            // Blank lines fill a short page so that the footer lands on its last lines. Without a
            // footer the page stays as short as its content. The footer is rendered before
            // m_number moves on, so it shows the number of the page it closes.
            m_page.resize(m_pageLines - m_footer->height());
            append(*m_footer, nullptr);
        }
        m_pages.append(std::move(m_page));
        // Gives the moved-from list a known empty state for the next page.
        m_page = {};
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    const QString &m_file;
    int m_pageLines;
    int m_lineWidth;
    const CompiledBlock *m_header;
    const CompiledBlock *m_footer;
    const CompiledBlock *m_repeat = nullptr;
    const QVariantList *m_repeatRow = nullptr;
    const PageLimit &m_limit;
    bool m_render;
    QList<Page> m_pages;
    Page m_page;
    int m_used = 0; // lines on the page so far
    int m_number = 0;
    bool m_fresh = true; // nothing of the body on the page yet but a repeated band header
    bool m_breakPending = false;
};

void layOutBand(Paginator &pages, const CompiledBand &band)
{
    const QList<QVariantList> &rows = band.rows->rows;
    if (rows.isEmpty()) {
        if (band.empty)
            pages.place({{&*band.empty, nullptr}});
        return;
    }
    // Set before each place(), which may break the page and print the repeated header with this
    // row.
    pages.setRepeatRow(&rows.first());
    // Header and first row go in one call, so that a header is not left alone at the foot of a
    // page when both would fit on the next.
    if (band.header)
        pages.place({{&*band.header, &rows.first(), true}, {&band.row, &rows.first()}});
    else
        pages.place({{&band.row, &rows.first()}});
    for (qsizetype r = 1; r < rows.size(); ++r) {
        pages.setRepeatRow(&rows[r]);
        pages.place({{&band.row, &rows[r]}});
    }
    // The header still repeats at this point: a footer pushed to a new page stands under it, and
    // the header then shows the last row.
    if (band.footer)
        pages.place({{&*band.footer, &rows.last()}});
    pages.endBand();
}

} // namespace

Document renderLayout(const LayoutModel &layout, const ReportData &data, const Document &before)
{
    Compiler compiler(layout, data);
    const std::optional<CompiledBlock> header = compiler.block(layout.pageHeader);
    const std::optional<CompiledBlock> footer = compiler.block(layout.pageFooter);
    QList<CompiledItem> body;
    body.reserve(layout.body.size());
    for (const Item &item : layout.body) {
        if (const Block *block = std::get_if<Block>(&item))
            body.append(compiler.compile(*block, nullptr));
        else if (const Band *band = std::get_if<Band>(&item))
            body.append(compiler.band(*band));
        else
            body.append(std::get<NewPage>(item));
    }
    // Has to come before the layout passes, which dereference each band's row set without a test.
    compiler.throwFirstError();

    const PageLimit limit = pageLimit(layout, before);
    const auto layOut = [&](Paginator::Mode mode) {
        Paginator pages(layout, header, footer, limit, mode);
        for (const CompiledItem &item : body) {
            if (const CompiledBlock *block = std::get_if<CompiledBlock>(&item))
                pages.place({{block, nullptr}});
            else if (const CompiledBand *band = std::get_if<CompiledBand>(&item))
                layOutBand(pages, *band);
            else
                pages.breakPage();
        }
        return pages.finish();
    };
    // This pass returns no pages; it is run for the LayoutError that startPage() throws.
    layOut(Paginator::Mode::Count);
    return Document(layOut(Paginator::Mode::Render), layout.pageLines, layout.lineWidth);
}

} // namespace kalvestra::reports::detail
