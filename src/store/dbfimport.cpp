#include "dbfimport.h"

#include "core/codepage.h"
#include "core/sharedfiles.h"
#include "dbfexport.h"
#include "formats/dbf/error.h"
#include "formats/dbf/reader.h"
#include "store/columns.h"
#include "storeerror.h"
#include "table.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace kalvestra::store {
namespace {

const QStringList dictionaryTables{
    QStringLiteral("porty"),   QStringLiteral("pl_porty"),   QStringLiteral("kraje"),    QStringLiteral("bandery"),
    QStringLiteral("towary"),  QStringLiteral("grupylad"),   QStringLiteral("grupypas"), QStringLiteral("typystat"),
    QStringLiteral("katstat"), QStringLiteral("kapitanaty"), QStringLiteral("kategori"), QStringLiteral("sprawozd"),
};
const QStringList reportTables{
    QStringLiteral("statki"),   QStringLiteral("pasazero"),   QStringLiteral("balasty"),
    QStringLiteral("przewozy"), QStringLiteral("statki_wyk"), QStringLiteral("uzyt"),
    QStringLiteral("agenci"),   QStringLiteral("konfigur"),   QStringLiteral("port_meld"),
};
// A data folder without a ship register is normal; every other table comes with an installation.
const QString optionalTable = QStringLiteral("statki_wyk");
const QString usersTable = QStringLiteral("uzyt");

StoreError refusal(const QString &message)
{
    return StoreError(message, StoreError::Kind::Invalid);
}

// The file types whose values a field of the table takes: memo texts are texts, every numeric
// type a number, and a date-time also its text form in the files the export writes.
QString acceptedTypes(FieldType type)
{
    // Each letter is one accepted file type; RowMapping tests a field by looking for its letter in
    // this text.
    switch (type) {
    case FieldType::Character:
        return QStringLiteral("CM");
    case FieldType::Numeric:
        return QStringLiteral("NFIBY");
    case FieldType::Logical:
        return QStringLiteral("L");
    case FieldType::Date:
        return QStringLiteral("D");
    case FieldType::DateTime:
        return QStringLiteral("TC");
    }
    return {};
}

// "C", "C lub M", "N, F, I, B lub Y"
QString typeList(const QString &types)
{
    QStringList names;
    for (const QChar c : types)
        names << QString(c);
    // The last letter is taken off first, so at least one is needed. For "CM" it leaves "C" and
    // gives "C lub M"; for a single letter nothing is left to join and it stands alone.
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QLatin1String(", ")) + QStringLiteral(" lub ") + last;
}

// The table files of a folder, found by their names in any case.
class FolderFiles
{
public:
    explicit FolderFiles(const QString &folder)
        : m_dir(folder)
    {
        if (!QFileInfo(folder).isDir())
            throw refusal(QStringLiteral("Brak folderu %1.").arg(QDir::toNativeSeparators(folder)));
        // Names that differ only in case gather under one key: KRAJE.DBF and kraje.dbf, where a
        // file system holds both, are two entries of "kraje.dbf", which path() refuses rather than
        // picking one.
        for (const QString &name : m_dir.entryList(QDir::Files | QDir::Hidden))
            m_byName[name.toLower()] << name;
    }

    // The path of the table's file; empty when there is none.
    QString path(const QString &table) const
    {
        const QString name = table + QStringLiteral(".dbf");
        QStringList found = m_byName.value(name);
        found.sort();
        if (found.size() > 1)
            throw refusal(QStringLiteral("W folderze %1 jest kilka plików tabeli %2: %3.")
                              .arg(QDir::toNativeSeparators(m_dir.path()), table, found.join(QLatin1String(", "))));
        if (found.isEmpty())
            return {};
        // A link in the folder is not the office's table, wherever it leads.
        const QString path = m_dir.filePath(found.first());
        try {
            sharedfiles::refuseLink(path, sharedfiles::Kind::File);
        } catch (const sharedfiles::SharedFileError &e) {
            throw refusal(e.message());
        }
        return path;
    }

private:
    QDir m_dir;
    // Lower-case file name to the names as they stand on disk.
    QHash<QString, QStringList> m_byName;
};

