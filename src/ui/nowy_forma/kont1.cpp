/*
 * Checks page 1 as a whole and, when it passes, fits pages 2 and 3 to it. A Kont1 object lives for
 * one check: its steps gather marks and an "incomplete" flag in one result, and a step that needs
 * the user's decision asks through the prompter and may end the check early. The endings write
 * `blad1` or `koniec` into the editor's state, except when new mode closes on an incomplete page.
 * A pass derives the page set-up from the counts, direction and ship type, deletes the work rows
 * that no longer fit and renews the sums.
 */
#include "ui/nowy_forma/kont1.h"

#include "core/report/portlimits.h"
#include "core/report/workrows.h"
#include "store/columns.h"
#include "ui/nowy_forma/editornames.h"

namespace kalvestra::ui::editor {

using report::Breach;
using report::Direction;
namespace col = store::col;

namespace {

// Clears as well as marks, so that a label marked by an earlier check loses its mark once its part
// is filled in.
void setMark(Outcome &outcome, const QString &name, bool marked)
{
    if (marked)
        outcome.mark(name);
    else
        outcome.clear(name);
}

// The check of page 1, step by step; each step either goes on or ends the check with its result.
class Kont1
{
public:
    // The page is held by reference: a count set to 0 during the check changes the editor's own
    // buffer, not a copy.
    Kont1(EditorState &state, const EditorEnv &env)
        : m_state(state)
        , m_env(env)
        , m_page(state.page1)
    { }

    Kont1Result run()
    {
        // Comes first because the later steps read the counts: with a direction chosen and no
        // ballast kind ticked, a leftover liczba_bal of 3 becomes 0 before it can be taken for
        // calls.
        zeroCountsWithoutKind();
        checkParticulars();
        checkCall();
        if (std::optional<Kont1Result> limit = checkPortLimits())
            return *limit;
        if (report::netAboveNineTenths(m_page.poj_netto, m_page.poj_brutto)) {
            // The focus goes to the gross tonnage in every mode, but only new mode marks it as
            // well.
            return retryOrGiveUp(QStringLiteral("Pojemność netto MUSI BYĆ mniejsza od pojemności brutto przynajmniej o "
                                                "10% ! \rNależy ją poprawić lub zrezygnować z wprowadzania "),
                                 Poj_brutto, isUpdate(m_state.mode) ? QString() : Poj_brutto);
        }
        // Two cargo kinds need a call each, so a count of 1 is refused. A count of 0 is caught
        // here too, ahead of the question about an incomplete page.
        if (m_page.twoCargoKinds() && m_page.liczba_lad < 2) {
            return retryOrGiveUp(QStringLiteral("Zaznaczono dwa typy rejsu, więc liczba ")
                                     + report::callsWord(m_page.kierunek)
                                     + QStringLiteral(" z ładunkiem powinna być większa niż 1 \rNależy poprawić tę "
                                                      "liczbę lub informacje dotyczące ruchu statku "),
                                 ruch1);
        }
        // checkCall looks at the calls as a whole; here each ticked kind needs a count of its own.
        // With a cargo and a ballast kind ticked, 3 calls with cargo and 0 in ballast, the label
        // is marked again.
        if ((m_page.ballastKindTicked() && m_page.liczba_bal == 0)
            || (m_page.cargoKindTicked() && m_page.liczba_lad == 0)) {
            m_result.outcome.mark(lbl_liczba);
            m_incomplete = true;
        }
        // Asked only now, so that one question covers all the missing parts marked above.
        if (m_incomplete)
            return incomplete();

        const QDate date = report::callDate(m_page, m_env.context.pelrok);
        // Today's date passes; a date that is not valid is not refused by this step.
        if (date.isValid() && date > m_env.today) {
            m_env.prompter.ask(dorventa(QStringLiteral("Proszę poprawić datę - nie może być większa od dzisiejszej. "),
                                        Buttons::Ok, Icon::Exclamation));
            m_result.outcome.mark(lbl_data);
            return failed(dzien);
        }
        m_result.outcome.clear(lbl_data);

        // In the update modes the stored report's own number goes along, since a report saved
        // unchanged would match itself. Finding a match does not fail the page: the user may go on
        // with Yes.
        if (const std::optional<QString> same
            = m_env.lookups.identicalReport(m_env.context.pelport, m_page, date, m_state.ownNumber())) {
            const Answer answer
                = m_env.prompter.ask(dorventa(QStringLiteral("Wszystkie dane są identyczne jak w formularzu nr ")
                                                  + *same + QStringLiteral("\rCzy chcesz kontynuować wprowadzanie ?"),
                                              Buttons::YesNo, Icon::Question));
            if (answer != Answer::Yes)
                return givenUp();
        }
        return passed();
    }

private:
    // A count that no ticked kind of the direction counts in cannot hold calls.
    void zeroCountsWithoutKind()
    {
        // Without a direction the counts stay as entered; checkCall then reports the page as
        // incomplete.
        if (m_page.kierunek == Direction::None)
            return;
        if (!m_page.cargoKindTicked())
            m_page.liczba_lad = 0;
        if (!m_page.ballastKindTicked())
            m_page.liczba_bal = 0;
    }

