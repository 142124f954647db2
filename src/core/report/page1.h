#pragma once

#include <QDate>
#include <QMap>
#include <QString>

namespace kalvestra::report {

enum class Direction { None = 0, Arrival = 1, Departure = 2 };

// The language of the dictionary lists of the editor, stored with the report as '1' or '2'.
enum class Language { Polish = 1, English = 2 };

// The four kinds of voyage: how the ship came in and went out.
enum class Kind { BalLad, LadBal, LadLad, BalBal };

// The page-1 edit buffer: the fields of a `statki` row that page 1 of the report editor enters,
// under the names of the fields they fill.
struct Page1
{
    QString nr_statku; // code number, 7 digits or empty
    QString nr_wywolaw; // call sign
    QString nazwa_stat;
    QString kod_ban4; // flag code
    QString typ_statku;
    qint64 nosnosc = 0; // deadweight, tonnes
    qint64 poj_brutto = 0; // gross tonnage
    qint64 poj_netto = 0; // net tonnage
    QString kod_ban2; // operator's country code
    Direction kierunek = Direction::None;
    bool bal_lad = false;
    bool lad_bal = false;
    bool lad_lad = false;
    bool bal_bal = false;
    qint64 liczba_lad = 0; // calls with cargo (or passengers)
    qint64 liczba_bal = 0; // calls in ballast
    QString dzien; // day of the call, "01" to "31"; empty: none chosen
    QString mc; // month "01" to "12"; empty while not entered
    QString rok; // year, 4 digits
    Language slownik = Language::Polish;
    // The page's other stored fields, by column: those the rules of the page as a whole and the
    // save do not read by name.
    QMap<QString, QString> more;

    bool ticked(Kind kind) const;
    void setTicked(Kind kind, bool ticked);
    bool anyKindTicked() const { return bal_lad || lad_bal || lad_lad || bal_bal; }
    // Whether a kind counts in the count with cargo (or else in the count in ballast) for the
    // direction; a kind counts nowhere while no direction is chosen.
    bool cargoKindTicked() const; // a kind of the direction counted with cargo is ticked
    bool ballastKindTicked() const; // a kind of the direction counted in ballast is ticked
    // Both kinds counted with cargo for the direction ticked: two calls with cargo at least.
    bool twoCargoKinds() const;
    qint64 calls() const { return liczba_lad + liczba_bal; }

    bool operator==(const Page1 &) const = default;
};

// Whether a kind is counted in the count with cargo for a direction (else in the count in ballast).
bool countsWithCargo(Kind kind, Direction direction);

// "wejść" for an arrival, "wyjść" for a departure: the word the messages use.
QString callsWord(Direction direction);

// Page 1's counts label and date label for a direction; without one the page reads as for an
// arrival.
QString callsCountCaption(Direction direction);
QString callDateCaption(Direction direction);

// Days of a month of the calendar: the editor's day lists and checks and the dispatch's month end
// all count by it. It differs from the old rule "the last two digits divisible by 4" only in the
// century years that are not leap years (2100). A month that is none has 31 days, so that a
// day typed with it passes here and is refused when no date can be made of them.
int daysInMonth(int month, int year);
// The days of a month as two-digit texts "01", "02", ...
QStringList dayTexts(int month, int year);

// The date of a call: the day (the 1st when empty) of the month of the year; an invalid date
// when the texts do not make one.
QDate callDate(const QString &day, const QString &month, const QString &year);
// The date a report stores and is checked by: a report covering more than one call has no day
// and is dated the 1st of the month, whatever day the page still holds.
QDate callDate(const Page1 &page, const QString &year);

} // namespace kalvestra::report
