#include "reportrepository.h"

#include "retry.h"
#include "stablehash.h"
#include "store/columns.h"

namespace kalvestra::store {
namespace {

Query keyQuery(const QString &port, const QString &number)
{
    return Query().eq(col::statki::kod_portu, port).eq(col::statki::nr_form, number);
}

// The report's reporting port; a report without one is refused before anything is written.
QString reportingPort(const Report &report)
{
    const QString port = report.statki.text(col::statki::kod_portu);
    if (port.isEmpty())
        throw StoreError(QStringLiteral("Formularz nie ma portu meldunkowego."), StoreError::Kind::Invalid);
    return port;
}

} // namespace

namespace {

QString changedMessage(ReportChanged::Reason reason, const QString &number, const QString &detail)
{
    using Reason = ReportChanged::Reason;
    switch (reason) {
    case Reason::Deleted:
        return QStringLiteral("Formularz nr %1 został w międzyczasie usunięty na innym stanowisku.").arg(number);
    case Reason::Sent:
        return QStringLiteral("Formularz nr %1 został w międzyczasie wysłany z innego stanowiska.").arg(number);
    case Reason::Corrected:
        return QStringLiteral("Formularz nr %1 został w międzyczasie skorygowany na innym stanowisku.").arg(number);
    case Reason::YearClosed:
        return QStringLiteral("Rok %1 został zamknięty na innym stanowisku.").arg(detail);
    case Reason::Changed:
        break;
    }
    return QStringLiteral("Formularz nr %1 został w międzyczasie zmieniony na innym stanowisku.").arg(number);
}

} // namespace

ReportChanged::ReportChanged(Reason reason, const QString &number, const QString &detail)
    : StoreError(changedMessage(reason, number, detail), Kind::Conflict)
    , m_reason(reason)
    , m_number(number)
    , m_detail(detail)
{ }

Report::Report()
    : statki(schema::table(u"statki"))
{ }

ReportRepository::ReportRepository(Database &db)
    : m_db(db)
    , m_statki(db, u"statki")
    , m_pasazero(db, u"pasazero")
    , m_balasty(db, u"balasty")
    , m_przewozy(db, u"przewozy")
{ }

std::optional<Report> ReportRepository::find(const QString &port, const QString &number, bool includeDeleted) const
{
    Query q = keyQuery(port, number);
    q.includeDeleted = includeDeleted;
    // The row and its child rows of one moment: another workstation may rewrite or delete them.
    Transaction snapshot(m_db, Transaction::Mode::Snapshot);
    std::optional<Record> header = m_statki.first(q);
    if (!header)
        return std::nullopt;
    Report report;
    report.statki = *header;
    report.pasazero = m_pasazero.select(q);
    report.balasty = m_balasty.select(q);
    report.przewozy = m_przewozy.select(q);
    return report;
}

QString ReportRepository::allocateNumber(const QString &port, const QString &year)
{
    const QString yearDigits = year.trimmed().right(2);
    if (yearDigits.size() != 2 || !yearDigits.at(0).isDigit() || !yearDigits.at(1).isDigit())
        throw StoreError(QStringLiteral("Błędny rok przetwarzania: %1").arg(year), StoreError::Kind::Invalid);
    // SQLite's write transaction holds the whole database already; on the server the port's
    // numbers are taken one transaction at a time.
    if (m_db.engine() == Engine::Postgresql)
        m_db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(?)"),
                  {qint64(stableHash(QStringLiteral("statki.nr_form:") + port))});
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %3 = ?")
                                .arg(Database::quoted(col::statki::nr_form), Database::quoted(QStringLiteral("statki")),
                                     Database::quoted(col::statki::kod_portu)),
                            {port.trimmed()});
    int last = 0;
    if (q.next() && !q.value(0).isNull())
        last = q.value(0).toString().left(5).toInt(); // not a number: counts as 0
    if (last >= 99999)
        throw StoreError(QStringLiteral("Wyczerpano numery formularzy portu %1.").arg(port.trimmed()),
                         StoreError::Kind::Invalid);
    return QStringLiteral("%1").arg(last + 1, 5, 10, QLatin1Char('0')) + yearDigits;
}

void ReportRepository::insertChildren(Report &report)
{
    const QString port = report.statki.text(col::statki::kod_portu);
    const QString number = report.statki.text(col::statki::nr_form);
    for (auto [rows, table] : {std::pair{&report.pasazero, &m_pasazero}, std::pair{&report.balasty, &m_balasty},
                               std::pair{&report.przewozy, &m_przewozy}}) {
        for (Record &row : *rows) {
            // Every child table names the report's key fields as `statki` does.
            row.set(col::statki::kod_portu, port).set(col::statki::nr_form, number);
            table->insert(row);
        }
    }
}

QString ReportRepository::numberAndInsert(Report &report, const QString &year)
{
    refuseClosedYear(year);
    const QString number = allocateNumber(reportingPort(report), year);
    report.statki.set(col::statki::nr_form, number);
    m_statki.insert(report.statki);
    insertChildren(report);
    return number;
}

void ReportRepository::refuseClosedYear(const QString &year) const
{
    // Read inside the writing transaction: a year-end committed on another workstation since this
    // one read its context is seen here.
    const std::optional<Record> configuration = Table(m_db, u"konfigur").first(Query().only({col::konfigur::rok}));
    if (!configuration)
        return;
    bool numeric = false;
    const int processed = configuration->text(col::konfigur::rok).trimmed().toInt(&numeric);
    if (numeric && year.trimmed().toInt() < processed)
        throw ReportChanged(ReportChanged::Reason::YearClosed, QString(), year.trimmed());
}

