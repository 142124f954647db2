#include "yearend.h"

#include "backup.h"
#include "dbfexport.h"
#include "dispatchjournal.h"
#include "schemasql.h"
#include "store/columns.h"
#include "storeerror.h"
#include "table.h"

#include <QDir>
#include <QFileInfo>
#include <map>

namespace kalvestra::store {
namespace {

const QString deletedName = QString::fromLatin1(schema::deletedColumn);
const QString recnoName = QString::fromLatin1(schema::recnoColumn);

// The particulars a ship carries into the register, in the register's field order.
const QStringList &registerFields()
{
    static const QStringList names{col::statki::nr_statku,  col::statki::nr_wywolaw, col::statki::nazwa_stat,
                                   col::statki::kod_ban4,   col::statki::typ_statku, col::statki::nosnosc,
                                   col::statki::poj_brutto, col::statki::poj_netto,  col::statki::kod_ban2};
    return names;
}

// The fields a ship is known by in the register, compared without their blanks.
const QStringList &trimmedFields()
{
    static const QStringList names{col::statki::nr_statku, col::statki::nr_wywolaw, col::statki::nazwa_stat};
    return names;
}

// A ship: its code number and call sign, trimmed.
using ShipKey = std::pair<QString, QString>;

ShipKey shipKey(const Record &row)
{
    return {row.text(col::statki::nr_statku).trimmed(), row.text(col::statki::nr_wywolaw).trimmed()};
}

int checkedYear(const QString &year)
{
    bool ok = false;
    const int value = year.toInt(&ok);
    if (year.size() != 4 || !ok || value < 1000 || value > 9998)
        throw StoreError(QStringLiteral("Błędny rok do zamknięcia: „%1”.").arg(year), StoreError::Kind::Invalid);
    return value;
}

QVariant liveMark(Engine engine)
{
    return engine == Engine::Sqlite ? QVariant(0) : QVariant(false);
}

// Replaces the year copy with the live rows of its table, in their physical order.
void copyLiveRows(Database &db, const TableDef &table, const TableDef &copy)
{
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(Database::quoted(copy.name)));
    for (const QString &sql : createStatements(copy, db.engine()))
        db.exec(sql);
    QStringList columns{Database::quoted(deletedName)};
    for (const FieldDef &f : table.fields)
        columns << Database::quoted(f.name);
    const QString list = columns.join(QLatin1String(", "));
    db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE %4 = ? ORDER BY %5")
                .arg(Database::quoted(copy.name), list, Database::quoted(table.name), Database::quoted(deletedName),
                     Database::quoted(recnoName)),
            {liveMark(db.engine())});
}

// Each ship of the live reports with the particulars of its report of the latest month of the
// call date; of two reports of that month the later one in physical order.
std::map<ShipKey, Record> latestParticulars(Database &db)
{
    QStringList fields = registerFields();
    fields << col::statki::data_r;
    const auto monthOf = [](const Record &row) {
        const QDate day = row.date(col::statki::data_r);
        return day.isValid() ? day.month() : 0;
    };
    std::map<ShipKey, Record> ships;
    for (const Record &row : Table(db, u"statki").rows(Query().only(fields))) {
        const auto [found, added] = ships.try_emplace(shipKey(row), row);
        if (!added && monthOf(row) >= monthOf(found->second))
            found->second = row;
    }
    return ships;
}

// Brings the ship register up to date with the ships of the year; returns how many ships.
int updateRegister(Database &db)
{
    const std::map<ShipKey, Record> ships = latestParticulars(db);
    Table shipRegister(db, u"statki_wyk");
    std::multimap<ShipKey, Record> known;
    for (const Record &row : shipRegister.select())
        known.emplace(shipKey(row), row);
    for (const auto &[key, report] : ships) {
        auto carry = [&report = report](Record &row) { // clang 14 cannot capture a structured binding
            for (const QString &field : registerFields()) {
                const QVariant value = report.value(field);
                row.set(field, trimmedFields().contains(field) ? QVariant(value.toString().trimmed()) : value);
            }
        };
        const auto [first, last] = known.equal_range(key);
        if (first == last) {
            Record row(shipRegister.def());
            carry(row);
            shipRegister.insert(row);
            continue;
        }
        for (auto it = first; it != last; ++it) {
            carry(it->second);
            shipRegister.update(it->second);
        }
    }
    return int(ships.size());
}

} // namespace