// Turns the current record of a table file into a row of the table.
class RowMapping
{
public:
    // `fixed` fields take the given value whatever the file holds.
    RowMapping(const TableDef &table, const dbf::Reader &reader, const QString &fileName,
               const QList<std::pair<QString, QVariant>> &fixed)
        : m_table(table)
        , m_reader(reader)
        , m_fileName(fileName)
        , m_fixed(fixed)
    {
        // Fields are matched and their types checked once per file, so a wrong type is refused
        // even when the file has no records.
        QStringList tableNames;
        for (int i = 0; i < table.fields.size(); ++i) {
            const FieldDef &f = table.fields[i];
            // Noted before the fixed fields are skipped; otherwise the file's own column for a
            // fixed field would be reported as one the table does not have.
            tableNames << f.dbfName;
            // A fixed field gets no source, so neither the type nor the values of its column in
            // the file matter.
            if (std::any_of(fixed.cbegin(), fixed.cend(), [&f](const auto &v) { return v.first == f.name; }))
                continue;
            const int source = reader.fieldIndex(f.dbfName);
            if (source < 0) {
                // Without a source the field is never set by row() and keeps what a new Record
                // holds.
                m_notInFile << f.name;
                continue;
            }
            const dbf::Field &file = reader.fields()[source];
            // A numeric field takes a file field of type I, since "NFIBY" contains it, but refuses
            // one of type C.
            if (!acceptedTypes(f.type).contains(QChar(char(file.type))))
                throw refusal(QStringLiteral("Tabela %1, pole %2: typ %3 nie pasuje do pola %4.%5 (typ %6).")
                                  .arg(fileName, file.name, QChar(char(file.type)), table.name, f.name,
                                       typeList(acceptedTypes(f.type))));
            m_sources.append({i, source});
        }
        for (const dbf::Field &file : reader.fields()) {
            if (!tableNames.contains(file.name, Qt::CaseInsensitive))
                m_passedOver << file.name;
        }
    }

    const QStringList &passedOver() const { return m_passedOver; }
    const QStringList &notInFile() const { return m_notInFile; }

    Record row() const
    {
        Record row(m_table);
        for (const Source &s : m_sources) {
            const QVariant v = value(s);
            try {
                // The record's own check of the value knows nothing of the file, so its message is
                // wrapped with the file, record and field.
                row.set(s.field, v);
            } catch (const StoreError &e) {
                refuse(s.file, e.message());
            }
        }
        for (const auto &[field, value] : m_fixed)
            row.set(field, value);
        return row;
    }

private:
    struct Source
    {
        int field; // of the table
        int file; // of the file
    };

    QVariant value(const Source &s) const
    {
        // Reads from the record the reader stands on, so next() must have returned true before
        // row() is called.
        const QVariant v = m_reader.value(s.file);
        switch (m_table.fields[s.field].type) {
        case FieldType::Character:
            checkCharacters(s.file, v.toString());
            return v;
        case FieldType::DateTime: {
            // A file's date-time is wall-clock time, as the program keeps it.
            if (v.typeId() == QMetaType::QDateTime)
                return QDateTime(v.toDateTime().date(), v.toDateTime().time());
            const QString text = v.toString().trimmed();
            // A blank text is a missing date-time, not a malformed one, and gives a null value.
            if (text.isEmpty())
                return {};
            const QDateTime time = QDateTime::fromString(text, QString::fromLatin1(dbfDateTimeFormat));
            if (!time.isValid())
                refuse(s.file, QStringLiteral("„%1” nie jest datą i czasem (RRRRMMDDGGMMSS).").arg(text));
            return time;
        }
        case FieldType::Numeric:
        case FieldType::Logical:
        case FieldType::Date:
            break;
        }
        return v;
    }

    // What the dBase export could not write again is refused here, as the export refuses it.
    void checkCharacters(int file, const QString &text) const
    {
        // Goes by UTF-16 units, so a character beyond the basic plane is tested as its two
        // surrogates.
        for (const QChar c : text) {
            if (c.isNull())
                refuse(file, QStringLiteral("tekst zawiera znak o kodzie 0."));
            if (!isEncodable(c, CodePage::Cp1250))
                refuse(file,
                       QStringLiteral("znaku „%1” w tekście „%2” nie ma w stronie kodowej %3.")
                           .arg(c, text, codePageName(CodePage::Cp1250)));
        }
    }

    // Takes the index of the file's field, not the table's, and names the reader's current record,
    // so it has to be called before the reader moves on.
    [[noreturn]] void refuse(int file, const QString &why) const
    {
        throw refusal(QStringLiteral("Tabela %1, rekord %2, pole %3: %4")
                          .arg(m_fileName)
                          .arg(m_reader.recordNumber())
                          .arg(m_reader.fields()[file].name, why));
    }

    // The definition and the reader are held by reference and must outlive the mapping.
    const TableDef &m_table;
    const dbf::Reader &m_reader;
    QString m_fileName;
    QList<std::pair<QString, QVariant>> m_fixed;
    QList<Source> m_sources;
    QStringList m_passedOver;
    QStringList m_notInFile;
};

