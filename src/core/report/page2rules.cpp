/*
 * Judges the entries of page 2 of the report editor and supplies the captions that change with the
 * direction. The checks keep no state: each reads a Page2Facts snapshot and returns verdicts
 * describing messages, marks, moves and field values for the caller to carry out. Adding an entry
 * is judged in two stages: addEntryCheck needs only the entry and page 1, while addKindCheck also
 * needs the sum the caller has counted with that entry. An empty result means no objection.
 */
#include "core/report/page2rules.h"

#include "core/report/editormessages.h"
#include "core/report/portlimits.h"

namespace kalvestra::report {

namespace {

const QString NoCargoCalls = QStringLiteral("Proszę wpisać liczbę wyjść z ładunkiem na stronie 1   ");
const QString NoBallastCalls = QStringLiteral("Proszę wpisać liczbę wyjść pod balastem na stronie 1   ");
const QString TouristsAbove = QStringLiteral("Czy liczba pasażerów wracających na statek po zejściu na ląd \r"
                                             "w celach turystycznych przekraczała średnio 500 osób \r"
                                             "dla jednego wyjścia statku z portu meldunkowego ?");
// The most returning tourists a call of a cruise ship is taken to bring back without a question.
constexpr qint64 TouristsPerCall = 500;

// A refused option: the message, and the option it goes back to.
Verdicts refusedOption(const QString &text, int option)
{
    // The option to fall back on travels in the verdict as a field value; the check itself changes
    // nothing.
    return {{.message = exclamation(text), .move = stay(), .values = {{QStringLiteral("option"), option}}}};
}

} // namespace

Message replaceQuestion(const QString &portName)
{
    // Only the first 20 characters of the port name go into the question, so a longer name is cut.
    return yesNo(QStringLiteral("Dane dla portu ") + portName.left(20) + QStringLiteral(" już istnieją\r")
                     + QStringLiteral("Czy chcesz je zmienić ?"),
                 Dorventa);
}

bool Page2Facts::cruiseDeparture() const
{
    return departure() && isCruiseShip(voyage.typ_statku);
}

QString passengersCaption(bool out)
{
    return out ? QStringLiteral("Liczba pasażerów rozpoczynających podróż")
               : QStringLiteral("Liczba pasażerów kończących podróż");
}

QString callsCaption(bool out)
{
    return out ? QStringLiteral("Liczba wyjść statku") : QStringLiteral("Liczba wejść statku");
}

QString shipPortCaption(bool out)
{
    return out ? QStringLiteral("Port przeznaczenia") : QStringLiteral("Port z którego statek przybył");
}

QString ballastTotalCaption(bool out)
{
    return out ? QStringLiteral("Liczba wyjść razem") : QStringLiteral("Liczba wejść razem");
}

QString journeyPortCaption(bool out)
{
    return out ? QStringLiteral("Port zakończenia podróży") : QStringLiteral("Port rozpoczęcia podróży");
}

QString ballastCountCaption(bool out)
{
    return out ? QStringLiteral("Liczba wyjść pod balastem") : QStringLiteral("Liczba wejść pod balastem");
}

QStringList optionCaptions(bool out, bool update)
{
    // The texts stand in the order of the option numbers 1, 2 and 3 that optionCheck switches on;
    // keep the two in step.
    if (!out) {
        return {QStringLiteral("Pasażerów kończących podróż w porcie meldunkowym "),
                QStringLiteral("Wejścia statku pod balastem "),
                QStringLiteral("Wyładunku ładunków - rejestracja na następnej stronie")};
    }
    return {QStringLiteral("Pasażerów rozpoczynających podróż w porcie meldunkowym"),
            QStringLiteral("Wyjścia statku pod balastem "),
            QStringLiteral("Załadunku ładunków - rejestracja na następnej stronie")
                + (update ? QStringLiteral(" ") : QString())};
}

Verdicts optionCheck(const Page2Facts &facts)
{
    const Page1 &voyage = facts.voyage;
    switch (facts.option) {
    case 1:
    case 2:
        // Passengers and calls in ballast need their count from page 1 only in the departure that
        // follows a saved arrival; elsewhere a zero count passes here.
        if (facts.departureFollowUp && (facts.option == 1 ? voyage.liczba_lad : voyage.liczba_bal) == 0)
            return refusedOption(facts.option == 1 ? NoCargoCalls : NoBallastCalls, 0);
        return {};
    case 3:
        // The ship type is tested before the count, so a passenger ship gets this message even
        // when page 1 has no calls with cargo.
        if (isPassengerShip(voyage.typ_statku)) {
            return refusedOption(isCruiseShip(voyage.typ_statku)
                                     ? QStringLiteral("Wycieczkowiec nie służy do przewozu ładunków.")
                                     : QStringLiteral("Statek pasażerski nie służy do przewozu ładunków."),
                                 1);
        }
        // Unlike options 1 and 2, cargo needs calls with cargo on page 1 in every case, not just
        // in the follow-up departure.
        if (voyage.liczba_lad == 0)
            return refusedOption(NoCargoCalls, 0);
        return {};
    default:
        return {{.move = stay()}};
    }
}

Verdicts countCheck(const Page2Facts &facts)
{
    // Zero is tested before the port, so an empty count is marked without a message even when no
    // port is chosen.
    if (facts.count == 0)
        return {{.mark = Mark::Set, .move = accept()}};
    if (!facts.portChosen) {
        return {{.message = exclamation(QStringLiteral("Proszę wybrać port ")),
                 .move = goTo(QStringLiteral("port")),
                 .alsoMarked = {QStringLiteral("port")}}};
    }
    const qint64 inBallast = facts.voyage.liczba_bal;
    // Only this one entry is compared, and equality passes: with 3 calls in ballast on page 1, 3
    // is accepted and 4 brings the message. Several entries that each fit can still exceed the
    // count together, which addKindCheck catches from the sum.
    if (facts.option == 2 && facts.count > inBallast) {
        return {{.mark = Mark::Clear,
                 .message
                 = exclamation(QStringLiteral("Liczba ") + callsWord(facts.voyage.kierunek)
                               + QStringLiteral(" ujętych w formularzu pod balastem na str. 1 (")
                               + rightAligned(inBallast, 2) + QStringLiteral(") jest mniejsza od podanej wartości")),
                 .move = stay(Mark::Set)}};
    }
    return {{.mark = Mark::Clear}};
}

Verdicts addEntryCheck(const Page2Facts &facts)
{
    // Returning tourists are enough for an entry on their own; without them both the port and the
    // count are needed. The one message covers both gaps, and each missing field is marked.
    if (facts.tourists == 0 && (!facts.portChosen || facts.count == 0)) {
        Verdict verdict{.message = exclamation(IncompleteEntry), .move = stay()};
        if (!facts.portChosen)
            verdict.alsoMarked << QStringLiteral("port");
        if (facts.count == 0)
            verdict.alsoMarked << QStringLiteral("liczba");
        return {verdict};
    }
    const qint64 calls = facts.voyage.calls();
    // Without the test for calls above zero the threshold would be 0 and any tourist would raise
    // the question. With 2 calls the threshold is 1000: 1000 tourists pass and 1001 are
    // questioned.
    if (facts.cruiseDeparture() && calls > 0 && facts.tourists > TouristsPerCall * calls)
        return {{.message = yesNo(TouristsAbove, Dorventa), .answers = {{Answer::No, stay()}}}};
    return {};
}

Verdicts addKindCheck(const Page2Facts &facts, qint64 total, std::optional<qint64> limit)
{
    const Page1 &voyage = facts.voyage;
    const bool out = facts.departure();
    // Anything but option 2 is judged as passengers, so the caller must pass a `total` that
    // matches the option.
    if (facts.option != 2) {
        if (!voyage.cargoKindTicked())
            return {{.message
                     = information(QStringLiteral("Zaznaczono rejs pod balastem - nie można zarejestrować pasażerów")),
                     .move = stay()}};
        const qint64 withCargo = voyage.liczba_lad;
        // Multiplying the limit by the calls avoids the rounding of a division. With a limit of
        // 100 and 3 calls, a total of 300 passes and 301 is questioned. No limit or no calls with
        // cargo means there is nothing to compare.
        if (!limit || withCargo == 0 || *limit * withCargo >= total)
            return {};
        // Integer rounding to the nearest whole number, halves upwards: 301 passengers on 2 calls
        // give (602 + 2) / 4 = 151. The average is for the message only; the decision above uses
        // the exact product.
        const qint64 average = (2 * total + withCargo) / (2 * withCargo);
        const QString text = QStringLiteral("Czy średnia liczba pasażerów - ") + rightAligned(average, 5)
            + QStringLiteral(" - ") + (out ? QStringLiteral("rozpoczynających") : QStringLiteral("kończących"))
            + QStringLiteral(" podróż\rw porcie meldunkowym podczas jednego rejsu jest poprawna ?");
        // Answering No resets the count to 0 and keeps the user on the page.
        Move refused = stay();
        refused.values = {{QStringLiteral("liczba"), QStringLiteral("0")}};
        return {{.message = yesNo(text, Dorventa), .answers = {{Answer::No, refused}}}};
    }
    if (voyage.ballastKindTicked()) {
        const qint64 inBallast = voyage.liczba_bal;
        // `total` already includes the new entry. With 3 calls in ballast on page 1 and 2 entered
        // before, adding 1 passes, while adding 2 makes 4 and is refused.
        if (total <= inBallast)
            return {};
        const QString text = facts.update
            ? QStringLiteral("Liczba ") + (out ? QStringLiteral("wyjść ") : QStringLiteral("wejść "))
                + QStringLiteral("ujętych w formularzu pod balastem na str. 1 (") + rightAligned(inBallast, 2)
                + QStringLiteral(") \rjest mniejsza od sumy dla formularza (") + rightAligned(total, 6)
                + QStringLiteral(") ")
            : QStringLiteral("Liczba wejść/wyjść ujętych w formularzu pod balastem na str.1(")
                + rightAligned(inBallast, 2) + QStringLiteral(")\rjest mniejsza od sumy dla formularza (")
                + rightAligned(total, 6) + QStringLiteral(") ");
        return {{.message = exclamation(text), .move = stay(Mark::Set)}};
    }
    // Reached when the ballast kind is not ticked on page 1: an entry in ballast is refused unless
    // it brings returning tourists.
    if (facts.tourists == 0)
        return {{.message = information(
                     QStringLiteral("Zaznaczono rejs z ładunkiem - nie można zarejestrować rejsu pod balastem")),
                 .move = stay()}};
    return {};
}

} // namespace kalvestra::report
