/*
 * Walks a view of a table with one row buffered for editing. m_rows holds a slice of the view and
 * m_pos the place in it; m_pos equal to the slice's length means past the end, or the new row
 * while m_appended is set. Each move ends in load, which copies the row into m_buffer and clears
 * the change marks. The navigation methods run the exit check, then guard, which settles unsaved
 * changes, then move and compare record numbers to see whether anything happened.
 */
#include "mformmodel.h"

#include "core/error.h"

#include <algorithm>

namespace kalvestra::ui {
namespace {

// Rows read at a time on each side of the current one: a window of the view, never the whole of
// it, whatever its size.
constexpr qsizetype pageRows = 25;

// Drops the row read beyond a page; true when there was one.
bool cutToPage(QList<store::Record> &rows)
{
    // A query brings up to 26 rows: 26 are cut to 25 and mean the view goes on, while 25 or fewer
    // are all there is.
    if (rows.size() <= pageRows)
        return false;
    rows.removeLast();
    return true;
}

BufferState stateOf(bool appended, bool changed)
{
    if (appended)
        return changed ? BufferState::AppendedChanged : BufferState::Appended;
    return changed ? BufferState::Changed : BufferState::Unchanged;
}

} // namespace

mformModel::mformModel(store::Database &db, const store::TableDef &table, Prompter &prompter, store::Query view,
                       QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_table(db, table)
    , m_view(std::move(view))
    , m_prompter(prompter)
    , m_error([this](const std::exception_ptr &error) { reportError(error); })
    , m_buffer(table)
{
    readFirst();
    m_bof = m_rows.isEmpty();
    load();
}

void mformModel::reportError(const std::exception_ptr &error) const
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const kalvestra::Error &e) {
        text = e.message();
    } catch (const std::exception &e) {
        text = QString::fromLocal8Bit(e.what());
    }
    m_prompter.ask(Message{text, {}, Buttons::Ok, Icon::Stop, 0});
}

qint64 mformModel::currentRecno() const
{
    if (isEof())
        return -1;
    // A new row answers 0 and past the end -1, so a stored row is told from both by a positive
    // number.
    return m_appended && m_pos == m_rows.size() ? 0 : m_rows[m_pos].recno();
}

void mformModel::load()
{
    // Past the last stored row the buffer becomes a blank record, which is also how a new row
    // starts.
    m_buffer = m_pos < m_rows.size() ? m_rows[m_pos] : store::Record(def());
    m_changed = QList<bool>(def().fields.size(), false);
    m_deletionChanged = false;
}

QList<store::Record> mformModel::page(store::Query query) const
{
    // One row more than a page tells whether the view goes on beyond it.
    return m_table.select(query.take(pageRows + 1));
}

void mformModel::readFirst()
{
    m_rows = page(m_view);
    m_rowsAfter = cutToPage(m_rows);
    m_rowsBefore = false;
}

void mformModel::readLast()
{
    QList<store::Record> rows = page(store::Query(m_view).fromLast());
    // The cut comes before the reversal: read backwards, the surplus row is the last of the list,
    // but it would be the first once reversed.
    m_rowsBefore = cutToPage(rows);
    m_rows = QList<store::Record>(rows.crbegin(), rows.crend());
    m_rowsAfter = false;
}

void mformModel::readAround(const store::Record &row)
{
    QList<store::Record> before = page(store::Query(m_view).before(row));
    QList<store::Record> after = page(store::Query(m_view).after(row));
    m_rowsBefore = cutToPage(before);
    m_rowsAfter = cutToPage(after);
    m_rows = QList<store::Record>(before.crbegin(), before.crend());
    // The place is taken before the row is added: with three rows before it, the row lands at 3.
    m_pos = m_rows.size();
    m_rows << row << after;
}

void mformModel::forward()
{
    // Within the slice, or with nothing beyond it, a plain step is enough; from the last row it
    // leads past the end.
    if (m_pos + 1 < m_rows.size() || !m_rowsAfter) {
        ++m_pos;
        return;
    }
    QList<store::Record> rows = page(store::Query(m_view).after(m_rows.last()));
    if (rows.isEmpty()) { // the rows after it are gone meanwhile
        m_rowsAfter = false;
        ++m_pos;
        return;
    }
    // The new slice replaces the old one instead of extending it, so the old rows now lie before
    // it and the place restarts at 0.
    m_rowsAfter = cutToPage(rows);
    m_rows = rows;
    m_rowsBefore = true;
    m_pos = 0;
}

