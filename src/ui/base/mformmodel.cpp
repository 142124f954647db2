#include "mformmodel.h"

#include "core/error.h"

#include <algorithm>

namespace kalvestra::ui {
namespace {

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
    m_rows = m_table.select(m_view);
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
    return m_appended && m_pos == m_rows.size() ? 0 : m_rows[m_pos].recno();
}

void mformModel::load()
{
    m_buffer = m_pos < m_rows.size() ? m_rows[m_pos] : store::Record(def());
    m_changed = QList<bool>(def().fields.size(), false);
    m_deletionChanged = false;
}

void mformModel::reread(qint64 recno)
{
    m_rows = m_table.select(m_view);
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                    [recno](const store::Record &row) { return row.recno() == recno; });
    m_pos = found != m_rows.cend() ? found - m_rows.cbegin() : std::min(m_pos, m_rows.size());
    m_bof = m_rows.isEmpty();
    load();
}

void mformModel::setValue(QStringView field, const QVariant &value)
{
    if (isEof())
        return;
    const int index = def().fieldIndex(field);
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
    m_appended = false;
    reread(row.recno());
}

void mformModel::leaveRow()
{
    if (isnewandempty()) {
        m_appended = false;
        load();
    } else if (datachanged()) {
        write();
    }
}

void mformModel::goTop()
{
    leaveRow();
    m_rows = m_table.select(m_view);
    m_pos = 0;
    m_bof = m_rows.isEmpty();
    load();
}

void mformModel::goBottom()
{
    leaveRow();
    m_rows = m_table.select(m_view);
    m_pos = std::max<qsizetype>(m_rows.size() - 1, 0);
    m_bof = m_rows.isEmpty();
    load();
}

void mformModel::skip(int rows)
{
    leaveRow();
    for (; rows > 0 && !isEof(); --rows) {
        ++m_pos;
        m_bof = false;
    }
    for (; rows < 0; ++rows) {
        if (m_pos == 0) {
            m_bof = true;
            break;
        }
        m_pos = std::min(m_pos, size()) - 1;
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
        if (!save())
            return Answer::Cancel;
    } else if (answer == Answer::No) {
        restore();
    }
    return answer;
}

bool mformModel::guard(bool *discarded)
{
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
