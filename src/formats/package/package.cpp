#include "formats/package/package.h"

#include "formats/dbf/writer.h"
#include "formats/mem/memfile.h"

#include <QBuffer>
#include <algorithm>

namespace kalvestra::package {

namespace {

constexpr int kReportCountWidth = 5;

using dbf::Field;
using dbf::FieldType;

const QList<Field> &wykPlikFields()
{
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
    file.open(QIODevice::ReadWrite);
    try {
        dbf::Writer writer(&file, fields);
        for (const QVariantList &row : rows)
            writer.append(row);
        writer.finish();
    } catch (const dbf::Error &e) {
        throw Error(e.message());
    }
    return file.data();
}

// A folder listing on the system the office reads packages on orders names as their capitals
// do, character by character: "PORTY.TXT" before "PORT_MELD.TXT", "STATKI.TXT" before "wyk_exp.txt".
bool listedBefore(const cab::Member &a, const cab::Member &b)
{
    const int byCapitals = QString::compare(a.name.toUpper(), b.name.toUpper(), Qt::CaseSensitive);
    return byCapitals != 0 ? byCapitals < 0 : a.name < b.name;
}

} // namespace

const QList<dbf::Field> &wykExpFields()
{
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

QList<cab::Member> members(const QList<TableFile> &copies, const QByteArray &wykExpDbf, Variables variables,
                           const QDateTime &date)
{
    // Every member and its row in the file list carry the same moment.
    const QDateTime when = date.isValid() ? date : QDateTime::currentDateTime();
    QList<cab::Member> members;
    members.reserve(copies.size() + 3);
    for (const TableFile &copy : copies)
        members.append({copy.table.toUpper() + QStringLiteral(".TXT"), copy.dbf.toBase64(), when});
    members.append({QStringLiteral("wyk_exp.txt"), wykExpDbf.toBase64(), when});

    QList<cab::Member> listed = members;
    std::stable_sort(listed.begin(), listed.end(), listedBefore);
    QList<ListedFile> files;
    files.reserve(listed.size());
    for (const cab::Member &member : std::as_const(listed))
        files.append({member.name, member.data.size(), when.date()});
    members.append({QStringLiteral("wyk_plik.txt"), wykPlik(files).toBase64(), when});

    variables.zm__wys4 = copies.size() + 1;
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
    members.append({QStringLiteral("agent.mem"), agentMem, when});
    return members;
}

} // namespace kalvestra::package
