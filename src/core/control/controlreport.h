#pragma once

#include "core/report/portlimits.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace kalvestra::control {

// A `pasazero` row as the month's control reads it.
struct PassengerRow
{
    QString id_kod_por; // port of embarkation or disembarkation; empty: none
    double liczba_pas = 0;
    double liczba_4a = 0; // cruise passengers back aboard after going ashore
    bool bal = false; // a call in ballast counted with the passengers' port
};

// A `balasty` row.
struct BallastRow
{
    QString id_kod_por;
    double liczba = 0;
    QString usuniety; // '*' for a deleted row, empty otherwise (texts are held right-trimmed)
};

// A `przewozy` row, with its record number so that a weight the control resets can be stored.
struct CargoRow
{
    qint64 recno = 0;
    QString id_kod_por;
    QString kod_tow;
    QString kod_lad;
    double waga_tow = 0;
    double l_jed_o = 0; // units in total
    double l_jed_pus = 0; // empty units
    double l_jed_wyp = 0; // loaded units
};

// A call report with its child rows, as the control checks it. Texts right-trimmed.
struct ControlReport
{
    qint64 recno = 0;
    qint64 version = 0; // of the `statki` row as read
    QString uznany_k; // the marks of the last control, as read
    QString bledny;
    QString kod_portu;
    QString nr_form;
    QString nr_statku;
    QString nr_wywolaw;
    QString nazwa_stat;
    QString kod_ban4;
    QString typ_statku;
    qint64 nosnosc = 0;
    qint64 poj_brutto = 0;
    qint64 poj_netto = 0;
    QString kod_ban2;
    QString kierunek;
    bool bal_lad = false;
    bool lad_bal = false;
    bool lad_lad = false;
    bool bal_bal = false;
    qint64 liczba_lad = 0;
    qint64 liczba_bal = 0;
    QDate data_r;
    QList<PassengerRow> pasazero;
    QList<BallastRow> balasty;
    QList<CargoRow> przewozy;
};

// The dictionaries the control looks codes up in, read once for a whole run. Codes are keys
// without trailing blanks; a code held twice keeps its first row.
struct ControlDictionaries
{
    QHash<QString, report::PortLimits> pl_porty; // by kod_portu
    QHash<QString, QString> bandery; // kod_ban4 -> kraj, the flag's country
    QHash<QString, QString> kraje; // kod_ban2 -> kraj_pol
    QHash<QString, QString> typystat; // typ_statku -> opis
    QHash<QString, QString> porty; // id_kod_por -> kod_portu, the port's own code
    QHash<QString, double> grupylad; // kod_lad -> waga_jed_k, the largest weight per loaded unit
};

} // namespace kalvestra::control