    // The ship's particulars; the deadweight is marked when empty but may stay so.
    void checkParticulars()
    {
        const std::pair<QString, bool> required[] = {
            {Nazwa_statku, m_page.nazwa_stat.trimmed().isEmpty()},
            {Kod_bandery, m_page.kod_ban4.trimmed().isEmpty()},
            {Typ_kod, m_page.typ_statku.trimmed().isEmpty()},
            {Poj_brutto, m_page.poj_brutto == 0},
            {Poj_netto, m_page.poj_netto == 0},
            {Kod_kraju_p, m_page.kod_ban2.trimmed().isEmpty()},
        };
        // Goes through the whole list instead of stopping at the first gap, so the user sees every
        // empty field at once.
        for (const auto &[name, empty] : required) {
            if (empty) {
                m_result.outcome.mark(name);
                m_incomplete = true;
            }
        }
        if (m_page.nosnosc == 0)
            m_result.outcome.mark(Nosnosc);

        // One of the two identifiers is enough; the page is incomplete only when both are blank.
        if (m_page.nr_statku.trimmed().isEmpty() && m_page.nr_wywolaw.trimmed().isEmpty()) {
            m_result.outcome.mark(Sygnal);
            m_incomplete = true;
        } else {
            m_result.outcome.clear(Nr_kodowy);
            m_result.outcome.clear(Sygnal);
        }
    }

    // Direction, counts, kinds and date: each label is marked while its part is missing.
    void checkCall()
    {
        const bool noDirection = m_page.kierunek == Direction::None;
        const bool noCalls = m_page.calls() == 0;
        const bool noKind = !m_page.anyKindTicked();
        // The day is asked for only with exactly one call: 3 calls with month "05" and no day are
        // complete, 1 call is not. The month is needed in either case.
        const bool noDate = (m_page.calls() == 1 && m_page.dzien.trimmed().isEmpty()) || m_page.mc.trimmed().isEmpty();
        setMark(m_result.outcome, lbl_kier, noDirection);
        setMark(m_result.outcome, lbl_liczba, noCalls);
        setMark(m_result.outcome, lbl_ruch, noKind);
        setMark(m_result.outcome, lbl_data, noDate);
        if (noDirection || noCalls || noKind || noDate)
            m_incomplete = true;
    }

    // The hard tonnage limits of the reporting port: the deadweight first, then the gross tonnage.
    std::optional<Kont1Result> checkPortLimits()
    {
        const std::optional<report::PortLimits> limits = m_env.lookups.portLimits(m_env.context.pelport);
        // A port without limits on record has nothing to break, so the check goes on.
        if (!limits)
            return std::nullopt;
        const auto opening = [&](const Breach &breach) {
            return QStringLiteral("Do portu meldunkowego ") + limits->nazwa_port
                + (breach.barge ? QStringLiteral(" nie mogą zawijać barki")
                                : QStringLiteral(" nie mogą zawijać statki"));
        };
        // When both limits are broken, only the deadweight is asked about; the gross tonnage has
        // its turn at the next check.
        if (const std::optional<Breach> breach
            = report::hardDeadweightBreach(*limits, m_page.typ_statku, m_page.nosnosc)) {
            return retryOrGiveUp(opening(*breach) + QStringLiteral("\ro nośności powyżej ") + breach->shown
                                     + QStringLiteral("\rNależy poprawić nośność lub zrezygnować z wprowadzania "),
                                 Nosnosc, Nosnosc);
        }
        if (const std::optional<Breach> breach
            = report::hardGrossBreach(*limits, m_page.typ_statku, m_page.poj_brutto)) {
            const QString correct = breach->barge
                ? QStringLiteral("\rNależy poprawić pojemność lub zrezygnować z wprowadzania ")
                : QStringLiteral("\rNależy poprawić pojemność brutto lub zrezygnować "
                                 "z wprowadzania ");
            return retryOrGiveUp(opening(*breach) + QStringLiteral("\ro pojemności brutto powyżej ") + breach->shown
                                     + correct,
                                 Poj_brutto, Poj_brutto);
        }
        return std::nullopt;
    }

    // Retry marks the field in error (where there is one) and sends the user to the field
    // concerned; Cancel gives up.
    Kont1Result retryOrGiveUp(const QString &text, const QString &focus, const QString &marked = {})
    {
        const Answer answer = m_env.prompter.ask(dorventa(text, Buttons::RetryCancel, Icon::Information));
        // Any answer but Retry counts as giving up, which also ends entry in the editor.
        if (answer != Answer::Retry)
            return givenUp();
        if (!marked.isEmpty())
            m_result.outcome.mark(marked);
        return failed(focus);
    }