bool mformModel::back()
{
    if (m_pos > 0) {
        m_pos = std::min(m_pos, size()) - 1;
        return true;
    }
    if (!m_rowsBefore || m_rows.isEmpty())
        return false;
    QList<store::Record> rows = page(store::Query(m_view).before(m_rows.first()));
    m_rowsBefore = cutToPage(rows);
    if (rows.isEmpty())
        return false;
    m_rows = QList<store::Record>(rows.crbegin(), rows.crend());
    m_rowsAfter = true;
    m_pos = m_rows.size() - 1;
    return true;
}

void mformModel::reread(qint64 recno)
{
    // The row is sought through the view, not just the table, because an edit may have taken it
    // out of the view.
    const std::optional<store::Record> row
        = recno > 0 ? m_table.first(store::Query(m_view).record(recno)) : std::nullopt;
    if (row) {
        readAround(*row);
    } else {
        // Gone from the view, or never stored: the row that now follows its place, or past the end.
        const std::optional<store::Record> next = recno != 0 && m_pos < m_rows.size()
            ? m_table.first(store::Query(m_view).after(m_rows[m_pos]))
            : std::nullopt;
        if (next) {
            readAround(*next);
        } else {
            readLast();
            // Placed past the end of the last page, so that a skip of -1 lands on the last row.
            m_pos = m_rows.size();
        }
    }
    m_bof = m_rows.isEmpty();
    load();
}

void mformModel::setValue(QStringView field, const QVariant &value)
{
    if (isEof())
        return;
    const int index = def().fieldIndex(field);
    // Compared after normalizing, so the same value in another form is not a change. A mark once
    // set stays until the next load, even if the old value is typed back.
    const QVariant normalized = store::Record::normalized(def(), def().field(field), value, m_buffer.recno());
    if (normalized == m_buffer.value(index))
        return;
    m_buffer.set(index, normalized);
    m_changed[index] = true;
}

void mformModel::setDeleted(bool deleted)
{
    if (isEof() || deleted == m_buffer.isDeleted())
        return;
    m_buffer.setStored(m_buffer.recno(), deleted);
    m_deletionChanged = true;
}

QList<BufferState> mformModel::states() const
{
    if (isEof())
        return {};
    const bool appended = currentRecno() == 0;
    // The deletion mark comes first, then one state for each field.
    QList<BufferState> states{stateOf(appended, m_deletionChanged)};
    for (bool changed : m_changed)
        states << stateOf(appended, changed);
    return states;
}

void mformModel::write()
{
    store::Transaction transaction(m_db);
    store::Record row = m_buffer;
    if (currentRecno() == 0)
        m_table.insert(row);
    else
        m_table.update(row);
    transaction.commit();
    // Cleared only after the commit: a failed write throws before this and leaves the buffer, its
    // marks and the new row as they were, ready for another try.
    m_appended = false;
    reread(row.recno());
}

void mformModel::leaveRow()
{
    // An untouched new row is dropped without a write, and a changed row is written without a
    // question; the navigation methods have asked already in guard.
    if (isnewandempty()) {
        m_appended = false;
        load();
    } else if (datachanged()) {
        write();
    }
}

void mformModel::goTop()
{
    // Must come before the reading: the write tells an insert from an update by m_pos and m_rows,
    // which readFirst replaces.
    leaveRow();
    readFirst();
    m_pos = 0;
    m_bof = m_rows.isEmpty();
    load();
}

void mformModel::goBottom()
{
    leaveRow();
    readLast();
    m_pos = std::max<qsizetype>(m_rows.size() - 1, 0);
    m_bof = m_rows.isEmpty();
    load();
}

void mformModel::skip(int rows)
{
    leaveRow();
    for (; rows > 0 && !isEof(); --rows) {
        forward();
        m_bof = false;
    }
    // Stepping back from the first row stays on it and sets m_bof, which is how prior learns that
    // there was nothing before.
    for (; rows < 0; ++rows) {
        if (!back()) {
            m_bof = true;
            break;
        }
        m_bof = false;
    }
    if (size() == 0)
        m_bof = true;
    load();
}

bool mformModel::writebuffer()
{
    return !m_writeBuffer || m_writeBuffer();
}

