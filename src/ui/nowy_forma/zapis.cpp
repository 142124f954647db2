/*
 * Saves the edited report: it runs the whole-report checks in a fixed order and, if they let it
 * through, builds the database rows and hands them to the repository. One Zapis object serves one
 * save, and its checks share the editor state and a single outcome that gathers marks, values, the
 * page and the focus. A check that returns false has already put the reason in that outcome, so
 * run only has to return it. Nothing reaches the repository before the final gate in run, and the
 * work tables are stamped with the report's number only after the repository call.
 */
#include "ui/nowy_forma/zapis.h"

#include "core/report/portlimits.h"
#include "core/report/workrows.h"
#include "store/columns.h"
#include "store/schema.h"
#include "ui/nowy_forma/editornames.h"

namespace kalvestra::ui::editor {

using report::Direction;
namespace col = store::col;

namespace {

// The whole-report checks of one save, in their order; each either goes on or ends the save
// with the outcome, which collects the marks on the way.
class Zapis
{
public:
    Zapis(EditorState &state, const EditorEnv &env, store::ReportRepository &reports)
        : m_state(state)
        , m_env(env)
        , m_reports(reports)
        , m_page(state.page1)
        , m_update(isUpdate(state.mode))
    { }

    Outcome run()
    {
        // A finished editor, view mode among them, stores nothing.
        if (m_state.koniec || m_state.mode == Mode::View) {
            m_out.kind = Outcome::Kind::GivenUp;
            m_out.focus = Zakoncz;
            return m_out;
        }
        // This replaces the whole outcome, so it has to come before the other checks, which add
        // their marks to those of page 1.
        m_out = kont1(m_state, m_env).outcome;
        if (!m_out.passed()) {
            // The update modes go on to show what else is wrong; the final gate then refuses.
            if (!m_update || m_out.kind != Outcome::Kind::Failed)
                return m_out;
            sendTo(Strona1, m_out.focus);
        }

        // The sums are taken afresh from the work tables because the checks below read only
        // m_state.sums. Resetting blad2 keeps an error found in an earlier save from stopping this
        // one.
        m_state.sums = sumsOf(m_state.pom_pasazer, m_state.pom_przewozy);
        m_state.blad2 = false;
        if (!checkSums())
            return m_out;
        // checkSums can return true with blad2 already set, so that the weight is checked as well
        // and the user learns of both errors in one save. The test of blad2 then ends the save for
        // either.
        checkWeight();
        if (m_state.blad2) {
            stop();
            return m_out;
        }

        qint64 calls = m_page.calls();
        // Only a departure report is compared with the stored calls. With 4 arrivals and 2
        // departures stored and 3 calls entered, departures come to 5 and the difference is -1,
        // which passes.
        if (m_page.kierunek == Direction::Departure) {
            const report::CallCounts stored
                = m_env.lookups.calls(m_env.context.pelport, m_page, m_state.ownNumber().value_or(QString()));
            calls += stored.departures;
            if (!balanced(stored.arrivals, calls))
                return m_out;
        }
        if (!checkEntered())
            return m_out;

        // The update modes take the year from page 1, otherwise it comes from the editor's
        // context. A day and month that form no real date give an invalid QDate, which the gate
        // below refuses.
        const QDate date = report::callDate(m_page, m_update ? m_page.rok : m_env.context.pelrok);
        const bool complete = !m_state.blad1 && m_page.kierunek != Direction::None && m_page.anyKindTicked()
            && calls > 0 && date.isValid();
        if (!complete)
            return refused();

        write(date);
        return m_out;
    }

private:
    // The count in ballast against the ballast rows, and the passengers a ship of a passenger
    // type must have. False when the save ends here.
    bool checkSums()
    {
        const Sums &sums = m_state.sums;
        const QString word = report::callsWord(m_page.kierunek);
        if (m_page.liczba_bal != sums.sumabal) {
            // The message names the sum of the rows first, so the wording is the reverse of the
            // comparison. With 3 on page 1 and rows adding up to 5, 3 < 5 holds and the text says
            // that the sum (5) is larger than the number from page 1 (3).
            const QString compared = m_page.liczba_bal < sums.sumabal ? QStringLiteral(") jest większa niż")
                                                                      : QStringLiteral(") jest mniejsza niż");
            const QString text = QStringLiteral("Suma ") + word + QStringLiteral(" pod balastem (")
                + report::rightAligned(sums.sumabal, 2) + compared + QStringLiteral(" liczba ze strony 1 (")
                + report::rightAligned(m_page.liczba_bal, 2)
                + QStringLiteral(") \rNależy to poprawić lub zrezygnować z ")
                + (m_update ? QStringLiteral("zapisu ") : QStringLiteral("wprowadzania "));
            // Any answer but Retry, closing the box included, ends the save as Closed and leaves
            // the page and focus of the outcome alone.
            if (m_env.prompter.ask(dorventa(text, Buttons::RetryCancel, Icon::Information)) != Answer::Retry)
                return closed();
            sendTo(Strona2, wprowadza);
            m_state.blad2 = true;
            // New mode sends the user to the rows at once; the update modes check the weight too.
            if (!m_update)
                return stop();
            return true;
        }
        const bool arrival = m_page.kierunek == Direction::Arrival;
        if (report::isPassengerShip(m_page.typ_statku)) {
            // Calls with cargo but no passengers are an error for a passenger ship. Retry only
            // raises blad2 and lets the method go on, so the warning about cargo and the weight
            // check still follow before run stops.
            if (m_page.liczba_lad > 0 && sums.sumapas == 0) {
                const QString text
                    = QStringLiteral("Dla statku pasażerskiego z ładunkiem musi być podana liczba pasażerów \r")
                    + (arrival ? QStringLiteral("kończących") : QStringLiteral("rozpoczynających"))
                    + QStringLiteral(
                          " podróż w porcie meldunkowym.\rProszę ją uzupełnić lub zrezygnować z wprowadzania ");
                if (m_env.prompter.ask(dorventa(text, Buttons::RetryCancel, Icon::Information)) != Answer::Retry)
                    return closed();
                sendTo(Strona2, wprowadza);
                m_state.blad2 = true;
            }
            if (sums.sumawag > 0 || sums.sumaog > 0) {
                // The answer is not used, as there is nothing to decide: the save goes on, and
                // write leaves the cargo rows of a passenger ship out of the report.
                m_env.prompter.ask(dorventa(
                    QStringLiteral("Statek pasażerski nie służy do przewozu towarów. Ładunki nie zostaną dopisane "),
                    Buttons::Ok, Icon::Exclamation));
            }
        } else if (m_page.typ_statku.trimmed() == QStringLiteral("33") && m_page.liczba_lad > 0 && sums.sumapas == 0) {
            const QString who = arrival ? QStringLiteral("kończący ") : QStringLiteral("rozpoczynający ");
            const QString text = m_update
                ? QStringLiteral("Liczba pasażerów powinna być > 0 \rCzy na statku byli pasażerowie ") + who
                    + QStringLiteral("podróż w porcie meldunkowym ? ")
                : QStringLiteral("Liczba pasażerów powinna być > 0!\rCzy na statku byli pasażerowie ") + who
                    + QStringLiteral("podróż w porcie meldunkowym ?");
            // For this type, a missing passenger count is only a question. No accepts zero and the
            // save continues; Yes raises blad2 and points at page 2.
            if (m_env.prompter.ask(dorventa(text, Buttons::YesNo, Icon::Stop)) == Answer::Yes) {
                sendTo(Strona2, wprowadza);
                m_state.blad2 = true;
            }
        }
        return true;
    }

