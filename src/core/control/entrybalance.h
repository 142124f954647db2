#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace kalvestra::control {

// A report of the chosen month as the balance reads it (texts right-trimmed).
struct MonthCall
{
    QString mc;
    QString nr_statku;
    QString nr_wywolaw;
    QString nazwa_stat;
    QString kod_ban4;
    QString typ_statku;
    qint64 nosnosc = 0;
    QString kod_ban2;
    QString kierunek; // "1" arrival, "2" departure
    qint64 liczba_lad = 0;
    qint64 liczba_bal = 0;
};

// One ship of the month with its arrivals and departures, as the printout lists it.
struct ShipCalls
{
    QString nr_statku;
    QString nr_wywolaw;
    QString nazwa; // the first 30 characters of the ship's name
    QString bandera; // the first 25 characters of the flag's country
    QString typ_statku;
    qint64 nosnosc = 0;
    QString kraj_przewoz; // the first 25 characters of the operator's country
    qint64 suma1 = 0; // arrivals
    qint64 suma2 = 0; // departures

    bool operator==(const ShipCalls &) const = default;
};

struct EntryExitBalance
{
    qint64 reports = 0; // the month's reports counted, of every ship type
    QList<ShipCalls> list_wej; // every ship whose flag and country are known, by name
    QList<ShipCalls> kont_wej; // the ships whose arrivals and departures differ by more than 1
};

// Ship types whose calls are not balanced: they come and go without reporting both.
bool isUnbalancedType(const QString &shipType);

// The arrivals and departures of every ship of the month. A ship is one combination of month,
// code number, call sign, name, flag, type, deadweight and operator country; its calls are the
// calls with cargo plus those in ballast of its reports. `flags` and `countries` give the names
// of the flag and operator country codes (`bandery.kraj`, `kraje.kraj_pol`); a ship with either
// code unknown is in neither list. `kont_wej` is in the order of the eight columns.
EntryExitBalance entryExitBalance(const QList<MonthCall> &calls, const QHash<QString, QString> &flags,
                                  const QHash<QString, QString> &countries);

} // namespace kalvestra::control
