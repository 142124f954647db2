/*
 * Builds the members of a package: dBase tables in Base64 under ".txt" names, a list of those
 * names with their encoded sizes, and a variables file. Tables arrive by two paths: members()
 * encodes byte arrays held in memory, while Writer sends each copy through files in its temporary
 * folder. Both paths end in closed(), which needs all the copies first, because the file list and
 * `zm__wys4` are derived from them. Failures of the dBase, variable and file layers come out as
 * this namespace's Error.
 */
#include "formats/package/package.h"

#include "formats/dbf/writer.h"
#include "formats/mem/memfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kalvestra::package {

namespace {

constexpr int kReportCountWidth = 5;

using dbf::Field;
using dbf::FieldType;

const QList<Field> &wykPlikFields()
{
    // The order is the one in which wykPlik() fills its rows. `Nazwa` holds 20 characters and the
    // writer refuses longer text, so with ".TXT" added a table's name may have at most 16.
    static const QList<Field> fields{
        {QStringLiteral("Nazwa"), FieldType::Character, 20},
        {QStringLiteral("Rozmiar"), FieldType::Numeric, 15},
        {QStringLiteral("Datap"), FieldType::Date, 8},
    };
    return fields;
}

// A table file made in memory; a value the table cannot hold makes no package.
QByteArray table(const QList<Field> &fields, const QList<QVariantList> &rows)
{
    QBuffer file;
    // The table writer needs random access, since finish() goes back to put the record count into
    // the header.
    file.open(QIODevice::ReadWrite);
    try {
        dbf::Writer writer(&file, fields);
        for (const QVariantList &row : rows)
            writer.append(row);
        writer.finish();
    } catch (const dbf::Error &e) {
        // Rethrown as the package's own type, so callers have one Error to catch for a refused
        // value.
        throw Error(e.message());
    }
    return file.data();
}

// A folder listing on the system the office reads packages on orders names as their capitals
// do, character by character: "PORTY.TXT" before "PORT_MELD.TXT", "STATKI.TXT" before "wyk_exp.txt".
bool listedBefore(const cab::Member &a, const cab::Member &b)
{
    // Capitals matter because '_' sorts after 'Y' but before 'y': comparing small letters would
    // put "port_meld" before "porty". Names equal in capitals fall back to their exact spelling,
    // which keeps the order fixed.
    const int byCapitals = QString::compare(a.name.toUpper(), b.name.toUpper(), Qt::CaseSensitive);
    return byCapitals != 0 ? byCapitals < 0 : a.name < b.name;
}

} // namespace

const QList<dbf::Field> &wykExpFields()
{
    // Values are matched to fields by position alone, so a change of order here must be made in
    // the callers' rows too. `il_kor` is one digit wide: 9 fits, 10 is refused and no package is
    // made.
    static const QList<Field> fields{
        {QStringLiteral("Kod_portu"), FieldType::Character, 5},
        {QStringLiteral("Nr_form"), FieldType::Character, 7},
        {QStringLiteral("Rok"), FieldType::Character, 4},
        {QStringLiteral("Mc"), FieldType::Character, 2},
        {QStringLiteral("Usuniety"), FieldType::Character, 1},
        {QStringLiteral("Id_a"), FieldType::Character, 16},
        {QStringLiteral("Nr_forkor"), FieldType::Character, 7},
        {QStringLiteral("Nr_for_spr"), FieldType::Character, 7},
        {QStringLiteral("Nazwa_stat"), FieldType::Character, 35},
        {QStringLiteral("Data_r"), FieldType::Date, 8},
        {QStringLiteral("Wyslany"), FieldType::Character, 1},
        {QStringLiteral("il_kor"), FieldType::Numeric, 1},
    };
    return fields;
}

QString reportCount(qint64 reports)
{
    if (reports == 0)
        return NoData;
    // Pads but never cuts: 42 becomes three blanks and "42", while 123456 stays six characters
    // long.
    return QString::number(reports).rightJustified(kReportCountWidth, u' ');
}

QByteArray wykExp(const QList<QVariantList> &rows)
{
    return table(wykExpFields(), rows);
}

QByteArray wykPlik(const QList<ListedFile> &files)
{
    QList<QVariantList> rows;
    rows.reserve(files.size());
    for (const ListedFile &file : files)
        rows.append({file.name, file.size, file.date});
    return table(wykPlikFields(), rows);
}