    // The average cargo of a call with cargo may exceed the deadweight by 10 per cent.
    void checkWeight()
    {
        const qint64 calls = m_page.liczba_lad;
        // The check is skipped when there is no deadweight to compare with, when the voyage is in
        // ballast both ways, when no call carries cargo and so no average exists, and for ship
        // types exempt from it.
        if (m_page.nosnosc <= 0 || m_page.bal_bal || calls <= 0 || report::isWeightUnchecked(m_page.typ_statku))
            return;
        const std::optional<qint64> excess = report::cargoAboveDeadweight(m_state.sums.sumawag, calls, m_page.nosnosc);
        if (!excess)
            return;
        // The user can only acknowledge this message. No page is set here, so the outcome keeps
        // the page and focus that an earlier check left in it.
        m_env.prompter.ask(dorventa(report::cargoAboveDeadweightMessage(*excess), Buttons::Ok, Icon::Exclamation));
        m_out.mark(waga_tow);
        m_state.blad2 = true;
    }

    // A ship's arrivals and departures in the month may differ by one at most. False when the save
    // ends here.
    bool balanced(qint64 arrivals, qint64 departures)
    {
        // The sign is kept for the message: 5 arrivals and 3 departures give 2, 3 and 5 give -2,
        // and both lead to the question. 5 and 4 give 1 and pass silently.
        const qint64 difference = arrivals - departures;
        if (difference >= -1 && difference <= 1)
            return true;
        const QString text
            = QStringLiteral("Liczba wejść i wyjść może różnić się dla tego samego statku nie więcej jak o 1 \r"
                             "Różnica wynosi ")
            + report::rightAligned(difference, 2) + QStringLiteral(" (wejścia - ") + report::rightAligned(arrivals, 3)
            + QStringLiteral(" ; wyjścia - ") + report::rightAligned(departures, 3)
            + QStringLiteral(") \rPrzycisk : \r   Przerwij - oznacza rezygnację z rejestracji tego zestawienia, \r"
                             "   Ponów próbę - zmianę liczby wejść/wyjść,\r   Ignoruj - akceptację danych.")
            + (m_update ? QStringLiteral("   ") : QStringLiteral("    "));
        // Ignore lets the save continue with the difference as it is. Retry leads back to the call
        // count on page 1, and Abort or a closed box ends the save as Closed.
        switch (m_env.prompter.ask(dorventa(text, Buttons::AbortRetryIgnore, Icon::Information, 1))) {
        case Answer::Ignore:
            return true;
        case Answer::Retry:
            sendTo(Strona1, l_lad);
            return stop();
        default:
            return closed();
        }
    }