// The unique keys of a table over the rows of one file: a repeated one is refused before the
// database would refuse it without naming the record.
class UniqueKeys
{
public:
    UniqueKeys(const TableDef &table, const QString &fileName)
        : m_fileName(fileName)
    {
        // Pointers to the tags are kept, so the table definition must outlive this object.
        for (const IndexTag &tag : table.tags) {
            if (tag.unique)
                m_keys.append({&tag, QHash<QString, quint32>()});
        }
    }

    void check(const Record &row, quint32 recordNumber)
    {
        for (auto &[tag, seen] : m_keys) {
            QStringList values;
            for (const QString &field : tag->fields)
                values << row.value(field).toString();
            // The separator keeps the parts of a compound key apart: "ab" + "c" and "a" + "bc"
            // would both read "abc" without it.
            const QString key = values.join(QChar(0x1F));
            if (const auto it = seen.constFind(key); it != seen.cend())
                throw refusal(QStringLiteral("Tabela %1, rekord %2: klucz %3 (%4) powtarza klucz rekordu %5.")
                                  .arg(m_fileName)
                                  .arg(recordNumber)
                                  .arg(tag->name, values.join(QLatin1String(", ")))
                                  .arg(it.value()));
            // The record number is stored with the key so that a later repeat can name the record
            // it collides with.
            seen.insert(key, recordNumber);
        }
    }

private:
    QString m_fileName;
    QList<std::pair<const IndexTag *, QHash<QString, quint32>>> m_keys;
};

DbfTableImport importTable(Database &db, const TableDef &def, const QString &path,
                           const QList<std::pair<QString, QVariant>> &fixed)
{
    const QString fileName = QFileInfo(path).fileName();
    dbf::Reader reader(path);
    const RowMapping mapping(def, reader, fileName, fixed);
    UniqueKeys keys(def, fileName);
    DbfTableImport result{def.name, fileName};
    result.passedOver = mapping.passedOver();
    result.notInFile = mapping.notInFile();
    result.initialPasswords = !fixed.isEmpty();

    Table table(db, def);
    // One statement, not a mark on every row and a pack after it: the server would write a new
    // version of every row and of its index entries only to remove it.
    table.removeAll();
    TableAppender appender(table);
    while (reader.next()) {
        if (reader.isDeleted()) {
            ++result.deletedRows;
            continue;
        }
        const Record row = mapping.row();
        keys.check(row, reader.recordNumber());
        appender.append(row);
        ++result.rows;
    }
    appender.finish();
    return result;
}

} // namespace

QList<Record> readTableFile(const TableDef &table, const QString &path)
{
    try {
        dbf::Reader reader(path);
        // No fixed fields here: every field is taken from the file if it has it.
        const RowMapping mapping(table, reader, QFileInfo(path).fileName(), {});
        QList<Record> rows;
        while (reader.next()) {
            if (!reader.isDeleted())
                rows.append(mapping.row());
        }
        return rows;
    } catch (const dbf::Error &e) {
        throw refusal(e.message());
    }
}

QStringList dbfImportTables(bool reports)
{
    return reports ? dictionaryTables + reportTables : dictionaryTables;
}

QList<DbfTableImport> importDbfFolder(Database &db, const QString &folder, const DbfImportOptions &options)
{
    const FolderFiles files(folder);
    QList<std::pair<QString, QString>> sources; // table, path
    for (const QString &table : dbfImportTables(options.reports)) {
        const QString path = files.path(table);
        if (path.isEmpty() && table != optionalTable)
            throw refusal(QStringLiteral("Brak pliku %1.dbf w folderze %2.")
                              .arg(table, QDir::toNativeSeparators(QDir(folder).absolutePath())));
        sources.append({table, path});
    }
    // A password hash from another installation would let in whoever knows its password,
    // unknown to this office: imported users log in with the password the office gave at init.
    if (options.reports && options.initialPasswordHash.isEmpty())
        throw refusal(QStringLiteral("Brak hasła początkowego instalacji: użytkowników nie można zaimportować."));

    QList<DbfTableImport> results;
    try {
        Transaction transaction(db);
        for (const auto &[table, path] : sources) {
            if (path.isEmpty()) {
                results.append({table});
                continue;
            }
            QList<std::pair<QString, QVariant>> fixed;
            if (table == usersTable)
                fixed.append({col::uzyt::haslo, options.initialPasswordHash});
            results.append(importTable(db, schema::table(table), path, fixed));
            if (table == usersTable && results.last().rows == 0)
                throw refusal(QStringLiteral("Tabela %1 nie ma żadnego użytkownika: nikt nie mógłby się zalogować.")
                                  .arg(results.last().file));
        }
        transaction.commit();
    } catch (const dbf::Error &e) {
        throw refusal(e.message());
    }
    return results;
}

} // namespace kalvestra::store
