#include "schema.h"
#include "table.h"

#include <QDate>
#include <QLocale>

namespace kalvestra::store {
namespace {

const QString deletedName = QString::fromLatin1(schema::deletedColumn);

// Appends a text to a row of COPY's text form, its backslashes and the characters that end a
// column or a row escaped.
void appendCopyText(QByteArray &row, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            row += "\\\\";
            break;
        case '\t':
            row += "\\t";
            break;
        case '\n':
            row += "\\n";
            break;
        case '\r':
            row += "\\r";
            break;
        default:
            row += c;
        }
    }
}

// Appends a value already in the field's type (as a Record holds it) to a row of COPY's text
// form, as the server stores it from the driver's parameter: logicals t / f, dates ISO, an empty
// date NULL, a number with decimals in its shortest form (the column's scale rounds it as it
// rounds the driver's text).
void appendCopyValue(QByteArray &row, const FieldDef &field, const QVariant &v)
{
    switch (field.type) {
    case FieldType::Character:
        appendCopyText(row, v.toString());
        return;
    case FieldType::Numeric:
        if (field.decimals > 0)
            row += QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        else
            row += QByteArray::number(v.toLongLong());
        return;
    case FieldType::Logical:
        row += v.toBool() ? 't' : 'f';
        return;
    case FieldType::Date:
        row += v.toDate().isValid() ? v.toDate().toString(Qt::ISODate).toLatin1() : QByteArray("\\N");
        return;
    case FieldType::DateTime:
        break; // never copied: see TableAppender
    }
    Q_UNREACHABLE();
}

bool hasDateTime(const TableDef &table)
{
    return std::any_of(table.fields.cbegin(), table.fields.cend(),
                       [](const FieldDef &f) { return f.type == FieldType::DateTime; });
}

} // namespace

TableAppender::TableAppender(Table &table)
    : m_table(table)
{
    if (table.m_db.engine() != Engine::Postgresql || hasDateTime(table.def()))
        return;
    QStringList columns{Database::quoted(deletedName)};
    for (const FieldDef &f : table.def().fields)
        columns << Database::quoted(f.name);
    m_copy = std::make_unique<CopyIn>(table.m_db,
                                      QStringLiteral("COPY %1 (%2) FROM STDIN")
                                          .arg(Database::quoted(table.def().name), columns.join(QLatin1String(", "))));
}

TableAppender::~TableAppender() = default;

void TableAppender::append(const Record &record)
{
    if (!m_copy) {
        Record row = record;
        m_table.insert(row);
        return;
    }
    QByteArray &row = m_copy->row();
    row += record.isDeleted() ? 't' : 'f';
    const QList<FieldDef> &fields = m_table.def().fields;
    for (int i = 0; i < fields.size(); ++i) {
        row += '\t';
        appendCopyValue(row, fields[i], record.value(i));
    }
    row += '\n';
    m_copy->rowDone();
}

void TableAppender::finish()
{
    if (m_copy)
        m_copy->finish();
}

} // namespace kalvestra::store