    // What the voyage kinds and the ship type need entered on pages 2 and 3. False when the save
    // ends here.
    bool checkEntered()
    {
        const Sums &sums = m_state.sums;
        const bool passengerShip = report::isPassengerShip(m_page.typ_statku);
        // One non-zero sum is enough to pass: passengers alone, cargo weight alone or cargo units
        // alone satisfy a ticked cargo kind.
        if (sums.sumawag == 0 && sums.sumapas == 0 && sums.sumaog == 0 && m_page.cargoKindTicked()) {
            const QString text = QStringLiteral("Dla statku z ładunkiem musi być podana liczba pasażerów \r"
                                                "waga brutto towaru w tonach lub liczba jednostek ładunkowych. \r"
                                                "Bez tych danych zestawienie nie może być zapisane!\r"
                                                "Czy chcesz dopisać ?");
            if (m_env.prompter.ask(dorventa(text, Buttons::YesNo, Icon::Question)) != Answer::Yes)
                return leaveToClose();
            m_out.mark(wprowadza1);
            // The marks follow the kind of ship: the port and count of the passenger rows for a
            // passenger ship, the port and goods of the cargo rows for others. The focus still
            // goes to page 2 in both cases, and the update modes name no field there.
            if (passengerShip) {
                m_out.mark(Port);
                m_out.mark(ilosc);
            } else {
                m_out.mark(Port3);
                m_out.mark(Towar);
                if (!m_update)
                    m_out.mark(wprowadza3);
            }
            sendTo(Strona2, m_update ? QString() : wprowadza);
            return stop();
        }
        // Reached only if the cargo check above passed, so a report lacking both kinds of rows is
        // asked about cargo first.
        if (sums.sumabal == 0 && m_page.ballastKindTicked()) {
            const QString text = QStringLiteral("Dla rejsu pod balastem należy podać port i kraj ")
                + (m_page.kierunek == Direction::Arrival ? QStringLiteral("z którego statek przybył.")
                                                         : QStringLiteral("przeznaczenia"))
                + QStringLiteral("\rBez tych danych zestawienie nie może być zapisane!\rCzy chcesz dopisać ?");
            if (m_env.prompter.ask(dorventa(text, Buttons::YesNo, Icon::Question)) != Answer::Yes)
                return leaveToClose();
            m_out.mark(wprowadza2);
            m_out.mark(Port);
            m_out.mark(ilosc);
            if (m_update) {
                sendTo(Strona2, wprowadza);
            } else {
                // The value is only recorded in the outcome, not written to a form here. It goes
                // together with the focus on the country field, whereas the update modes stop at
                // the choice itself and preset nothing.
                m_out.values.append({wprowadza, 2});
                sendTo(Strona2, kraj);
            }
            return stop();
        }
        // A single live row with returning passengers is enough to skip the question. No is a
        // valid answer, since perhaps nobody went ashore, and the save then goes on.
        if (report::isCruiseShip(m_page.typ_statku) && m_page.kierunek == Direction::Departure && !anyReturning()) {
            const QString text = QStringLiteral("Jeśli pasażerowie wycieczkowca zeszli na ląd w celach turystycznych\r"
                                                "proszę wybrać TAK i wpisać liczbę osób wracających na statek");
            if (m_env.prompter.ask(dorventa(text, Buttons::YesNo, Icon::Stop)) == Answer::Yes) {
                // Yes prepares an entry for returning passengers alone: the port fields are
                // emptied and the count becomes 0, which leaves liczba_4a as the number to fill
                // in.
                for (const QString &field : {Port, port_id, kod_portu, kraj})
                    m_out.values.append({field, QString()});
                m_out.values.append({ilosc, QStringLiteral("0")});
                m_out.mark(liczba_4a);
                sendTo(Strona2, m_update ? QString() : liczba_4a);
                return stop();
            }
        }
        return true;
    }

