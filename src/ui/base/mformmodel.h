#pragma once

#include "core/prompter.h"
#include "store/record.h"
#include "store/table.h"

#include <QObject>
#include <exception>
#include <functional>

namespace kalvestra::ui {

// What a move of the record-handling protocol came to.
enum class Navigation : int {
    Moved = 0, // moved to another row
    Beginning = 1, // at the first row (beginning of the table)
    End = 2, // at the last row (end of the table)
    Cancelled = 3, // no move: a value was refused, the save question cancelled, or the row is the same
};

// The buffer's state of a field or of the deletion mark of the current row.
enum class BufferState : int { Unchanged = 1, Changed = 2, Appended = 3, AppendedChanged = 4 };

// The rows of one table as a window shows them, one at a time: a current row in the order and
// filter of a query, and a buffer holding the edits of that row until they are saved (written
// over whatever other users wrote meanwhile) or restored. A blank appended row lives only in the
// buffer, after the stored rows, until it is saved. The rows are read a page at a time around the
// current one, found by their key, so that a window over any number of rows opens and moves at
// once; rows further on are read as the moves reach them, as other users left them.
//
// The pointer follows the xBase table: "beginning" is the mark set by stepping back from the
// first row (or an empty table), "past the end" the place after the last row.
class mformModel : public QObject
{
    Q_OBJECT

public:
    static inline const QString SaveQuestion = QStringLiteral("Czy chcesz najpierw zapisać zmiany");
    static inline const QString SaveQuestionTitle = QStringLiteral("Perlox");
    static inline const QString SavedNotice = QStringLiteral("Informacje zostały zapisane");

    // Opens on the first row of the view.
    mformModel(store::Database &db, const store::TableDef &table, Prompter &prompter, store::Query view = {},
               QObject *parent = nullptr);

    const store::TableDef &def() const { return m_table.def(); }
    const store::Query &view() const { return m_view; }
    Prompter &prompter() const { return m_prompter; }

    // The exit check of the window's active control: true when its value went into the buffer.
    void setWriteBuffer(std::function<bool()> check) { m_writeBuffer = std::move(check); }
    // Where a failed write goes (the window's error operation); by default a message with the
    // error's text.
    void setErrorHandler(std::function<void(const std::exception_ptr &)> handler) { m_error = std::move(handler); }
    void reportError(const std::exception_ptr &error) const;

    // The pointer.
    bool isBof() const { return m_bof; }
    bool isEof() const { return m_pos >= size(); }
    // On the first row or before it, or the view is empty.
    bool atBeginning() const { return m_bof || (m_pos == 0 && !m_rowsBefore) || size() == 0; }
    // On the last row or past it, or the view is empty.
    bool atEnd() const { return m_pos >= size() - 1 && !m_rowsAfter; }
    // The stored rows of the view as the database holds them now.
    qint64 countRows() const { return m_table.count(m_view); }

    // The current row with its buffered edits; its record number is 0 while it is appended.
    // Past the end: a blank row.
    const store::Record &current() const { return m_buffer; }
    QVariant value(QStringView field) const { return m_buffer.value(field); }
    // Edits of the current row (none past the end); throws StoreError for a value that does not
    // fit the field.
    void setValue(QStringView field, const QVariant &value);
    void setDeleted(bool deleted);
    // The deletion mark's state first, then each field's; empty past the end (no buffered row).
    QList<BufferState> states() const;

    // Raw moves, as the navigation container makes them: the row left is written first when it
    // was changed (throwing StoreError when that fails); a blank appended row is dropped.
    void goTop();
    void goBottom();
    void skip(int rows);

    // The record-handling protocol.
    Navigation first();
    Navigation prior();
    Navigation next();
    Navigation last();
    bool addnew(); // false: the save question was cancelled or a value refused; nothing added
    bool save();
    bool writebuffer();
    bool datachanged() const;
    Answer asktosave(); // Yes, No or Cancel
    bool isnewandempty() const;
    void restore();
    void refreshform();

Q_SIGNALS:
    void refreshRequested();
    void closeRequested();

private:
    qsizetype size() const { return m_rows.size() + (m_appended ? 1 : 0); }
    qint64 currentRecno() const; // -1 past the end, 0 on the appended row
    void load(); // the buffer from the current row
    void reread(qint64 recno); // the view again, on the row of the record number if still in it
    bool guard(bool *discarded = nullptr);
    void write(); // throws on failure; the buffer stays as it is
    void leaveRow();

    // The window: the first or the last rows of the view, or the rows around one of its rows.
    void readFirst();
    void readLast();
    void readAround(const store::Record &row);
    QList<store::Record> page(store::Query query) const;
    void forward();
    bool back(); // false at the first row of the view

    store::Database &m_db;
    store::Table m_table;
    store::Query m_view;
    Prompter &m_prompter;
    std::function<bool()> m_writeBuffer;
    std::function<void(const std::exception_ptr &)> m_error;

    // Consecutive rows of the view, read at the last move that needed them, and whether the view
    // holds rows before and after them.
    QList<store::Record> m_rows;
    bool m_rowsBefore = false;
    bool m_rowsAfter = false;
    qsizetype m_pos = 0; // in m_rows; its size past the last row of the view (and on the appended row)
    bool m_bof = false;
    bool m_appended = false;
    store::Record m_buffer;
    QList<bool> m_changed; // per field
    bool m_deletionChanged = false;
};

} // namespace kalvestra::ui
