#include "reportregister.h"

#include "schema.h"
#include "store/columns.h"
#include "storeerror.h"
#include "table.h"

#include <QSqlError>
#include <QStringList>
#include <algorithm>

namespace kalvestra::store {
namespace {

// A typed text as the tables hold their texts: without its trailing blanks.
QString rightTrimmed(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

// A column of a table of the statement, by its alias: a field, or the record number or deletion
// mark that every table carries.
QString column(QLatin1StringView alias, const QString &name)
{
    return QString(alias) + QLatin1Char('.') + Database::quoted(name);
}

QString column(QLatin1StringView alias, const char *name)
{
    return column(alias, QString::fromLatin1(name));
}

QString statkiColumn(Column field)
{
    return column(QLatin1StringView("s"), field);
}

QString statkiColumn(const char *name)
{
    return column(QLatin1StringView("s"), name);
}

QString table(const char *name)
{
    return Database::quoted(QString::fromLatin1(name));
}

QVariant logical(bool value, Engine engine)
{
    return engine == Engine::Sqlite ? QVariant(value ? 1 : 0) : QVariant(value);
}

// The first live row of a dictionary for the report's code, so that a code listed twice still
// gives the report one row.
QString dictionaryValue(const char *dictionary, Column value, Column key, Column reportKey)
{
    const QLatin1StringView d("d");
    return QStringLiteral("(SELECT %1 FROM %2 d WHERE %3 = %4 AND %5 = ? ORDER BY %6 LIMIT 1)")
        .arg(column(d, value), table(dictionary), column(d, key), statkiColumn(reportKey),
             column(d, schema::deletedColumn), column(d, schema::recnoColumn));
}

// The register's columns of a report, the flag's country and the agent's surname among them;
// `params` gets the values of their marks.
QString selectFrom(Engine engine, QVariantList &params)
{
    QStringList columns;
    columns << statkiColumn(schema::recnoColumn);
    for (const Column field : {col::statki::usuniety, col::statki::wyslany, col::statki::nr_form,
                               col::statki::nr_statku, col::statki::nr_wywolaw})
        columns << statkiColumn(field);
    columns << dictionaryValue("bandery", col::bandery::kraj, col::bandery::kod_ban4, col::statki::kod_ban4);
    for (const Column field : {col::statki::nazwa_stat, col::statki::typ_statku, col::statki::kierunek,
                               col::statki::bal_lad, col::statki::lad_bal, col::statki::lad_lad, col::statki::bal_bal,
                               col::statki::data_r, col::statki::nr_forkor, col::statki::il_kor, col::statki::id_a})
        columns << statkiColumn(field);
    columns << dictionaryValue("agenci", col::agenci::nazwisko_a, col::agenci::id_a, col::statki::id_a);
    params << logical(false, engine) << logical(false, engine);
    return QStringLiteral("SELECT %1 FROM %2 s").arg(columns.join(QLatin1String(", ")), table("statki"));
}

RegisterRow rowFrom(const QSqlQuery &q, Engine engine)
{
    RegisterRow r;
    r.recno = q.value(0).toLongLong();
    r.usuniety = q.value(1).toString();
    r.wyslany = q.value(2).toString();
    r.nr_form = q.value(3).toString();
    r.nr_statku = q.value(4).toString();
    r.nr_wywolaw = q.value(5).toString();
    r.kraj = q.value(6).toString();
    r.nazwa_stat = q.value(7).toString();
    r.typ_statku = q.value(8).toString();
    r.kierunek = q.value(9).toString();
    r.bal_lad = q.value(10).toBool();
    r.lad_bal = q.value(11).toBool();
    r.lad_lad = q.value(12).toBool();
    r.bal_bal = q.value(13).toBool();
    const QVariant date = q.value(14);
    r.data_r = engine == Engine::Sqlite ? QDate::fromString(date.toString(), Qt::ISODate) : date.toDate();
    r.nr_forkor = q.value(15).toString();
    r.il_kor = q.value(16).toInt();
    r.id_a = q.value(17).toString();
    r.nazwisko_a = q.value(18).toString();
    return r;
}

// Which reports a statement may see besides the live ones.
enum class Rows { Live, Deleted, Any };

// The conditions of a search, joined by AND, as they are added.
class Conditions
{
public:
    Conditions(Engine engine, QVariantList &params, Rows rows = Rows::Live)
        : m_engine(engine)
        , m_params(params)
    {
        // A report deleted by the register carries the mark and '*'; one deleted by an older
        // program may carry '*' alone.
        if (rows == Rows::Live)
            add(statkiColumn(schema::deletedColumn) + QLatin1String(" = ?"), logical(false, engine));
        else if (rows == Rows::Deleted)
            equal(col::statki::usuniety, QStringLiteral("*"));
    }

    void add(const QString &condition) { m_parts << condition; }
    void add(const QString &condition, const QVariant &value)
    {
        m_parts << condition;
        m_params << value;
    }
    void equal(Column field, const QVariant &value) { add(statkiColumn(field) + QLatin1String(" = ?"), value); }
    // A typed text: compared whole, without its trailing blanks; a blank one adds nothing.
    void typed(Column field, const QString &text)
    {
        if (const QString value = rightTrimmed(text); !value.isEmpty())
            equal(field, value);
    }
    void set(Column field) { equal(field, logical(true, m_engine)); }

    QString where() const { return QLatin1String(" WHERE ") + m_parts.join(QLatin1String(" AND ")); }

private:
    Engine m_engine;
    QVariantList &m_params;
    QStringList m_parts;
};

void addVoyage(Conditions &c, RegisterFilter::Voyage voyage)
{
    const QString calls
        = statkiColumn(col::statki::liczba_bal) + QLatin1String(" + ") + statkiColumn(col::statki::liczba_lad);
    switch (voyage) {
    case RegisterFilter::Voyage::All:
        break;
    case RegisterFilter::Voyage::Cyclic:
        c.add(calls + QLatin1String(" > 1"));
        break;
    case RegisterFilter::Voyage::NonCyclic:
        c.add(calls + QLatin1String(" = 1"));
        break;
    case RegisterFilter::Voyage::BallastCargo:
        c.set(col::statki::bal_lad);
        break;
    case RegisterFilter::Voyage::CargoBallast:
        c.set(col::statki::lad_bal);
        break;
    case RegisterFilter::Voyage::CargoCargo:
        c.set(col::statki::lad_lad);
        break;
    case RegisterFilter::Voyage::BallastBallast:
        c.set(col::statki::bal_bal);
        break;
    }
}

// The date of the call: the very day, or else the month of the date in the report's year.
void addDate(Conditions &c, const RegisterFilter &filter, Engine engine)
{
    if (filter.date) {
        const TableDef &statki = schema::table(u"statki");
        const QVariant day = Table::sqlValue(statki, statki.field(col::statki::data_r), *filter.date, engine);
        // A day that is no date (31 February) is an empty date: it finds only a report without one.
        if (day.isNull())
            c.add(statkiColumn(col::statki::data_r) + QLatin1String(" IS NULL"));
        else
            c.equal(col::statki::data_r, day);
        return;
    }
    if (filter.month == 0)
        return;
    // SQLite holds a date as the text YYYY-MM-DD.
    if (engine == Engine::Sqlite)
        c.add(QStringLiteral("substr(%1, 6, 2) = ?").arg(statkiColumn(col::statki::data_r)),
              QStringLiteral("%1").arg(filter.month, 2, 10, QLatin1Char('0')));
    else
        c.add(QStringLiteral("EXTRACT(MONTH FROM %1) = ?").arg(statkiColumn(col::statki::data_r)), filter.month);
    c.typed(col::statki::rok, filter.year);
}

QString whereClause(const RegisterFilter &filter, Engine engine, QVariantList &params)
{
    Conditions c(engine, params, filter.status == RegisterFilter::Status::Deleted ? Rows::Deleted : Rows::Live);
    // The port and the agent always hold, blank or not: the index of the register begins with them.
    c.equal(col::statki::nip_a, rightTrimmed(filter.agentNip));
    c.equal(col::statki::kod_portu, rightTrimmed(filter.port));
    c.typed(col::statki::nr_form, filter.number);
    c.typed(col::statki::nr_statku, filter.shipNumber);
    c.typed(col::statki::nr_wywolaw, filter.callSign);
    c.typed(col::statki::kod_ban4, filter.flag);
    c.typed(col::statki::nazwa_stat, filter.shipName);
    c.typed(col::statki::typ_statku, filter.shipType);
    addDate(c, filter, engine);
    addVoyage(c, filter.voyage);
    switch (filter.direction) {
    case RegisterFilter::Direction::All:
        break;
    case RegisterFilter::Direction::Arrival:
        c.equal(col::statki::kierunek, QStringLiteral("1"));
        break;
    case RegisterFilter::Direction::Departure:
        c.equal(col::statki::kierunek, QStringLiteral("2"));
        break;
    }
    switch (filter.status) {
    case RegisterFilter::Status::All:
        break;
    case RegisterFilter::Status::NotSent:
        c.equal(col::statki::wyslany, QStringLiteral("")); // ' ', stored trimmed
        break;
    case RegisterFilter::Status::Sent:
        c.equal(col::statki::wyslany, QStringLiteral("X"));
        break;
    case RegisterFilter::Status::Deleted:
        break;
    }
    return c.where();
}

// The report-number order; within one port the numbers are unique.
QString numberOrder()
{
    return QStringLiteral(" ORDER BY %1, %2")
        .arg(statkiColumn(col::statki::nr_form), statkiColumn(schema::recnoColumn));
}

} // namespace

ReportRegister::ReportRegister(Database &db)
    : m_db(db)
{ }

qint64 ReportRegister::count(const RegisterFilter &filter) const
{
    QVariantList params;
    const QString sql = countSql(filter, m_db.engine(), params);
    const Database::Statement statement = m_db.run(sql, params);
    QSqlQuery &q = statement.query();
    return q.next() ? q.value(0).toLongLong() : 0;
}

QString ReportRegister::countSql(const RegisterFilter &filter, Engine engine, QVariantList &params)
{
    return QStringLiteral("SELECT COUNT(*) FROM %1 s").arg(table("statki")) + whereClause(filter, engine, params);
}

QString ReportRegister::rowsSql(const RegisterFilter &filter, const RegisterRow *after, Engine engine,
                                QVariantList &params)
{
    // Two statements: the marks' values go in the order of the text.
    QString sql = selectFrom(engine, params);
    sql += whereClause(filter, engine, params);
    // The rows after the last one shown: the index of the order is entered at that key, not read
    // from the first row and skipped.
    if (after) {
        sql += QStringLiteral(" AND (%1, %2) > (?, ?)")
                   .arg(statkiColumn(col::statki::nr_form), statkiColumn(schema::recnoColumn));
        params << after->nr_form << after->recno;
    }
    return sql + numberOrder() + QLatin1String(" LIMIT ?");
}

QList<RegisterRow> ReportRegister::rows(const RegisterFilter &filter, qint64 offset, int limit) const
{
    if (limit <= 0)
        return {};
    QVariantList params;
    QString sql = rowsSql(filter, nullptr, m_db.engine(), params) + QLatin1String(" OFFSET ?");
    params << qint64(limit) << std::max<qint64>(offset, 0);
    return read(sql, params, limit);
}

QList<RegisterRow> ReportRegister::rows(const RegisterFilter &filter, const RegisterRow &after, int limit) const
{
    if (limit <= 0)
        return {};
    QVariantList params;
    const QString sql = rowsSql(filter, &after, m_db.engine(), params);
    params << qint64(limit);
    return read(sql, params, limit);
}

QList<RegisterRow> ReportRegister::read(const QString &sql, const QVariantList &params, int limit) const
{
    const Database::Statement statement = m_db.run(sql, params);
    QSqlQuery &q = statement.query();
    QList<RegisterRow> rows;
    rows.reserve(limit);
    while (q.next())
        rows.append(rowFrom(q, m_db.engine()));
    // A connection lost half-way must not pass for the end of the list.
    if (q.lastError().isValid())
        m_db.fail(q);
    return rows;
}

std::optional<RegisterRow> ReportRegister::row(const QString &port, const QString &number, bool includeDeleted) const
{
    QVariantList params;
    QString sql = selectFrom(m_db.engine(), params);
    Conditions c(m_db.engine(), params, includeDeleted ? Rows::Any : Rows::Live);
    c.equal(col::statki::kod_portu, rightTrimmed(port));
    c.equal(col::statki::nr_form, rightTrimmed(number));
    // The port and number are the reports' unique key.
    sql += c.where();
    const Database::Statement statement = m_db.run(sql, params);
    QSqlQuery &q = statement.query();
    if (!q.next())
        return std::nullopt;
    return rowFrom(q, m_db.engine());
}

QString ReportRegister::correctionOf(const QString &port, const QString &number) const
{
    // Every report that corrects nothing holds a blank number there.
    const QString corrected = rightTrimmed(number);
    if (corrected.isEmpty())
        return {};
    QVariantList params;
    Conditions c(m_db.engine(), params);
    c.equal(col::statki::kod_portu, rightTrimmed(port));
    c.equal(col::statki::usuniety, QStringLiteral(""));
    c.equal(col::statki::nr_forkor, corrected);
    const QString sql = QStringLiteral("SELECT %1 FROM %2 s").arg(statkiColumn(col::statki::nr_form), table("statki"))
        + c.where() + numberOrder() + QLatin1String(" LIMIT 1");
    const Database::Statement statement = m_db.run(sql, params);
    QSqlQuery &q = statement.query();
    return q.next() ? q.value(0).toString() : QString();
}

} // namespace kalvestra::store