    Kont1Result incomplete()
    {
        const Answer answer = m_env.prompter.ask(dorventa(QStringLiteral("Informacje na stronie 1 nie są kompletne \r"
                                                                         "Należy je uzupełnić lub zrezygnować z "
                                                                         "wprowadzania "),
                                                          Buttons::RetryCancel, Icon::Information));
        if (answer == Answer::Retry)
            return failed(isUpdate(m_state.mode) ? Nr_kodowy : Nazwa_statku);
        if (isUpdate(m_state.mode))
            return givenUp();
        // New mode leaves the editor.
        m_result.outcome.kind = Outcome::Kind::Closed;
        // Here `koniec` and `blad1` stay as they were and no focus is set.
        return m_result;
    }

    // Setting `blad1` means page 1 must be checked again before pages 2 and 3 are used. The marks
    // gathered so far go out with the result.
    Kont1Result failed(const QString &field)
    {
        m_state.blad1 = true;
        m_result.outcome.kind = Outcome::Kind::Failed;
        m_result.outcome.focus = field;
        return m_result;
    }

    // `koniec` leaves the report to be looked at only, so the focus goes to the one button left to
    // use; `blad1` is not touched.
    Kont1Result givenUp()
    {
        m_state.koniec = true;
        m_result.outcome.kind = Outcome::Kind::GivenUp;
        m_result.outcome.focus = Zakoncz;
        return m_result;
    }

    // The work rows are fitted before `blad1` is cleared, so pages 2 and 3 open on rows and sums
    // that agree with page 1.
    Kont1Result passed()
    {
        const PagesSetup setup = pagesSetup(m_page);
        applyToWorkRows(setup, m_page, m_state);
        m_state.blad1 = false;
        m_result.outcome.kind = Outcome::Kind::Passed;
        m_result.setup = setup;
        return m_result;
    }

    EditorState &m_state;
    const EditorEnv &m_env;
    report::Page1 &m_page;
    Kont1Result m_result;
    bool m_incomplete = false;
};

} // namespace

// Relies on counts that kont1 has already put to 0 where no kind is ticked. With liczba_lad 0 only
// the ballast option is on. With liczba_lad 2 and liczba_bal 1 a cargo ship gets all three
// options, a passenger ship the first two and no page 3.
PagesSetup pagesSetup(const report::Page1 &page)
{
    PagesSetup setup;
    const bool passengerShip = report::isPassengerShip(page.typ_statku);
    if (page.liczba_lad == 0) {
        setup.page2Caption = QStringLiteral("STATKI POD BALASTEM");
        setup.options = {false, true, false};
        setup.disablePage3 = true;
    } else {
        setup.page2Caption
            = page.liczba_bal == 0 ? QStringLiteral("PASAŻEROWIE") : QStringLiteral("STATKI POD BALASTEM/PASAŻEROWIE");
        setup.options = {true, page.liczba_bal > 0, !passengerShip};
        setup.disablePage3 = passengerShip;
    }
    setup.liczba4a = page.kierunek == Direction::Departure && report::isCruiseShip(page.typ_statku);
    return setup;
}

void applyToWorkRows(const PagesSetup &setup, const report::Page1 &page, EditorState &state)
{
    store::WorkTable &rows = state.pom_pasazer;
    for (int i = 0; i < rows.size(); ++i) {
        // Rows are marked and not taken out, so the index stays right throughout the loop.
        const store::Record &row = rows.at(i);
        if (row.isDeleted())
            continue;
        const bool ballast = report::isBallastRow(row);
        const bool passengers = !ballast && row.integer(col::pom_pasazer::liczba) > 0;
        const bool noPassengers = page.liczba_lad == 0 && passengers;
        const bool noBallast = page.liczba_lad > 0 && page.liczba_bal == 0 && ballast;
        // One returning-passenger count is enough to drop the whole row: on an arrival, a row with
        // liczba 200 and liczba_4a 40 goes, and its 200 passengers with it.
        const bool noReturning = !setup.liczba4a && row.integer(col::pom_pasazer::liczba_4a) > 0;
        if (noPassengers || noBallast || noReturning)
            rows.markDeleted(i);
    }
    // Must follow the loop: sumsOf reads live rows only, so the rows just marked drop out of the
    // sums.
    state.sums = sumsOf(state.pom_pasazer, state.pom_przewozy);
}

Kont1Result kont1(EditorState &state, const EditorEnv &env)
{
    // A new object for each check, so marks and the incomplete flag never carry over from the last
    // one.
    return Kont1(state, env).run();
}

} // namespace kalvestra::ui::editor
