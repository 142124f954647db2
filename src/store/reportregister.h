#pragma once

#include "database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace kalvestra::store {

// The register's search conditions. Empty texts and the "all" choices add nothing.
struct RegisterFilter
{
    enum class Voyage { All, Cyclic, NonCyclic, BallastCargo, CargoBallast, CargoCargo, BallastBallast };
    enum class Direction { All, Arrival, Departure };
    // Deleted: the deleted reports only (`usuniety` '*'), for viewing; the other choices list the
    // live ones.
    enum class Status { All, NotSent, Sent, Deleted };

    QString port; // always: the reporting port's reports
    QString agentNip; // always: the agent's own (`nip_a`)
    QString number; // `nr_form`
    QString shipNumber; // `nr_statku`
    QString callSign; // `nr_wywolaw`
    QString flag; // `kod_ban4`
    QString shipName; // `nazwa_stat`, equal to it with trailing blanks ignored
    QString shipType; // `typ_statku`
    std::optional<QDate> date; // `data_r` equal to it
    int month = 0; // 1..12 (when no date): the month of `data_r`, with `rok` equal to `year`
    QString year;
    Voyage voyage = Voyage::All; // cyclic: `liczba_bal` + `liczba_lad` above 1; non-cyclic: equal to 1
    Direction direction = Direction::All; // `kierunek` '1' or '2'
    Status status = Status::All; // `wyslany` ' ' or 'X'
};

// One report as the register lists it.
struct RegisterRow
{
    qint64 recno = 0;
    QString usuniety;
    QString wyslany;
    QString nr_form;
    QString nr_statku;
    QString nr_wywolaw;
    QString kraj; // the flag's country name (`bandery.kraj`); empty when the flag is not listed
    QString nazwa_stat;
    QString typ_statku;
    QString kierunek;
    bool bal_lad = false;
    bool lad_bal = false;
    bool lad_lad = false;
    bool bal_bal = false;
    QDate data_r;
    QString nr_forkor;
    int il_kor = 0;
    QString id_a;
    QString nazwisko_a; // the agent's surname (`agenci`); empty when not listed
};

// The reports of the register: those a filter selects, without the deletion-marked ones unless
// it asks for the deleted reports, in report-number order, read a window of rows at a time so that the first screen of
// a large register comes at once.
class ReportRegister
{
public:
    explicit ReportRegister(Database &db);

    qint64 count(const RegisterFilter &filter) const;
    // At most `limit` rows from the `offset`-th (0 the first) of the filter's order.
    QList<RegisterRow> rows(const RegisterFilter &filter, qint64 offset, int limit) const;
    // At most `limit` rows of the filter's order that follow the row `after` read before: the
    // next window of a list at the same cost however far down the list it is.
    QList<RegisterRow> rows(const RegisterFilter &filter, const RegisterRow &after, int limit) const;
    // The live report of that port and number as the register lists it; with `includeDeleted`
    // also a deleted one.
    std::optional<RegisterRow> row(const QString &port, const QString &number, bool includeDeleted = false) const;
    // The number of the live report of the port that corrects `number`; empty when none does.
    QString correctionOf(const QString &port, const QString &number) const;

    // The statements of count() and rows() (LIMIT its last mark; rows after `after` when given);
    // `params` gets their values.
    static QString countSql(const RegisterFilter &filter, Engine engine, QVariantList &params);
    static QString rowsSql(const RegisterFilter &filter, const RegisterRow *after, Engine engine, QVariantList &params);

private:
    QList<RegisterRow> read(const QString &sql, const QVariantList &params, int limit) const;

    Database &m_db;
};

} // namespace kalvestra::store
