#pragma once

#include "core/error.h"
#include "document.h"
#include "reportdata.h"

#include <QString>
#include <memory>

namespace kalvestra {
struct Context;
}

namespace kalvestra::reports {

// A layout file that cannot be used: its name, the line at fault (0: the file as a whole) and
// what is wrong, in Polish. message() (and what()) is the whole message for the user:
// "Błąd w układzie raportu <file>, wiersz <line>: <reason>" (no line part for line 0).
class LayoutError : public Error
{
public:
    LayoutError(QString file, int line, QString reason);

    const QString &file() const { return m_file; }
    int line() const { return m_line; }
    const QString &reason() const { return m_reason; }

private:
    QString m_file;
    int m_line;
    QString m_reason;
};

// A text the chosen code page cannot hold: the first such character.
// message(): "Znak '<c>' nie istnieje w stronie kodowej 1250 - wybierz zapis w UTF-8."
class EncodingError : public Error
{
public:
    explicit EncodingError(QChar character);
    QChar character() const { return m_character; }

private:
    QChar m_character;
};

// A report layout, read from a file of the program's own format (UTF-8 text, extension ".kvr"):
//
//   # a comment (a line whose first non-blank character is '#'); blank lines are ignored
//   page 66 x 112        the page: lines per page and characters per line (these by default;
//                        before any block)
//   page-header          lines at the top of every page
//   | text and {fields}
//   end
//   page-footer          lines at the foot of every page
//   | - {page} -
//   end
//   text                 lines printed once, where they stand; kept together on one page
//   | ...
//   end
//   band <rows>          the caller's row set of that name, row by row
//     header             before the first row, and again at the top of every page the band
//     | ...              runs on to
//     end
//     row                once per row, kept together on one page
//     | ...
//     end
//     footer             after the last row
//     | ...
//     end
//     empty              in place of header, rows and footer when the set has no rows
//     | ...
//     end
//   end
//   new-page             what follows starts on a new page
//
// A line of a block starts with '|' (plain) or '!' (printed bold), after any indentation; the rest
// of it, blanks included, is the line. In it `{{` and `}}` stand for braces, and a field is
// `{value}` or `{value:format}`:
//   value   name          a column of the band's current row, else a single value of the data
//                         (in a band's header the row under it, in its footer the last row)
//           page          the page number
//           count(rows)   the number of rows of a set
//           sum(rows.col) the sum of a column over a set
//           name?yes|no   `yes` when the value is set (a true logical, a number other than 0, a
//                         text other than blanks), else `no`; either may be empty
//           name=text?yes|no  `yes` when the value's text, trimmed, equals `text`
//                         (`|no` may be left out; `yes` and `no` hold no ':', '|' or braces)
//   format  [<|>|^][width][t]  left, right or centred in `width` characters (a text cut to it
//           when longer, a number that does not fit shown as '*'s); numbers stand right and texts
//           left unless told; `t` groups the digits of a number by thousands with blanks
//           ("12 500"). Without a width the value takes its own length.
// A line longer than the page is wide, an unknown statement, a block left open, an unknown
// field or row set: each is a LayoutError naming the file and the line. So is a report that would
// have more than 10 000 pages, or more characters than 10 000 pages of 66 x 112 (Document's
// bounds), naming the file.
class Layout
{
public:
    // Reads a layout from its text; `file` names it in errors. Throws LayoutError.
    static Layout parse(const QString &text, const QString &file);
    // Reads the layout file (at most 1 MiB). Throws LayoutError.
    static Layout load(const QString &path);

    Layout(Layout &&) noexcept;
    Layout &operator=(Layout &&) noexcept;
    ~Layout();

    const QString &file() const;
    int pageLines() const;
    int lineWidth() const;

    // The layout's pages with the data; `before` holds the pages of the same report that these
    // follow (a form's first page), so that the report as a whole keeps within the bounds of
    // Document. Throws LayoutError for a field or row set the data do not hold, and for a
    // report that would have more pages or character cells than those bounds (both checked
    // before any page is made: no half-made document, and a report without end is refused at
    // once).
    Document render(const ReportData &data, const Document &before = {}) const;

private:
    struct Impl;
    explicit Layout(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// The file name of the layout called `name`: "<name>.kvr".
QString layoutFileName(const QString &name);
// The layout file of that name on the program's search path; empty when there is none.
QString findLayout(const Context &context, const QString &name);

} // namespace kalvestra::reports
