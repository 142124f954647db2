/*
 * Turns the text of a layout into a LayoutModel, or throws a LayoutError at the first fault it
 * meets. Parser goes through the text line by line and keeps two pointers, to the open band and
 * the open block, which decide what the next line may be. Lines of a block go to LineParser, which
 * splits them into literal text and fields and checks their fixed width. The page size therefore
 * has to be known before any block opens, while the check for room on the page waits until
 * everything is read.
 */
#include "layoutmodel.h"

#include <QRegularExpression>

namespace kalvestra::reports::detail {
namespace {

// The limit for both lines and characters of a page. parseFormat also relies on it: a width of
// five or more digits becomes 1001, which no page can hold, so the line is refused as too long.
constexpr int MaxPageSize = 1000;

enum class Statement {
    Page,
    PageHeader,
    PageFooter,
    Text,
    Band,
    NewPage,
    Header,
    Row,
    Footer,
    Empty,
    End,
    Unknown,
};

// Statement words are matched without regard to case, so "Band" and "band" are the same.
Statement statementOf(const QString &word)
{
    static const QHash<QString, Statement> statements{
        {QStringLiteral("page"), Statement::Page},
        {QStringLiteral("page-header"), Statement::PageHeader},
        {QStringLiteral("page-footer"), Statement::PageFooter},
        {QStringLiteral("text"), Statement::Text},
        {QStringLiteral("band"), Statement::Band},
        {QStringLiteral("new-page"), Statement::NewPage},
        {QStringLiteral("header"), Statement::Header},
        {QStringLiteral("row"), Statement::Row},
        {QStringLiteral("footer"), Statement::Footer},
        {QStringLiteral("empty"), Statement::Empty},
        {QStringLiteral("end"), Statement::End},
    };
    return statements.value(word.toLower(), Statement::Unknown);
}

// The dot is allowed because sum(rows.col) is first read as one name and split afterwards.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.';
}

bool isName(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isNameChar);
}

QString quoted(const QString &text)
{
    return u'\'' + text + u'\'';
}

// Reads the fields of one line of a block, `{value[=text][?yes[|no]][:format]}`, and the text
// between them, checking the line's fixed width against the page.
class LineParser
{
public:
    // Keeps a reference to the file name, so the string must outlive this object; Parser makes one
    // for each line and passes its own model's name.
    LineParser(const QString &file, int lineNo, int lineWidth)
        : m_file(file)
        , m_lineNo(lineNo)
        , m_lineWidth(lineWidth)
    { }

    // Gathers literal text until a field interrupts it, then stores the text and the field as
    // separate segments. The width counts literal characters and declared field widths: "Ab{{
    // {x:>6}" gives the text "Ab{ " and a field, 4 + 6 = 10 characters. A field without a width
    // adds nothing, as its length is known only with the data.
    TemplateLine parse(QStringView text, bool bold)
    {
        TemplateLine line{m_lineNo, bold, {}};
        QString literal;
        int fixedWidth = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            // A tab would count as one character here but fill a varying number of columns in the
            // output.
            if (c.category() == QChar::Other_Control)
                fail(QStringLiteral("znak sterujący w wierszu (np. tabulator); użyj spacji"));
            // Doubled braces must be tested before single ones, or "{{" would open a field. The
            // pair falls through to the count below as one character.
            if (c == u'{' && i + 1 < text.size() && text[i + 1] == u'{') {
                literal += u'{';
                ++i;
            } else if (c == u'}' && i + 1 < text.size() && text[i + 1] == u'}') {
                literal += u'}';
                ++i;
            } else if (c == u'}') {
                fail(QStringLiteral("pojedynczy nawias '}' (nawias jako znak zapisz '}}')"));
            } else if (c == u'{') {
                // The first '}' closes the field, so "{a}}}" is the field a followed by a literal
                // brace.
                const qsizetype close = text.indexOf(u'}', i + 1);
                if (close < 0)
                    fail(QStringLiteral("niezamknięty nawias '{'"));
                Field field = parseField(text.sliced(i + 1, close - i - 1));
                // A width of -1 means none was given and must not reduce the sum.
                fixedWidth += std::max(field.width, 0);
                if (!literal.isEmpty())
                    line.segments.append(std::exchange(literal, {}));
                line.segments.append(std::move(field));
                // The loop's own step moves past the brace, and continue keeps the field's source
                // text out of the width.
                i = close;
                continue;
            } else {
                literal += c;
            }
            ++fixedWidth;
        }
        if (!literal.isEmpty())
            line.segments.append(literal);
        if (fixedWidth > m_lineWidth)
            fail(QStringLiteral("wiersz dłuższy niż %1 znaków").arg(m_lineWidth));
        return line;
    }

