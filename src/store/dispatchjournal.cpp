#include "dispatchjournal.h"

#include "core/sharedfiles.h"
#include "retry.h"
#include "store/columns.h"
#include "storeerror.h"
#include "table.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace kalvestra::store {
namespace {

const QString JournalTable = QStringLiteral("wysylki");

QString notWritten(const QString &package)
{
    return QStringLiteral("Nie można zapisać pliku ") + QDir::toNativeSeparators(package);
}

} // namespace

void putPackageInPlace(const QString &workFile, const QString &package)
{
    // A rename within one folder replaces the package of that name as one step. A link at the
    // work file would put whatever it leads to in the package's place: refused, and named.
    try {
        sharedfiles::rename(workFile, package, sharedfiles::Kind::File);
    } catch (const sharedfiles::SharedFileError &e) {
        throw StoreError(sharedfiles::isLink(workFile) || sharedfiles::isLink(package) ? e.message()
                                                                                       : notWritten(package));
    }
}

DispatchJournal::DispatchJournal(Database &db, QString user, QString workstation)
    : m_db(db)
    , m_user(std::move(user))
    , m_workstation(std::move(workstation))
{ }

QString DispatchJournal::thisWorkstation()
{
    return QSysInfo::machineHostName().left(schema::table(JournalTable).field(col::wysylki::stacja).width);
}

QString DispatchJournal::workFileOf(const QString &package)
{
    return package + QStringLiteral(".tmp");
}

void DispatchJournal::dispatch(const QString &package, const std::function<QByteArray()> &build)
{
    const QString workFile = workFileOf(package);
    // A link planted under the package's name or its work file's (both are foreseeable) would
    // take the package wherever it leads, and a folder of the package's name cannot be
    // replaced: refused before anything is changed.
    sharedfiles::refuseLink(package, sharedfiles::Kind::File);
    sharedfiles::refuseLink(workFile, sharedfiles::Kind::File);
    if (QFileInfo(package).exists() && !QFileInfo(package).isFile())
        throw Error(notWritten(package));
    const qint64 entry = begin(package);
    try {
        // The copies and the marks see one moment of the database: a report stored or changed by
        // another workstation meanwhile is neither marked nor carried, or the whole dispatch is
        // run again.
        retryTransient([&] {
            Transaction transaction(m_db, Transaction::Mode::WriteSnapshot);
            const QByteArray bytes = build();
            // The work file made anew (an earlier run of this dispatch may have left one), under
            // its own name, never through a link: a program stopped while writing it leaves it
            // where the journal finds it.
            sharedfiles::removeFile(workFile);
            sharedfiles::NewFile work(workFile, sharedfiles::NewFile::Staging::InPlace);
            if (work.device().write(bytes) != bytes.size())
                throw Error(notWritten(package));
            work.commit();
            commit(entry);
            transaction.commit();
        });
    } catch (...) {
        // Nothing committed: no package either.
        try {
            sharedfiles::removeFile(workFile);
        } catch (const sharedfiles::SharedFileError &) {
            // Not ours: a link put there meanwhile is left as it is.
        }
        try {
            end(entry);
        } catch (const Error &) {
            // The entry stays, and the next login finds nothing to finish.
        }
        throw;
    }
    // Should the rename fail, the entry stays committed and the next login puts the package in place.
    putPackageInPlace(workFile, package);
    try {
        end(entry);
    } catch (const Error &) {
        // The package is in place: the next login finds it so and only ends the entry.
    }
}

qint64 DispatchJournal::begin(const QString &package)
{
    Table journal(m_db, JournalTable);
    if (workFileOf(package).size() > journal.def().field(col::wysylki::roboczy).width)
        throw StoreError(QStringLiteral("Zbyt długa nazwa pliku ") + QDir::toNativeSeparators(package),
                         StoreError::Kind::Invalid);
    Record entry(journal.def());
    entry.set(col::wysylki::id_uzyt, m_user)
        .set(col::wysylki::stacja, m_workstation)
        .set(col::wysylki::plik, package)
        .set(col::wysylki::roboczy, workFileOf(package))
        .set(col::wysylki::zatw, false);
    Transaction transaction(m_db);
    journal.insert(entry);
    transaction.commit();
    return entry.recno();
}

void DispatchJournal::commit(qint64 entry)
{
    Table(m_db, JournalTable).setFields(Query().record(entry), {{col::wysylki::zatw, true}});
}

void DispatchJournal::end(qint64 entry)
{
    m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                  .arg(Database::quoted(JournalTable), Database::quoted(QString::fromLatin1(schema::recnoColumn))),
              {entry});
}

QList<DispatchJournal::Resumed> DispatchJournal::resume()
{
    QList<Resumed> resumed;
    const QList<Record> entries
        = Table(m_db, JournalTable)
              .select(Query().eq(col::wysylki::id_uzyt, m_user).eq(col::wysylki::stacja, m_workstation));
    for (const Record &entry : entries) {
        const QString package = entry.text(col::wysylki::plik).trimmed();
        const QString workFile = entry.text(col::wysylki::roboczy).trimmed();
        try {
            Outcome outcome = Outcome::Undone;
            if (!entry.flag(col::wysylki::zatw)) {
                try {
                    sharedfiles::removeFile(workFile);
                } catch (const sharedfiles::SharedFileError &e) {
                    throw StoreError(sharedfiles::isLink(workFile) ? e.message()
                                                                   : QStringLiteral("Nie można usunąć pliku ")
                                             + QDir::toNativeSeparators(workFile));
                }
            } else if (QFileInfo::exists(workFile) || sharedfiles::isLink(workFile)) {
                putPackageInPlace(workFile, package);
                outcome = Outcome::Finished;
            } else {
                // Renamed before the program stopped, or gone since.
                outcome = QFileInfo::exists(package) ? Outcome::Finished : Outcome::Lost;
            }
            end(entry.recno());
            resumed.append({package, outcome});
        } catch (const StoreError &e) {
            resumed.append({package, Outcome::Waiting, e.message()});
        }
    }
    return resumed;
}

} // namespace kalvestra::store