bool mformModel::isnewandempty() const
{
    const QList<BufferState> row = states();
    // Past the end there are no states, and all_of is true for an empty list, so emptiness is
    // tested first.
    return !row.isEmpty()
        && std::all_of(row.cbegin(), row.cend(), [](BufferState s) { return s == BufferState::Appended; });
}

bool mformModel::datachanged() const
{
    const QList<BufferState> row = states();
    return std::any_of(row.cbegin(), row.cend(),
                       [](BufferState s) { return s == BufferState::Changed || s == BufferState::AppendedChanged; });
}

Answer mformModel::asktosave()
{
    const Answer answer
        = m_prompter.ask(Message{SaveQuestion, SaveQuestionTitle, Buttons::YesNoCancel, Icon::Question, 0});
    if (answer == Answer::Yes) {
        // A failed save answers Cancel, so the caller stays on the row with its changes.
        if (!save())
            return Answer::Cancel;
    } else if (answer == Answer::No) {
        restore();
    }
    return answer;
}

bool mformModel::guard(bool *discarded)
{
    // An untouched new row is thrown away without a question, and discarded tells the caller that
    // the current row has already changed.
    if (isnewandempty()) {
        restore();
        if (discarded)
            *discarded = true;
        return true;
    }
    return !datachanged() || asktosave() != Answer::Cancel;
}

Navigation mformModel::first()
{
    if (!writebuffer() || !guard())
        return Navigation::Cancelled;
    // Taken after guard, which may itself save or restore and so change the current row.
    const qint64 before = currentRecno();
    goTop();
    if (currentRecno() == before)
        return Navigation::Cancelled;
    if (isEof())
        return Navigation::End;
    refreshform();
    return Navigation::Beginning;
}

Navigation mformModel::prior()
{
    if (m_bof)
        return Navigation::Beginning;
    if (!writebuffer() || !guard())
        return Navigation::Cancelled;
    const qint64 before = currentRecno();
    skip(-1);
    if (m_bof)
        return Navigation::Beginning;
    if (currentRecno() == before)
        return Navigation::Cancelled;
    refreshform();
    return Navigation::Moved;
}

Navigation mformModel::next()
{
    if (isEof())
        return Navigation::End;
    if (!writebuffer() || !guard())
        return Navigation::Cancelled;
    const qint64 before = currentRecno();
    skip(1);
    if (isEof()) {
        // The step past the end is undone: from the last of three rows the place goes from 2 to 3
        // and back to 2.
        skip(-1);
        return Navigation::End;
    }
    if (currentRecno() == before)
        return Navigation::Cancelled;
    refreshform();
    return Navigation::Moved;
}

Navigation mformModel::last()
{
    bool discarded = false;
    if (!writebuffer() || !guard(&discarded))
        return Navigation::Cancelled;
    const qint64 before = currentRecno();
    goBottom();
    // Discarding a new row already leads to the last row, so the numbers match although the window
    // did move; that case still counts as a move.
    if (currentRecno() == before && !discarded)
        return Navigation::Cancelled;
    if (!isEof())
        refreshform();
    return Navigation::End;
}

bool mformModel::addnew()
{
    if (!writebuffer() || !guard())
        return false;
    // A new row stands just past the slice, which is the end of the view only when the slice is
    // its last page.
    if (m_rowsAfter)
        readLast();
    m_appended = true;
    m_pos = m_rows.size();
    m_bof = false;
    load();
    refreshform();
    return true;
}

bool mformModel::save()
{
    if (!writebuffer())
        return false;
    if (!datachanged())
        return true;
    try {
        write();
    } catch (const kalvestra::Error &) {
        // The handler gets the error while the buffer still holds the unsaved values; other kinds
        // of exception pass through to the caller.
        m_error(std::current_exception());
        return false;
    }
    m_prompter.notify(SavedNotice, 0);
    return true;
}

void mformModel::restore()
{
    const qint64 recno = currentRecno();
    m_appended = false;
    reread(recno);
    // After a new row is given up, the place is past the end, and one step back reaches the last
    // stored row. If there is none, the view is empty and the window is asked to close instead of
    // refreshing.
    if (isEof()) {
        skip(-1);
        if (m_bof) {
            Q_EMIT closeRequested();
            return;
        }
    }
    refreshform();
}

void mformModel::refreshform()
{
    Q_EMIT refreshRequested();
}

} // namespace kalvestra::ui
