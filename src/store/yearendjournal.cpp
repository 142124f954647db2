/*
 * Ties files on disk to a database commit by way of rows in `kopie_rok`. write() drives the normal
 * run: begin() commits one unmarked entry per file, then a second transaction covers the caller's
 * change, stage() for each file and the `zatw` mark, and place() follows the commit. resume()
 * starts from the rows a stopped run left and goes by `zatw`, reusing stage() and place() for
 * marked entries. An entry must therefore be committed before its work file exists, and end() may
 * remove it only when nothing is left to do for the file.
 */
#include "yearendjournal.h"

#include "core/sharedfiles.h"
#include "dbfexport.h"
#include "dispatchjournal.h"
#include "schemasql.h"
#include "store/columns.h"
#include "storeerror.h"
#include "table.h"

#include <QDir>
#include <QFileInfo>

namespace kalvestra::store {
namespace {

const QString JournalTable = QStringLiteral("kopie_rok");

QString notWritten(const QString &file)
{
    return QStringLiteral("Nie można zapisać pliku ") + QDir::toNativeSeparators(file);
}

// The work file written before it is renamed to its place.
QString workFileOf(const QString &file)
{
    return file + QStringLiteral(".tmp");
}

} // namespace

TableDef yearCopy(const QString &table, const QString &year)
{
    // Starts from the definition of the live table, so a field added there reaches the copies as
    // well. The name is plain concatenation: `statki` and `2025` give `statki2025`.
    TableDef copy = schema::table(table);
    copy.name = table + year;
    QList<IndexTag> tags;
    for (const IndexTag &tag : std::as_const(copy.tags)) {
        // The list comparison takes count and order into account: a tag on these two fields
        // reversed, or with a third field, is dropped.
        if (tag.fields == QStringList{col::statki::kod_portu, col::statki::nr_form})
            tags << tag;
    }
    copy.tags = tags;
    return copy;
}

YearEndJournal::YearEndJournal(Database &db, QString user, QString workstation)
    : m_db(db)
    , m_user(std::move(user))
    , m_workstation(std::move(workstation))
{ }

QList<YearEndJournal::Resumed> YearEndJournal::write(const QList<YearFile> &files, const std::function<void()> &change,
                                                     const std::function<void(Step)> &reached)
{
    // Outside the try block: when begin() throws, its own transaction was not committed, so there
    // are neither entries nor work files to clear away.
    const QList<Entry> entries = begin(files);
    QStringList made;
    try {
        Transaction transaction(m_db);
        // The change must run before stage(), which reads the year copy tables that the change
        // fills, through the same connection and still uncommitted.
        change();
        for (const Entry &entry : entries) {
            stage(entry);
            // Listed only after stage() has returned. A file that stage() refused because it
            // already existed is thus not in the list, and the handler below does not delete it.
            made << entry.workFile;
        }
        reached(Step::Staged);
        Table journal(m_db, JournalTable);
        // Marked in the transaction that makes the year copies, so a marked entry means that their
        // commit went through. Marking earlier or in another transaction would let resume()
        // mistake an abandoned change for a finished one.
        for (const Entry &entry : entries)
            journal.setFields(Query().record(entry.number), {{col::kopie_rok::zatw, true}});
        transaction.commit();
    } catch (...) {
        // Nothing committed: no file either.
        for (const QString &workFile : std::as_const(made)) {
            // Caught file by file, so that one failed removal neither stops the others nor takes
            // the place of the exception being passed on.
            try {
                sharedfiles::removeFile(workFile);
            } catch (const sharedfiles::SharedFileError &) {
                // Not ours: a link put there meanwhile is left as it is.
            }
        }
        // The transaction object went out of scope before this handler was entered, so these
        // deletions are not part of the abandoned work.
        try {
            for (const Entry &entry : entries)
                end(entry.number);
        } catch (const Error &) {
            // The entries stay, and the next login finds only their work files to remove.
        }
        throw;
    }
    // Past the try block on purpose: an exception from here on must not run the cleanup above,
    // which would delete work files and entries of a year already committed.
    reached(Step::Committed);
    QList<Resumed> placed;
    for (const Entry &entry : entries)
        placed << place(entry);
    return placed;
}

QList<YearEndJournal::Entry> YearEndJournal::begin(const QList<YearFile> &files)
{
    Table journal(m_db, JournalTable);
    QList<Entry> entries;
    Transaction transaction(m_db);
    for (const YearFile &file : files) {
        const QString workFile = workFileOf(file.path);
        // Checked before the insert because resume() finds the work file by this stored path
        // alone. The suffix takes four characters, so with a field of 100 the target path may have
        // 96. One path too long leaves no entry for any of the files.
        if (workFile.size() > journal.def().field(col::kopie_rok::roboczy).width)
            throw StoreError(QStringLiteral("Zbyt długa nazwa pliku ") + QDir::toNativeSeparators(file.path),
                             StoreError::Kind::Invalid);
        Record row(journal.def());
        row.set(col::kopie_rok::id_uzyt, m_user)
            .set(col::kopie_rok::stacja, m_workstation)
            .set(col::kopie_rok::tabela, file.table)
            .set(col::kopie_rok::rok, file.year)
            .set(col::kopie_rok::plik, file.path)
            .set(col::kopie_rok::roboczy, workFile)
            .set(col::kopie_rok::zatw, false);
        journal.insert(row);
        entries.append({row.recno(), file, workFile});
    }
    transaction.commit();
    return entries;
}

void YearEndJournal::stage(const Entry &entry)
{
    // Created here and now, or not at all: an older file of the name is no work file of ours,
    // and a link of the name is refused as one.
    try {
        // The link check comes first because QFileInfo::exists() follows links and answers false
        // for one whose target is missing.
        sharedfiles::refuseLink(entry.workFile, sharedfiles::Kind::File);
        if (QFileInfo::exists(entry.workFile))
            throw StoreError(notWritten(entry.workFile) + QStringLiteral(": plik już istnieje."));
        sharedfiles::NewFile work(entry.workFile, sharedfiles::NewFile::Staging::InPlace);
        // Marked rows are taken too, so the file has every row of the year copy table.
        exportRows(m_db, yearCopy(entry.file.table, entry.file.year), Query().withDeleted(), &work.device());
        work.commit();
    } catch (const sharedfiles::SharedFileError &e) {
        throw StoreError(e.message());
    }
}

YearEndJournal::Resumed YearEndJournal::place(const Entry &entry)
{
    // Failure is returned and not thrown, since the year is already committed and the remaining
    // files still have to be placed. The entry is kept, which is what brings the file up again in
    // resume().
    try {
        putPackageInPlace(entry.workFile, entry.file.path);
    } catch (const StoreError &e) {
        const QString reason = QFileInfo(entry.file.path).isDir() ? QStringLiteral(": w jego miejscu jest folder.")
                                                                  : QStringLiteral(".");
        return {entry.file.path, Outcome::Waiting, e.message() + reason};
    }
    try {
        end(entry.number);
    } catch (const Error &) {
        // The file is in place: the next login writes it once more from its table and ends the entry.
    }
    return {entry.file.path, Outcome::Finished};
}

void YearEndJournal::end(qint64 entry)
{
    m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                  .arg(Database::quoted(JournalTable), Database::quoted(QString::fromLatin1(schema::recnoColumn))),
              {entry});
}