ReportChanged ReportRepository::changedReport(const QString &port, const QString &number,
                                              std::optional<qint64> recno) const
{
    Query q = keyQuery(port, number).withDeleted();
    if (recno)
        q.record(*recno);
    const std::optional<Record> row = m_statki.first(q);
    using Reason = ReportChanged::Reason;
    if (!row || row->isDeleted() || !row->text(col::statki::usuniety).isEmpty())
        return ReportChanged(Reason::Deleted, number);
    if (row->integer(col::statki::il_kor) != 0) {
        const std::optional<Record> correcting = m_statki.first(Query()
                                                                    .eq(col::statki::kod_portu, port)
                                                                    .eq(col::statki::nr_forkor, number)
                                                                    .eq(col::statki::usuniety, QString())
                                                                    .only({col::statki::nr_form}));
        return ReportChanged(Reason::Corrected, number,
                             correcting ? correcting->text(col::statki::nr_form) : QString());
    }
    if (!row->text(col::statki::wyslany).isEmpty())
        return ReportChanged(Reason::Sent, number);
    return ReportChanged(Reason::Changed, number);
}

QString ReportRepository::append(Report &report, const QString &year)
{
    return retryTransient([&] {
        Transaction transaction(m_db, Transaction::Mode::Write);
        const QString number = numberAndInsert(report, year);
        transaction.commit();
        return number;
    });
}

void ReportRepository::rewrite(Report &report)
{
    const QString port = reportingPort(report);
    const QString number = report.statki.text(col::statki::nr_form);
    if (report.statki.recno() == 0)
        throw StoreError(QStringLiteral("Formularz nr %1 portu %2 nie był zapisany.").arg(number, port),
                         StoreError::Kind::Invalid);
    const qint64 readVersion = report.statki.version();
    retryTransient([&] {
        report.statki.setVersion(readVersion);
        Transaction transaction(m_db, Transaction::Mode::Write);
        // The row as read must have been live and unsent, and must be so still: one sent since
        // would no longer match the package the office has, one deleted would come back. The
        // version holds the row, key and status alike, for this transaction (a rewrite of the
        // same report on another workstation waits, then finds the version changed).
        const bool writable = report.statki.text(col::statki::usuniety).isEmpty()
            && report.statki.text(col::statki::wyslany).isEmpty() && report.statki.text(col::statki::kod_portu) == port;
        if (!writable || !m_statki.updateUnchanged(report.statki))
            throw changedReport(port, number, report.statki.recno());
        for (Table *t : {&m_pasazero, &m_balasty, &m_przewozy})
            t->markDeleted(keyQuery(port, number));
        insertChildren(report);
        transaction.commit();
    });
}

QString ReportRepository::correct(Report &correcting, const QString &corrected, const QString &year)
{
    const QString port = reportingPort(correcting);
    return retryTransient([&] {
        Transaction transaction(m_db, Transaction::Mode::Write);
        // The row stays locked until the commit: a second correction of the report, here or on
        // another workstation, finds `il_kor` raised already and changes nothing.
        const Query uncorrected
            = keyQuery(port, corrected).eq(col::statki::il_kor, 0).eq(col::statki::usuniety, QString());
        if (m_statki.setFields(uncorrected, {{col::statki::il_kor, 1}}) == 0)
            throw changedReport(port, corrected, std::nullopt);
        correcting.statki.set(col::statki::nr_forkor, corrected);
        const QString number = numberAndInsert(correcting, year);
        transaction.commit();
        return number;
    });
}

void ReportRepository::markDeleted(const QString &port, const QString &number)
{
    retryTransient([&] {
        Transaction transaction(m_db, Transaction::Mode::Write);
        const Query key = keyQuery(port, number);
        // Only a live report not sent yet: one sent or deleted on another workstation meanwhile
        // stays as it is.
        const Query deletable = Query(key).eq(col::statki::usuniety, QString()).eq(col::statki::wyslany, QString());
        const std::optional<Record> row = m_statki.first(Query(deletable).only({col::statki::nr_forkor}));
        if (!row)
            throw changedReport(port, number, std::nullopt);
        const QString corrected = row->text(col::statki::nr_forkor);
        // The corrected report, a sent one, is taken before this unsent one, in the order a
        // dispatch takes the rows it marks (the sent ones it sends again first), so that the two
        // never wait for each other.
        if (!corrected.isEmpty())
            m_statki.lockRows(keyQuery(port, corrected));
        const QList<std::pair<QString, QVariant>> deleted{{col::statki::usuniety, QStringLiteral("*")}};
        if (m_statki.setFields(deletable, deleted) == 0)
            throw changedReport(port, number, std::nullopt);
        for (Table *t : {&m_statki, &m_pasazero, &m_balasty, &m_przewozy}) {
            if (t != &m_statki)
                t->setFields(key, deleted);
            t->markDeleted(key);
        }
        // A deleted correction gives the corrected report back its chance to be corrected.
        if (!corrected.isEmpty())
            m_statki.setFields(keyQuery(port, corrected), {{col::statki::il_kor, 0}});
        transaction.commit();
    });
}

int ReportRepository::pack()
{
    Transaction transaction(m_db, Transaction::Mode::Write);
    int removed = 0;
    for (const QString &table : schema::reportTables())
        removed += Table(m_db, table).pack();
    transaction.commit();
    return removed;
}

Query monthReports(const QString &port, const QString &agentNip, const QString &month)
{
    return Query()
        .eq(col::statki::nip_a, agentNip)
        .eq(col::statki::kod_portu, port)
        .eq(col::statki::mc, month)
        .eq(col::statki::usuniety, QString())
        .eq(col::statki::il_kor, 0);
}

} // namespace kalvestra::store