    bool anyReturning() const
    {
        for (const store::Record &row : m_state.pom_pasazer.live()) {
            if (row.integer(col::pom_pasazer::liczba_4a) > 0)
                return true;
        }
        return false;
    }

    // The report is incomplete or wrong: Yes sends the user to page 1, No leaves the editor to be
    // closed.
    Outcome refused()
    {
        const Answer answer = m_env.prompter.ask(
            dorventa(QStringLiteral("Informacje nie są kompletne lub zawierają błędy nie do uznania \r"
                                    "Zestawienie nie może być zapisane\rCzy chcesz poprawić ?"),
                     Buttons::YesNo, Icon::Question));
        if (answer == Answer::Yes) {
            sendTo(Strona1, Nr_kodowy);
            stop();
            return m_out;
        }
        // Outside the update modes the outcome stays Failed with the focus on the closing button,
        // and the editor can still be used. In the update modes koniec is raised too, so a later
        // save returns GivenUp at the top of run without checking anything.
        leaveToClose();
        if (m_update) {
            m_state.koniec = true;
            m_out.kind = Outcome::Kind::GivenUp;
        }
        return m_out;
    }

    // The report and its rows, then the work rows carry its port and number.
    void write(const QDate &date)
    {
        const QString port = m_env.context.pelport;
        store::Report report;
        report.statki = statkiRow(m_state, m_env, date);
        // Only Edit mode knows the number beforehand. In the other modes the rows are handed over
        // with an empty number, and the repository call below returns the real one.
        const QString ownNumber = m_state.mode == Mode::Edit ? m_state.ownNumber().value_or(QString()) : QString();
        // A row of the report's table of `portColumn`, with the report's port and number.
        const auto child = [&](store::Column portColumn, store::Column numberColumn) {
            // The table is taken from the port column, so both columns passed in must belong to
            // the same table.
            store::Record row(store::schema::table(portColumn.table()));
            row.set(portColumn, port).set(numberColumn, ownNumber);
            return row;
        };
        const auto passengerRow = [&](const store::Record &work) {
            store::Record row = child(col::pasazero::kod_portu, col::pasazero::nr_form);
            row.set(col::pasazero::bal, work.flag(col::pom_pasazer::bal))
                .set(col::pasazero::id_kod_por, work.text(col::pom_pasazer::id_kod_p))
                .set(col::pasazero::liczba_pas, work.integer(col::pom_pasazer::liczba))
                .set(col::pasazero::liczba_4a, work.integer(col::pom_pasazer::liczba_4a));
            return row;
        };
        for (const store::Record &work : m_state.pom_pasazer.live()) {
            // Outside a voyage in ballast both ways, each work row becomes exactly one passenger
            // row, and its ballast flag tells the two kinds apart.
            if (!m_page.bal_bal) {
                report.pasazero.append(passengerRow(work));
                continue;
            }
            // Only a voyage in ballast both ways keeps its calls in ballast apart from the passengers.
            if (report::isBallastRow(work)) {
                store::Record row = child(col::balasty::kod_portu, col::balasty::nr_form);
                row.set(col::balasty::id_kod_por, work.text(col::pom_pasazer::id_kod_p))
                    .set(col::balasty::liczba, work.integer(col::pom_pasazer::liczba));
                report.balasty.append(row);
            }
            // One work row can yield two stored rows: a ballast row with a count of 2 and 3
            // returning passengers gives a balasty row with 2 and a pasazero row with 3. A row
            // that is neither in ballast nor has returning passengers is not stored.
            if (work.integer(col::pom_pasazer::liczba_4a) > 0)
                report.pasazero.append(passengerRow(work));
        }
        // Cargo is stored only if some voyage may carry it and the ship is not a passenger ship,
        // which matches the warning given in checkSums.
        if (!m_page.bal_bal && !report::isPassengerShip(m_page.typ_statku)) {
            for (const store::Record &work : m_state.pom_przewozy.live()) {
                store::Record row = child(col::przewozy::kod_portu, col::przewozy::nr_form);
                // CargoColumns pairs each stored column with its work column, so a cargo column
                // missing from that table would not be saved.
                for (const CargoColumn &column : CargoColumns)
                    row.set(column.stored, work.value(column.work));
                report.przewozy.append(row);
            }
        }

        // Rewriting keeps the report's own number, while a correction and a new report take the
        // number the repository returns. The work tables are changed only after this call, so an
        // exception from it leaves them as the user entered them.
        QString number = ownNumber;
        if (m_state.mode == Mode::Edit)
            m_reports.rewrite(report);
        else if (m_state.mode == Mode::Correction)
            number = m_reports.correct(report, m_env.context.pel_nrform, m_env.context.pelrok);
        else
            number = m_reports.append(report, m_env.context.pelrok);

        // The cargo rows were not stored for a voyage in ballast both ways, so the work table
        // drops them too and agrees with the saved report.
        if (m_page.bal_bal) {
            for (int i = 0; i < m_state.pom_przewozy.size(); ++i)
                m_state.pom_przewozy.markDeleted(i);
        }
        const auto stamp = [&](store::WorkTable &table, store::Column portColumn, store::Column numberColumn) {
            for (int i = 0; i < table.size(); ++i) {
                // The row is changed as a copy, so it has to be put back with replace for the
                // stamp to take effect.
                store::Record row = table.at(i);
                row.set(portColumn, port).set(numberColumn, number);
                table.replace(i, row);
            }
        };
        stamp(m_state.pom_pasazer, col::pom_pasazer::kod_portu, col::pom_pasazer::nr_form);
        stamp(m_state.pom_przewozy, col::pom_przewozy::kod_portu, col::pom_przewozy::nr_form);
        // Taken again because cargo rows may have been marked deleted just above; otherwise the
        // state would keep the sums from before the save.
        m_state.sums = sumsOf(m_state.pom_pasazer, m_state.pom_przewozy);
        m_out.kind = Outcome::Kind::Passed;
        m_out.number = number;
    }

