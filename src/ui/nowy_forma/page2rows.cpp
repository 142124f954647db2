// The row actions of page 2: "Dopisz", the Delete button and "Edycja wiersza".
#include "core/report/editormessages.h"
#include "core/report/portlimits.h"
#include "core/report/workrows.h"
#include "store/columns.h"
#include "ui/nowy_forma/editornames.h"
#include "ui/nowy_forma/page2model.h"

namespace kalvestra::ui::editor {

using report::CallsTotal;
using report::CallsTotalUpdate;
using report::exclamation;
using report::information;
using report::PassengersLeft;
using report::replaceQuestion;
using report::rightAligned;
namespace col = store::col;

namespace {

const QString Zero = QStringLiteral("0");
const QString RestoreAbove = QStringLiteral("Nie można przywrócić tej pozycji, ponieważ suma wejść/wyjść dla "
                                            "formularza \rprzekroczy wartość zadeklarowaną na str. 1 (");

} // namespace

// Changes the sum only, not the row's deleted mark, so a caller has to keep the two in step. A
// ballast row of 4 calls with sign -1 takes `sumabal` from 10 to 6; a tourists row, written with
// 0, changes nothing.
void Page2Model::takeOff(const store::Record &row, int sign)
{
    (report::isBallastRow(row) ? m_state.sums.sumabal : m_state.sums.sumapas)
        += sign * row.integer(col::pom_pasazer::liczba);
}

// The order of the steps matters: the checks run first, the total is raised before the question
// about an existing row and lowered again on No, and the rows are written last, so a refused entry
// adds no row.
void Page2Model::dopisz()
{
    store::WorkTable &rows = m_state.pom_pasazer;
    Sums &sums = m_state.sums;
    const int chosen = option();
    qint64 count = m_form.number(ilosc);
    const qint64 tourists = m_form.number(liczba_4a);

    // 1. Missing data, and 2. tourists beyond what a call brings back.
    report::Page2Facts entry = facts();
    // The update modes accept a port by its name, which portName also finds when the list of one
    // country does not hold it; new mode asks for the code.
    entry.portChosen = update() ? !portName().isEmpty() : !m_form.text(port_id).isEmpty();
    if (run(binding(), report::addEntryCheck(entry), ilosc))
        return;
    // 3. The update modes count the rows anew, the row being changed left out.
    const int editedRow = edited();
    // With rows of 3 and 5 and the 5 being edited, the sum becomes 3, and a new count of 6 makes
    // 9. A deleted row under edit is not taken off.
    if (update()) {
        const Sums counted = sumsOf(rows, m_state.pom_przewozy);
        sums.sumapas = counted.sumapas;
        sums.sumabal = counted.sumabal;
        if (editedRow >= 0 && !rows.at(editedRow).isDeleted())
            takeOff(rows.at(editedRow), -1);
    }
    // 4. The kind against the voyage, and the totals.
    const bool ballastKind = chosen == 2;
    // A reference into the state: adding to `total` changes the shared sum itself.
    qint64 &total = ballastKind ? sums.sumabal : sums.sumapas;
    // The limit applies to passengers alone. The check receives the total as it would become, 55
    // for 40 and 15 more, before anything is added.
    const std::optional<qint64> limit
        = ballastKind ? std::nullopt : m_env.lookups.passengerLimit(m_form.text(Typ_kod), m_env.context.pelport);
    if (run(binding(), report::addKindCheck(entry, total + count, limit), ilosc))
        return;
    if (ballastKind && !entry.voyage.ballastKindTicked()) {
        // A voyage with cargo both ways has no call in ballast to add: the tourists alone.
        count = 0;
    } else {
        total += count;
        showSumOf(chosen);
    }
    // 5. A row of the same port and kind.
    const QString name = portName();
    const bool portRow = !name.isEmpty() && count > 0;
    const QString portId = m_form.text(port_id);
    if (portRow) {
        if (const int same = sameRow(portId, ballastKind, ballastBothWays(), editedRow); same >= 0) {
            if (ask(replaceQuestion(name)) == Answer::No) {
                // No takes the addition back and leaves before any row is written; the tourists
                // number stays in its field.
                total -= count;
                showSumOf(chosen);
                for (const QString &field : {Port, kod_portu, kraj, port_id})
                    m_form.setValue(field, QString());
                m_form.setValue(ilosc, Zero);
                return;
            }
            // The new count is already in the total, so the old one comes off now: 20 with an old
            // row of 5 and a new count of 7 goes to 27, then 22.
            total -= rows.at(same).integer(col::pom_pasazer::liczba);
            rows.markDeleted(same);
            showSumOf(chosen);
        }
    }
    // 6. The rows: an edit pending overwrites its row with the entry of the row's own kind.
    const bool editsTourists = editedRow >= 0 && report::isTouristsRow(rows.at(editedRow));
    const auto write = [&rows](store::Record row, int over) {
        if (over < 0) {
            rows.append(std::move(row));
            return;
        }
        rows.replace(over, std::move(row));
        // The edited row may have been a deleted one; writing it makes it live again.
        rows.restore(over);
    };
    if (portRow) {
        store::Record row = rows.blank();
        row.set(col::pom_pasazer::nazwa_port, name)
            .set(col::pom_pasazer::kraj_p, countryName())
            .set(col::pom_pasazer::kod_portu, m_form.text(kod_portu))
            .set(col::pom_pasazer::liczba, count)
            .set(col::pom_pasazer::liczba_4a, 0)
            .set(col::pom_pasazer::bal, ballastKind)
            .set(col::pom_pasazer::balast, ballastKind && ballastBothWays())
            .set(col::pom_pasazer::id_kod_p, portId);
        write(row, editedRow >= 0 && !editsTourists ? editedRow : -1);
    }
    // Tourists get a row of their own without a port, its `liczba` 0 keeping them out of both
    // sums.
    if (tourists > 0) {
        store::Record row = rows.blank();
        row.set(col::pom_pasazer::liczba, 0)
            .set(col::pom_pasazer::liczba_4a, tourists)
            .set(col::pom_pasazer::bal, false)
            .set(col::pom_pasazer::balast, false);
        write(row, editsTourists ? editedRow : -1);
    }
    // 7.
    clearEntry();
}

void Page2Model::clearEntry()
{
    if (update()) {
        m_state.rekpa = 0;
        // `edy` falls only when `rekp` is 0 as well.
        m_state.edy = m_state.rekp != 0;
    }
    m_port.clearAll();
    m_form.setValue(ilosc, Zero);
    m_form.setValue(liczba_4a, Zero);
    m_form.refresh();
    if (!update())
        m_form.focus(grid_pasazer);
}

void Page2Model::usun()
{
    store::WorkTable &rows = m_state.pom_pasazer;
    const Sums &sums = m_state.sums;
    const int index = rows.currentRecord();
    if (index >= 0) {
        // A copy, so the count and flags are still at hand after the mark changes.
        const store::Record row = rows.at(index);
        // New mode's grid shows live rows alone: there the button only deletes, for good.
        if (!row.isDeleted()) {
            rows.markDeleted(index);
            takeOff(row, -1);
            if (!report::isBallastRow(row)) {
                m_form.setValue(wprowadza, 1);
                setSum(PassengersLeft, sums.sumapas);
            } else {
                if (!update())
                    m_form.setValue(wprowadza, 2);
                setSum(update() ? CallsTotalUpdate : CallsTotal, sums.sumabal);
            }
        } else if (ask(yesNo(report::RestoreQuestion, Dorventa)) == Answer::Yes) {
            // Restoring must not give a port two live rows of one kind. The message shows the
            // other row's number counted from 1, hence the + 1.
            if (const int same = sameRow(row.text(col::pom_pasazer::id_kod_p), row.flag(col::pom_pasazer::bal),
                                         row.flag(col::pom_pasazer::balast), index);
                same >= 0) {
                ask(exclamation(report::RestoreRefused + rightAligned(same + 1, 4)));
            } else {
                // The row is restored first and the new sum tested afterwards: with 5 calls
                // declared, a sum of 4 and a row of 2, the 6 is too much, so the row is deleted
                // again and the sum returns to 4. Passenger rows are not held against a declared
                // count here.
                rows.restore(index);
                takeOff(row, +1);
                const qint64 inBallast = m_form.number(l_bal);
                if (!report::isBallastRow(row)) {
                    m_form.setValue(wprowadza, 1);
                    setSum(PassengersLeft, sums.sumapas);
                } else if (sums.sumabal > inBallast) {
                    rows.markDeleted(index);
                    takeOff(row, -1);
                    ask(information(RestoreAbove + rightAligned(inBallast, 2) + QStringLiteral(") ")));
                } else {
                    setSum(CallsTotalUpdate, sums.sumabal);
                }
            }
        }
    }
    m_form.focus(grid_pasazer);
}

void Page2Model::edycja()
{
    const store::WorkTable &rows = m_state.pom_pasazer;
    const int index = rows.currentRecord();
    if (index < 0)
        return;
    const store::Record row = rows.at(index);
    const QString id = row.text(col::pom_pasazer::id_kod_p);
    // The first two characters of the port code select the country. Its list is shown before the
    // port is set, so that the port can be found in it; a row without a code leaves the list
    // alone.
    if (!id.isEmpty())
        m_ports.showCountry(id.left(2));
    m_form.setValue(Port, id);
    m_form.setValue(port_id, id);
    m_form.setValue(ilosc, QString::number(row.integer(col::pom_pasazer::liczba)));
    m_form.setValue(kraj, id.left(2));
    m_form.setValue(kod_portu, row.text(col::pom_pasazer::kod_portu));
    m_form.setValue(liczba_4a, QString::number(row.integer(col::pom_pasazer::liczba_4a)));
    const int chosen = report::isBallastRow(row) ? 2 : 1;
    m_form.setValue(wprowadza, chosen);
    showOption(chosen);
    m_state.edy = true;
    // Stored counting from 1, because 0 means no edit; edited() subtracts it again. The row stays
    // unchanged until dopisz writes over it.
    m_state.rekpa = index + 1;
    m_form.focus(report::isTouristsRow(row) ? liczba_4a : Port);
}

} // namespace kalvestra::ui::editor