namespace {

// The moment of a package: every member and its row in the file list carry the same one.
QDateTime moment(const QDateTime &date)
{
    return date.isValid() ? date : QDateTime::currentDateTime();
}

qint64 sizeOf(const cab::Member &member)
{
    // The size is that of the Base64 text, not of the table inside it. A member either carries its
    // bytes or names a file on disk, which must be fully written before it is measured.
    return member.file.isEmpty() ? member.data.size() : QFileInfo(member.file).size();
}

const QString WykExp = QStringLiteral("wyk_exp.txt");

// The members that follow the copies and the dispatch list (`wykExp`): the file list of the
// ".txt" members, and the variables.
QList<cab::Member> closed(QList<cab::Member> members, cab::Member wykExp, Variables variables, const QDateTime &when)
{
    // Taken before `wyk_exp` joins the members, so that it counts the copies alone.
    const qsizetype copies = members.size();
    members.append(std::move(wykExp));

    // Only this duplicate is sorted; the package keeps the copies in the order they were added.
    // The list leaves out itself and `agent.mem`, which are appended later.
    QList<cab::Member> listed = members;
    std::stable_sort(listed.begin(), listed.end(), listedBefore);
    QList<ListedFile> files;
    files.reserve(listed.size());
    for (const cab::Member &member : std::as_const(listed))
        files.append({member.name, sizeOf(member), when.date()});
    members.append({QStringLiteral("wyk_plik.txt"), wykPlik(files).toBase64(), when});

    // Replaces whatever the caller set. Two copies give 3, matching the three rows of `wyk_plik`,
    // in a package of five members.
    variables.zm__wys4 = copies + 1;
    QByteArray agentMem;
    try {
        agentMem = mem::write({
            {QStringLiteral("zm__wys1"), variables.zm__wys1},
            {QStringLiteral("zm__wys2"), variables.zm__wys2},
            {QStringLiteral("zm__wys3"), variables.zm__wys3},
            {QStringLiteral("zm__wys4"), variables.zm__wys4},
            {QStringLiteral("zm__wys5"), variables.zm__wys5},
            {QStringLiteral("zm__wys6"), variables.zm__wys6},
        });
    } catch (const mem::Error &e) {
        throw Error(e.message());
    }
    // Stored as raw bytes, unlike the tables, and so without a ".txt" name.
    members.append({QStringLiteral("agent.mem"), agentMem, when});
    return members;
}

QString copyName(const QString &table)
{
    return table.toUpper() + QStringLiteral(".TXT");
}

[[noreturn]] void cannotWrite(const QString &what, const QString &why)
{
    throw Error(QStringLiteral("Nie można zapisać pliku %1: %2").arg(what, why));
}

} // namespace

QList<cab::Member> members(const QList<TableFile> &copies, const QByteArray &wykExpDbf, Variables variables,
                           const QDateTime &date)
{
    // Resolved once, so an invalid date cannot give members different current times.
    const QDateTime when = moment(date);
    QList<cab::Member> members;
    members.reserve(copies.size() + 3);
    for (const TableFile &copy : copies)
        members.append({copyName(copy.table), copy.dbf.toBase64(), when});
    return closed(std::move(members), {WykExp, wykExpDbf.toBase64(), when}, std::move(variables), when);
}

Writer::Writer(const QDateTime &date)
    : m_when(moment(date))
{
    if (!m_dir.isValid())
        cannotWrite(QDir::toNativeSeparators(m_dir.path()), m_dir.errorString());
}

void Writer::addCopy(const QString &table, const std::function<void(QIODevice *)> &write)
{
    // The dBase writer goes back to its header once the rows are in: the copy needs a file of
    // its own before it is encoded.
    QFile dbf(m_dir.filePath(table + QStringLiteral(".dbf")));
    if (!dbf.open(QIODevice::ReadWrite | QIODevice::Truncate))
        cannotWrite(QDir::toNativeSeparators(dbf.fileName()), dbf.errorString());
    // If this throws, no member has been added yet, and the partial file goes when the temporary
    // folder is deleted.
    write(&dbf);
    // Writing leaves the position at the end of the table, where encoded() would find nothing to
    // read and make an empty member.
    if (!dbf.seek(0))
        cannotWrite(QDir::toNativeSeparators(dbf.fileName()), dbf.errorString());
    m_copies.append(encoded(copyName(table), dbf));
    // The encoded text is all that is needed from here on, so only one raw table takes up disk
    // space at a time.
    dbf.remove();
}

QByteArray Writer::cabinet(const QByteArray &wykExpDbf, const Variables &variables) const
{
    QBuffer dbf;
    dbf.setData(wykExpDbf);
    dbf.open(QIODevice::ReadOnly);
    // closed() works on its own copy of `m_copies`, so another call does not add the closing
    // members twice. The members name files in `m_dir`, so the cabinet must be made while this
    // object lives.
    return cab::write(closed(m_copies, encoded(WykExp, dbf), variables, m_when));
}

cab::Member Writer::encoded(const QString &name, QIODevice &dbf) const
{
    QFile text(m_dir.filePath(name));
    if (!text.open(QIODevice::WriteOnly | QIODevice::Truncate))
        cannotWrite(QDir::toNativeSeparators(text.fileName()), text.errorString());
    // Whole groups of three bytes encode alone: the pieces join into the Base64 of the whole file.
    constexpr qint64 piece = 3 * 32768;
    // For 100000 bytes the pieces are 98304 and 1696, giving 131072 and 2264 characters: 133336,
    // as for the whole at once. Only the last piece may end in padding; '=' in the middle would
    // break the text.
    while (!dbf.atEnd()) {
        const QByteArray read = dbf.read(piece);
        // An empty read before the end means failure; without this test the loop would never
        // finish.
        if (read.isEmpty() || text.write(read.toBase64()) < 0)
            cannotWrite(QDir::toNativeSeparators(text.fileName()), text.errorString());
    }
    // Pushes buffered text out while an error can still be reported, and before sizeOf() asks the
    // disk for the length.
    if (!text.flush())
        cannotWrite(QDir::toNativeSeparators(text.fileName()), text.errorString());
    return {name, {}, m_when, text.fileName()};
}

} // namespace kalvestra::package
