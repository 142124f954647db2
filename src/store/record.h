#pragma once

#include "schema.h"

#include <QDate>
#include <QDateTime>
#include <QVariantList>

namespace kalvestra::store {

// One row of a table: its field values in schema order, its record number and deletion mark.
// Values are kept in the field's own type: texts right-trimmed, numbers as qlonglong (or double
// with decimals), logicals as bool, dates as QDate, date-times as QDateTime. A new record holds
// the empty value of every field.
class Record
{
public:
    explicit Record(const TableDef &table);

    const TableDef &table() const { return *m_table; }
    qint64 recno() const { return m_recno; }
    bool isDeleted() const { return m_deleted; }
    // The row's version as it was read; 0 for a new record.
    qint64 version() const { return m_version; }
    const QVariantList &values() const { return m_values; }

    QVariant value(QStringView field) const { return m_values.at(index(field)); }
    QVariant value(int field) const { return m_values.at(field); }
    QString text(QStringView field) const { return value(field).toString(); }
    qint64 integer(QStringView field) const { return value(field).toLongLong(); }
    double number(QStringView field) const { return value(field).toDouble(); }
    bool flag(QStringView field) const { return value(field).toBool(); }
    QDate date(QStringView field) const { return value(field).toDate(); }
    QDateTime dateTime(QStringView field) const { return value(field).toDateTime(); }

    // Stores a value converted to the field's type; throws StoreError when it does not fit the
    // field (a text longer than the width, a number with more digits than the width allows),
    // naming the record when it is a stored one.
    Record &set(QStringView field, const QVariant &value);
    Record &set(int field, const QVariant &value);

    // Used by the tables that read rows from the database.
    void setStored(qint64 recno, bool deleted)
    {
        m_recno = recno;
        m_deleted = deleted;
    }
    void setVersion(qint64 version) { m_version = version; }

    // The value converted to the type of a field of `table`. Throws StoreError (Invalid) when it
    // does not fit: a text longer than the width, or a number that cannot be written in the
    // width, its minus sign and decimal point included, as a dBase file holds it. The message of
    // a number names the table, the field and, unless `recno` is 0, the record.
    static QVariant normalized(const TableDef &table, const FieldDef &field, const QVariant &value, qint64 recno = 0);
    static QVariant emptyValue(const FieldDef &field);

private:
    int index(QStringView field) const;

    const TableDef *m_table;
    QVariantList m_values;
    qint64 m_recno = 0;
    bool m_deleted = false;
    qint64 m_version = 0;
};

} // namespace kalvestra::store
