#pragma once

#include "layout.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

// What a layout file says, as the parser reads it and the renderer runs it.
namespace kalvestra::reports::detail {

struct Field
{
    enum class Kind { Name, Page, Count, Sum };
    enum class Test { None, IsSet, Equals };
    enum class Align { Default, Left, Right, Centre };

    Kind kind = Kind::Name;
    QString name; // the value or column (Name), the row set (Count, Sum)
    QString column; // Sum: the column added up

    Test test = Test::None;
    QString equals; // Equals: the text the value's trimmed text is compared with
    QString yes;
    QString no;

    Align align = Align::Default;
    int width = -1; // -1: the value's own length
    bool thousands = false;
};

using Segment = std::variant<QString, Field>;

struct TemplateLine
{
    int lineNo = 0;
    bool bold = false;
    QList<Segment> segments;
};

struct Block
{
    int lineNo = 0; // the line of the statement that opens it
    QList<TemplateLine> lines;

    int height() const { return int(lines.size()); }
};

struct Band
{
    int lineNo = 0;
    QString rows;
    std::optional<Block> header;
    std::optional<Block> row;
    std::optional<Block> footer;
    std::optional<Block> empty;
};

struct NewPage
{
    int lineNo = 0;
};

using Item = std::variant<Block, Band, NewPage>;

struct LayoutModel
{
    QString file;
    int pageLines = Document::DefaultPageLines;
    int lineWidth = Document::DefaultLineWidth;
    std::optional<Block> pageHeader;
    std::optional<Block> pageFooter;
    QList<Item> body;
};

LayoutModel parseLayout(const QString &text, const QString &file);
Document renderLayout(const LayoutModel &layout, const ReportData &data, const Document &before);

} // namespace kalvestra::reports::detail

namespace kalvestra::reports {

struct Layout::Impl
{
    detail::LayoutModel model;
};

} // namespace kalvestra::reports