QList<YearEndJournal::Resumed> YearEndJournal::resume()
{
    QList<Resumed> resumed;
    const QList<Record> rows
        = Table(m_db, JournalTable)
              .select(Query().eq(col::kopie_rok::id_uzyt, m_user).eq(col::kopie_rok::stacja, m_workstation));
    for (const Record &row : rows) {
        const Entry entry{
            row.recno(),
            {row.text(col::kopie_rok::tabela).trimmed(), row.text(col::kopie_rok::rok).trimmed(),
             row.text(col::kopie_rok::plik).trimmed()},
            row.text(col::kopie_rok::roboczy).trimmed(),
        };
        try {
            // A work file of a committed entry may be whole or not: the file is written again from
            // its table, which is whole.
            try {
                // Removed before the entry is judged: stage() refuses a work file that exists, and
                // an uncommitted entry must not end while its work file remains.
                sharedfiles::removeFile(entry.workFile);
            } catch (const sharedfiles::SharedFileError &e) {
                throw StoreError(e.message());
            }
            if (!row.flag(col::kopie_rok::zatw)) {
                end(entry.number);
                resumed.append({entry.file.path, Outcome::Undone});
            } else if (!tableExists(m_db, yearCopy(entry.file.table, entry.file.year).name)) {
                // With the table gone a later login would have nothing to write from either, so
                // the entry ends instead of waiting.
                end(entry.number);
                resumed.append({entry.file.path, Outcome::Lost});
            } else {
                stage(entry);
                resumed.append(place(entry));
            }
        } catch (const StoreError &e) {
            // Caught per entry: one file that cannot be written is reported with its reason and
            // the loop goes on to the next.
            resumed.append({entry.file.path, Outcome::Waiting, e.message()});
        }
    }
    return resumed;
}

} // namespace kalvestra::store