    void sendTo(const QString &page, const QString &focus)
    {
        // The last call wins: when page 1 failed in an update mode and the ballast sums then
        // disagree, the user is sent to page 2, while the marks of both checks remain.
        m_out.page = page;
        m_out.focus = focus;
    }

    // The save ends; the user corrects what the outcome points at. False, to end a check with.
    bool stop()
    {
        m_out.kind = Outcome::Kind::Failed;
        return false;
    }

    bool closed()
    {
        // Unlike stop, this reports that the user chose to abandon the save, so there is nothing
        // to correct and no focus to set.
        m_out.kind = Outcome::Kind::Closed;
        return false;
    }

    // The save ends with the focus on "Zakończ".
    bool leaveToClose()
    {
        // The empty page name means that the outcome asks for no particular page. The kind is
        // still Failed, not Closed.
        sendTo(QString(), Zakoncz);
        return stop();
    }

    // The state is held by reference, so changes to the sums, the flags and the work tables
    // outlast this object and stay with the editor even when the save is refused.
    EditorState &m_state;
    const EditorEnv &m_env;
    store::ReportRepository &m_reports;
    report::Page1 &m_page;
    const bool m_update;
    Outcome m_out;
};

} // namespace

Outcome zapisz(EditorState &state, const EditorEnv &env, store::ReportRepository &reports)
{
    // A fresh object for each call matters because the outcome gathers marks and values and is
    // never emptied.
    return Zapis(state, env, reports).run();
}

store::Record statkiRow(const EditorState &state, const EditorEnv &env, const QDate &callDate)
{
    const Context &context = env.context;
    // Edit mode needs state.stored to hold the row that was loaded; there is no fallback to a
    // blank one.
    const bool edit = state.mode == Mode::Edit;
    // Edit mode keeps the stored row's number, status and links; a new row starts blank.
    store::Record row = edit ? state.stored.value() : store::Record(store::schema::table(u"statki"));
    // Page 1 is written first, so for the columns set below the values given there win. The month
    // comes from the context for a new report and from page 1 in the other modes.
    writePage1(state.page1, row);
    row.set(col::statki::kod_portu, context.pelport)
        .set(col::statki::rok, context.pelrok)
        .set(col::statki::mc, state.mode == Mode::New ? context.pelmies : state.page1.mc)
        .set(col::statki::id_a, env.lookups.agentId())
        .set(col::statki::nazwa_spr, QString())
        .set(col::statki::miasto_spr, QString())
        .set(col::statki::data_r, callDate)
        .set(col::statki::il_kor, 0)
        .set(col::statki::nip_a, context.pel_nipag);
    // A new or correcting report starts with empty status columns, while Edit mode leaves the
    // stored ones untouched. Only a correction fills nr_forkor, with the same number that write
    // passes to the repository as the report being corrected.
    if (!edit) {
        for (const store::Column &status : {col::statki::wyslany, col::statki::usuniety, col::statki::bledny,
                                            col::statki::uznany_k, col::statki::nr_for_spr})
            row.set(status, QString());
        row.set(col::statki::nr_forkor, state.mode == Mode::Correction ? context.pel_nrform : QString());
    }
    return row;
}

} // namespace kalvestra::ui::editor