private:
    [[noreturn]] void fail(const QString &reason) const { throw LayoutError(m_file, m_lineNo, reason); }

    // Reads the parts in their fixed order, with pos marking how far the text is used up; anything
    // left at the end makes the field invalid. For "status=A?yes|no:<4" the name is "status", the
    // compared text "A", the two results "yes" and "no", and the format "<4".
    Field parseField(QStringView text) const
    {
        const auto badField = [&] { fail(QStringLiteral("niewłaściwe pole '{%1}'").arg(text)); };
        // Catches a field left open before another: in "{a {b}" the first '}' gives "a {b" as the
        // field.
        if (text.contains(u'{'))
            badField();
        Field field;
        qsizetype pos = 0;
        // Matches only when '(' directly follows the function word, so "count" alone or "counter"
        // remains an ordinary name. The word is case-sensitive: "Count(x)" is read as a name and
        // then fails at the bracket.
        const auto call = [&](QStringView function) {
            if (!text.startsWith(function) || text.size() <= function.size() || text[function.size()] != u'(')
                return false;
            const qsizetype close = text.indexOf(u')', function.size());
            if (close < 0 || !isName(text.sliced(function.size() + 1, close - function.size() - 1)))
                badField();
            field.name = text.sliced(function.size() + 1, close - function.size() - 1).toString();
            pos = close + 1;
            return true;
        };
        if (call(u"count")) {
            field.kind = Field::Kind::Count;
        } else if (call(u"sum")) {
            field.kind = Field::Kind::Sum;
            // Splitting at the last dot lets the row set's name hold dots itself: "a.b.c" is
            // column c of the set a.b. A missing, leading or trailing dot is refused, so neither
            // part can be empty.
            const qsizetype dot = field.name.lastIndexOf(u'.');
            if (dot <= 0 || dot == field.name.size() - 1)
                badField();
            field.column = field.name.mid(dot + 1);
            field.name.truncate(dot);
        } else {
            while (pos < text.size() && isNameChar(text[pos]))
                ++pos;
            if (pos == 0)
                badField();
            field.name = text.first(pos).toString();
            // The word is reserved in any case, so a data value called "page" cannot be reached
            // through a field.
            if (field.name.compare(u"page", Qt::CaseInsensitive) == 0)
                field.kind = Field::Kind::Page;
        }

        // The compared text runs to the first '?', so it may hold a colon, as in "t=12:30?x". It
        // is kept untrimmed, and a '=' with no '?' after it is an error.
        if (pos < text.size() && text[pos] == u'=') {
            const qsizetype question = text.indexOf(u'?', pos);
            if (question < 0)
                badField();
            field.test = Field::Test::Equals;
            field.equals = text.sliced(pos + 1, question - pos - 1).toString();
            pos = question;
        }
        if (pos < text.size() && text[pos] == u'?') {
            // An Equals test set above must survive; only a '?' without '=' asks whether the value
            // is set.
            if (field.test == Field::Test::None)
                field.test = Field::Test::IsSet;
            qsizetype end = pos + 1;
            while (end < text.size() && text[end] != u'|' && text[end] != u':')
                ++end;
            field.yes = text.sliced(pos + 1, end - pos - 1).toString();
            pos = end;
            // Without a '|' the second result stays empty, so "paid?yes" prints nothing when the
            // test fails.
            if (pos < text.size() && text[pos] == u'|') {
                end = pos + 1;
                while (end < text.size() && text[end] != u':')
                    ++end;
                field.no = text.sliced(pos + 1, end - pos - 1).toString();
                pos = end;
            }
        }
        if (pos < text.size() && text[pos] == u':') {
            parseFormat(text.sliced(pos + 1), field);
            pos = text.size();
        }
        if (pos != text.size())
            badField();
        return field;
    }

    // The three parts are each optional: ">8t" means right, 8 wide and grouped, while "t" alone
    // groups and leaves the width at -1.
    void parseFormat(QStringView format, Field &field) const
    {
        static const QRegularExpression pattern(QStringLiteral("^([<>^]?)(\\d*)(t?)$"));
        const QRegularExpressionMatch match = pattern.match(format.toString());
        // The pattern also matches an empty string, hence the separate test for a colon with
        // nothing after it. Refusing a leading 0 means a given width is at least 1.
        if (format.isEmpty() || !match.hasMatch() || match.capturedView(2).startsWith(u'0'))
            fail(QStringLiteral("niewłaściwy format '%1' (wzór: [<|>|^][szerokość][t])").arg(format));
        const QStringView align = match.capturedView(1);
        if (align == u"<")
            field.align = Field::Align::Left;
        else if (align == u">")
            field.align = Field::Align::Right;
        else if (align == u"^")
            field.align = Field::Align::Centre;
        // A width beyond the page is refused as a line too long; a huge one need not be read exactly.
        if (const QStringView width = match.capturedView(2); !width.isEmpty())
            field.width = width.size() > 4 ? MaxPageSize + 1 : width.toInt();
        field.thousands = !match.capturedView(3).isEmpty();
    }

    const QString &m_file;
    int m_lineNo;
    int m_lineWidth;
};