YearEnd::YearEnd(const Installation &installation, Database &db, QString user)
    : m_installation(installation)
    , m_db(db)
    , m_user(std::move(user))
{ }

std::optional<QString> YearEnd::closingYear() const
{
    const std::optional<Record> first = Table(m_db, u"statki").first(Query().only({col::statki::rok}));
    if (!first)
        return std::nullopt;
    const QString year = first->text(col::statki::rok).trimmed();
    if (year.isEmpty())
        return std::nullopt;
    return year;
}

QString YearEnd::archiveFolder(const QString &year) const
{
    return m_installation.archiveFolder() + QStringLiteral("/31.12.") + year;
}

QString YearEnd::archive(const QString &year, const Progress &progress)
{
    // The year names a folder: nothing but four digits gets that far.
    checkedYear(year);
    const QString folder = archiveFolder(year);
    try {
        StagedFolder staged(folder);
        QStringList copied;
        QStringList skipped;
        copyDataFiles(m_installation, staged.building(), copied, skipped);
        // Written after the files: a dBase file of that name in the data folder is older than the
        // table it is named after.
        auto exportAll = [&staged, &progress](Database &source) {
            const int total = int(schema::tables().size());
            int done = 0;
            for (const TableDef &table : schema::tables()) {
                exportTable(source, table, staged.building() + QLatin1Char('/') + table.name + QStringLiteral(".dbf"));
                if (progress)
                    progress(++done, total);
            }
        };
        if (m_db.engine() == Engine::Sqlite) {
            // The engine's copy is one read transaction of the live database; the dBase files are
            // made from that copy, so that both are of the same moment.
            const QString file
                = staged.building() + QLatin1Char('/') + QFileInfo(m_installation.sqliteFile()).fileName();
            copyDatabase(m_db, file);
            const std::unique_ptr<Database> copy = Database::open({Engine::Sqlite, file, {}});
            Transaction read(*copy, Transaction::Mode::Read);
            exportAll(*copy);
            read.commit();
        } else {
            Transaction read(m_db, Transaction::Mode::Snapshot);
            exportAll(m_db);
            read.commit();
        }
        staged.place();
    } catch (const StoreError &e) {
        throw StoreError(QStringLiteral("Nie utworzono archiwum rocznego w folderze %1. %2")
                             .arg(QDir::toNativeSeparators(folder), e.message()),
                         e.kind());
    }
    return folder;
}

YearEnd::Reorganisation YearEnd::reorganise(const QString &year, const Progress &progress)
{
    const QString nextYear = QString::number(checkedYear(year) + 1);
    QList<YearEndJournal::YearFile> files;
    for (const QString &table : schema::reportTables())
        files.append({table, year,
                      m_installation.dataFolder() + QLatin1Char('/') + yearCopy(table, year).name.toUpper()
                          + QStringLiteral(".DBF")});

    Reorganisation done;
    const auto change = [&] {
        int copied = 0;
        for (const YearEndJournal::YearFile &file : std::as_const(files)) {
            copyLiveRows(m_db, schema::table(file.table), yearCopy(file.table, year));
            if (progress)
                progress(++copied, int(files.size()));
        }
        done.ships = updateRegister(m_db);
        // Every row, marked ones too: the year starts with empty tables.
        for (const QString &table : schema::reportTables())
            m_db.exec(QStringLiteral("DELETE FROM %1").arg(Database::quoted(table)));
        const int configured
            = Table(m_db, u"konfigur")
                  .setFields(Query(), {{col::konfigur::rok, nextYear}, {col::konfigur::mc, QStringLiteral("01")}});
        if (configured == 0)
            throw StoreError(QStringLiteral("Brak zapisu konfiguracji w tabeli konfigur: rok nie został zamknięty."),
                             StoreError::Kind::NotFound);
    };
    YearEndJournal journal(m_db, m_user, DispatchJournal::thisWorkstation());
    for (const YearEndJournal::Resumed &file : journal.write(files, change, m_stepHook)) {
        if (file.outcome != YearEndJournal::Outcome::Finished)
            done.waiting << file;
    }
    return done;
}

} // namespace kalvestra::store