// The statements of a layout, line by line: the top level, a band, and the block open in either.
class Parser
{
public:
    // The file name is set first because fail reads it from the model.
    explicit Parser(const QString &file) { m_layout.file = file; }

    // Goes through the lines counting from 1, then checks what is still open. A Parser serves for
    // one run, as the model is moved out at the end.
    LayoutModel run(const QString &text)
    {
        // The list must live through the whole loop, since each line is read as a view into it.
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            m_lineNo = int(i) + 1;
            QStringView line = lines[i];
            // Splitting at "\n" leaves the "\r" of a Windows line end, which would count as a
            // control character in a block line.
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (i == 0 && line.startsWith(QChar(0xFEFF)))
                line = line.sliced(1);
            readLine(line);
        }
        // The block is checked before the band because it is the inner of the two. Both errors
        // name the line of the opening statement, as the end of the text says little about where
        // 'end' was left out.
        if (m_block)
            fail(m_block->lineNo, unclosed(m_blockName));
        if (m_band)
            fail(m_band->lineNo, unclosed(QStringLiteral("band")));
        // Has to wait until here, because a page header or footer may follow the bands it takes
        // room from.
        checkRoomOnPage();
        return std::move(m_layout);
    }

private:
    [[noreturn]] void fail(int lineNo, const QString &reason) const
    {
        throw LayoutError(m_layout.file, lineNo, reason);
    }
    [[noreturn]] void fail(const QString &reason) const { fail(m_lineNo, reason); }

    static QString unclosed(const QString &block)
    {
        return QStringLiteral("blok '%1' nie został zamknięty (brak 'end')").arg(block);
    }

    // Sorts a line into one of three kinds: ignored, text of the open block, or statement. Blank
    // lines and '#' comments are dropped even inside a block, so a blank printed line has to be
    // written as a lone '|'.
    void readLine(QStringView line)
    {
        const QStringView content = line.trimmed();
        if (content.isEmpty() || content.startsWith(u'#'))
            return;
        // Only blanks come before this character, so its first occurrence is the marker. The text
        // is cut from the untrimmed line to keep its blanks: "   |  Sum " has its marker at 3 and
        // yields "  Sum ".
        const qsizetype start = line.indexOf(content.front());
        if (content.front() == u'|' || content.front() == u'!') {
            if (!m_block) {
                fail(m_band ? QStringLiteral("wiersz poza blokiem 'header', 'row', 'footer' lub 'empty'")
                            : QStringLiteral("wiersz poza blokiem"));
            }
            LineParser parser(m_layout.file, m_lineNo, m_layout.lineWidth);
            m_block->lines.append(parser.parse(line.sliced(start + 1), content.front() == u'!'));
            return;
        }
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        const QStringList words = content.toString().split(blanks, Qt::SkipEmptyParts);
        const QString &word = words.first();
        const Statement statement = statementOf(word);
        if (statement == Statement::Unknown)
            fail(QStringLiteral("nieznane polecenie %1").arg(quoted(word)));
        // Blocks of lines do not nest, so a statement other than 'end' means the block was not
        // closed, and the error points to where it opened.
        if (m_block) {
            if (statement != Statement::End)
                fail(m_block->lineNo, unclosed(m_blockName));
            expectNoArguments(words);
            // The band pointer is left alone, so in a band the next 'end' closes the band itself.
            m_block = nullptr;
            return;
        }
        if (m_band)
            readInBand(statement, words);
        else
            readAtTop(statement, words, content);
    }

    void expectNoArguments(const QStringList &words) const
    {
        if (words.size() > 1)
            fail(QStringLiteral("zbędny tekst po poleceniu %1").arg(quoted(words.first().toLower())));
    }

    // Opens a block that may occur only once in its place. The slot counts as taken even if the
    // block has no lines, so a second one is refused in that case too.
    void open(std::optional<Block> &slot, const QString &name, const QString &repeatedReason)
    {
        if (slot)
            fail(repeatedReason);
        slot = Block{m_lineNo, {}};
        m_block = &*slot;
        m_blockName = name;
        m_seenBlock = true;
    }

    void readAtTop(Statement statement, const QStringList &words, QStringView content)
    {
        const QString word = words.first().toLower();
        switch (statement) {
        case Statement::Page:
            readPage(content);
            return;
        case Statement::PageHeader:
        case Statement::PageFooter:
            expectNoArguments(words);
            open(statement == Statement::PageHeader ? m_layout.pageHeader : m_layout.pageFooter, word,
                 QStringLiteral("powtórzony blok %1").arg(quoted(word)));
            return;
        case Statement::Text:
            expectNoArguments(words);
            m_layout.body.append(Block{m_lineNo, {}});
            // This points into the body list, where an append could move the elements. It holds
            // because an open block accepts only its lines and 'end', so nothing is appended until
            // the pointer is cleared.
            m_block = &std::get<Block>(m_layout.body.last());
            m_blockName = word;
            m_seenBlock = true;
            return;
        case Statement::Band:
            if (words.size() < 2)
                fail(QStringLiteral("brak nazwy zbioru wierszy po poleceniu 'band'"));
            // The 4 skips the word "band", so the message shows all that follows it, such as "a b"
            // when two names were given.
            if (words.size() > 2 || !isName(words[1]))
                fail(QStringLiteral("niewłaściwa nazwa zbioru wierszy '%1'").arg(content.sliced(4).trimmed()));
            m_layout.body.append(Band{m_lineNo, words[1], {}, {}, {}, {}});
            // Stays valid like the block pointer: while a band is open, statements go to
            // readInBand, which does not add to the body.
            m_band = &std::get<Band>(m_layout.body.last());
            m_seenBlock = true;
            return;
        case Statement::NewPage:
            expectNoArguments(words);
            m_layout.body.append(NewPage{m_lineNo});
            return;
        case Statement::Header:
        case Statement::Row:
        case Statement::Footer:
        case Statement::Empty:
            // fail does not return, so these cases need no break.
            fail(QStringLiteral("blok %1 poza blokiem 'band'").arg(quoted(word)));
        case Statement::End:
            fail(QStringLiteral("'end' bez otwartego bloku"));
        case Statement::Unknown:
            break;
        }
        fail(QStringLiteral("nieznane polecenie %1").arg(quoted(words.first())));
    }

    // The blocks of a band may come in any order, each at most once.
    void readInBand(Statement statement, const QStringList &words)
    {
        const QString word = words.first().toLower();
        const QString repeated = QStringLiteral("powtórzony blok %1 w bloku 'band'").arg(quoted(word));
        switch (statement) {
        case Statement::Header:
            expectNoArguments(words);
            open(m_band->header, word, repeated);
            return;
        case Statement::Row:
            expectNoArguments(words);
            open(m_band->row, word, repeated);
            return;
        case Statement::Footer:
            expectNoArguments(words);
            open(m_band->footer, word, repeated);
            return;
        case Statement::Empty:
            expectNoArguments(words);
            open(m_band->empty, word, repeated);
            return;
        case Statement::End:
            expectNoArguments(words);
            // Only 'row' is required; the other blocks may be left out.
            if (!m_band->row)
                fail(m_band->lineNo, QStringLiteral("blok 'band' bez bloku 'row'"));
            m_band = nullptr;
            return;
        default:
            // A statement that belongs to the top level means the band's 'end' is absent, so the
            // band's opening line is named.
            fail(m_band->lineNo, unclosed(QStringLiteral("band")));
        }
    }

    void readPage(QStringView content)
    {
        if (m_seenPage)
            fail(QStringLiteral("powtórzone polecenie 'page'"));
        // Lines already read were checked against the earlier width, so the size cannot change
        // once a block has been opened.
        if (m_seenBlock)
            fail(QStringLiteral("polecenie 'page' musi stać przed wszystkimi blokami"));
        static const QRegularExpression pattern(QStringLiteral("^page\\s+(\\d{1,4})\\s*x\\s*(\\d{1,4})$"),
                                                QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = pattern.match(content.toString());
        // A text that does not match leaves 0 and fails the same range check as "page 0 x 80".
        // Blanks around the x are optional, so "page 66x112" is accepted.
        const int lines = match.hasMatch() ? match.capturedView(1).toInt() : 0;
        const int width = match.hasMatch() ? match.capturedView(2).toInt() : 0;
        if (lines < 1 || lines > MaxPageSize || width < 1 || width > MaxPageSize)
            fail(QStringLiteral("niewłaściwy rozmiar strony (wzór: page 66 x 112, najwyżej %1)").arg(MaxPageSize));
        m_layout.pageLines = lines;
        m_layout.lineWidth = width;
        m_seenPage = true;
    }

    // Every page must have room for at least one line of the body, even under a band's header
    // repeated at its top; otherwise no row could ever be placed.
    void checkRoomOnPage() const
    {
        // With 66 lines, a page header of 4 and a footer of 2 leave room for 60. A band header of
        // 59 lines still leaves one for the body; one of 60 is refused.
        const int pageHeader = m_layout.pageHeader ? m_layout.pageHeader->height() : 0;
        const int pageFooter = m_layout.pageFooter ? m_layout.pageFooter->height() : 0;
        const int room = m_layout.pageLines - pageHeader - pageFooter;
        if (room < 1) {
            // Names the later of the two blocks, the one that used up the page. A page has at
            // least one line, so room below 1 means that at least one of them exists.
            const int lineNo = std::max(m_layout.pageHeader ? m_layout.pageHeader->lineNo : 0,
                                        m_layout.pageFooter ? m_layout.pageFooter->lineNo : 0);
            fail(lineNo, QStringLiteral("nagłówek i stopka strony zajmują całą stronę"));
        }
        for (const Item &item : m_layout.body) {
            const Band *band = std::get_if<Band>(&item);
            if (band && band->header && band->header->height() >= room)
                fail(band->header->lineNo,
                     QStringLiteral("nagłówek bloku 'band' nie mieści się na stronie "
                                    "z nagłówkiem i stopką strony"));
        }
    }

    LayoutModel m_layout;
    // The line being read, counted from 1; errors use it unless they name an opening line.
    int m_lineNo = 0;
    Band *m_band = nullptr; // the band open now
    Block *m_block = nullptr; // the block of lines open now
    QString m_blockName;
    // These two flags keep 'page' single and ahead of the blocks. They are never reset, which is
    // another reason to use a new Parser for each layout.
    bool m_seenPage = false;
    bool m_seenBlock = false;
};

} // namespace

LayoutModel parseLayout(const QString &text, const QString &file)
{
    return Parser(file).run(text);
}

} // namespace kalvestra::reports::detail
