/*
 * Checks the unsent reports, balances the month's ship calls and leaves the outcome in the
 * session's `pel_kontr`. kontrola() runs pack(), check() and balance() in this order, and each
 * step runs only if the one before it succeeded. check() fills m_mojciag and sets a first verdict,
 * which balance() reads and may turn into Errors. balance() writes the ships that fail to a file
 * and keeps the month's whole list in m_listWej; wydruk() later joins the two into one report job.
 */
#include "ui/kontrol_weja/kontrol_wejamodel.h"

#include "core/control/controlrules.h"
#include "core/sharedfiles.h"
#include "store/columns.h"
#include "store/controlrepository.h"
#include "store/dbfexport.h"
#include "store/dbfimport.h"
#include "store/inputrules.h"
#include "store/schema.h"
#include "ui/kontrol_weja/kontrol_wejanames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace kalvestra::ui {

using fieldflow::Exit::Result;
namespace Exit = fieldflow::Exit;
using namespace names::kontrol_weja;
namespace col = store::col;

namespace {

// The control's work tables.
KALVESTRA_NAME(kont_wej);
KALVESTRA_NAME(list_wej);

// The order matters: shipRecord() pairs its values with these columns by position.
const QStringList &shipColumns()
{
    static const QStringList columns{col::kont_wej::nr_statku,    col::kont_wej::nr_wywolaw, col::kont_wej::nazwa,
                                     col::kont_wej::bandera,      col::kont_wej::typ_statku, col::kont_wej::nosnosc,
                                     col::kont_wej::kraj_przewoz, col::kont_wej::suma1,      col::kont_wej::suma2};
    return columns;
}

store::Record shipRecord(const control::ShipCalls &ship)
{
    store::Record row(store::schema::workTable(kont_wej));
    // Must list the members in the order of shipColumns() and be no longer than it, since the loop
    // below indexes the columns by the position of the value.
    const QVariantList values{ship.nr_statku, ship.nr_wywolaw,   ship.nazwa, ship.bandera, ship.typ_statku,
                              ship.nosnosc,   ship.kraj_przewoz, ship.suma1, ship.suma2};
    for (int i = 0; i < values.size(); ++i)
        row.set(shipColumns().at(i), values.at(i));
    return row;
}

reports::RowSet shipRows(const QList<store::Record> &records)
{
    reports::RowSet set{shipColumns(), {}};
    for (const store::Record &record : records) {
        QVariantList row;
        for (const QString &column : shipColumns())
            row << record.value(column);
        set.rows.append(row);
    }
    return set;
}

} // namespace

kontrol_wejaModel::kontrol_wejaModel(Session &session, Print print, QObject *parent)
    : WindowModel(session, parent)
    , m_print(std::move(print))
{
    m_form.addField({.name = miesiac,
                     .value = QString(),
                     .input = store::inputRules(col::statki::mc, {.digits = true, .selectAll = true}),
                     .check = [this] { return checkMonth(); }});
    m_form.addField({.name = Kontrola, .clicked = [this] { kontrola(); }});
    // Disabled until balance() finds ships that do not balance; a file kept from an earlier run
    // does not enable it.
    m_form.addField({.name = Wydruk, .enabled = false, .clicked = [this] { wydruk(); }});
    m_form.addField({.name = Wyjscie, .cancels = true, .clicked = [this] { wyjscie(); }});
    m_form.addLabel({.name = lbl_miesiac, .caption = QStringLiteral("Numer miesiąca:"), .buddy = miesiac});
    m_form.addLabel({.name = lbl_rok, .caption = session.context.pelrok});
}

QString kontrol_wejaModel::kontWejPath() const
{
    return QDir(m_session.context.kat_glow).filePath(FileName);
}

void kontrol_wejaModel::open()
{
    // Work files an earlier program left in the program folder; this one balances in memory.
    const QDir program(m_session.context.kat_glow);
    // A file that is not there just makes remove() return false, which is ignored.
    for (const char *leftover : {"liczydlo.dbf", "liczy.idx", "liczydlo2.dbf", "liczy2.idx", "pomo.dbf"})
        QFile::remove(program.filePath(QLatin1String(leftover)));
    // Opening the window is enough to cancel an earlier verdict: leaving without running the
    // control keeps NotValid.
    m_session.context.pel_kontr = ControlVerdict::NotValid;
    m_form.setValue(miesiac, m_session.context.pelmies);
    m_form.start();
}

void kontrol_wejaModel::activated()
{
    if (!m_form.isClosed() && m_form.isEnabled(miesiac))
        m_form.focus(miesiac);
}

// Runs as the check of the month box. An empty box is filled with the processed month and
// accepted; a month over 12, such as 13, keeps the user in the box without a message.
Result kontrol_wejaModel::checkMonth()
{
    const QString typed = m_form.text(miesiac).trimmed();
    if (typed.isEmpty()) {
        m_form.setValue(miesiac, m_session.context.pelmies);
        return Exit::Accept{};
    }
    const int month = typed.toInt();
    if (month > 12)
        return Exit::Stay{};
    // Pads to two digits, so 3 becomes "03". This is the form in which balance() later takes the
    // month from the box, and it also stays in the box when the month is refused below.
    m_form.setValue(miesiac, QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
    const QDate today = m_session.clock.today();
    // Only the current year has this limit. If today is in May of the processed year, 05 is
    // accepted and 06 refused; for an earlier year 06 passes.
    if (m_session.context.pelrok.toInt() == today.year() && month > today.month()) {
        tell(QStringLiteral("Proszę poprawić - miesiąc nie może być większy od bieżącego !"));
        return Exit::Stay{};
    }
    return Exit::Accept{};
}

void kontrol_wejaModel::kontrola()
{
    const BusyScope busy(m_session.prompter);
    store::ControlRepository repository(m_session.db);
    // Has to be read before pack(), which removes rows and so lowers the count.
    const qint64 rowsBeforePacking = repository.reportRows();
    // Without the exclusive lock nothing is checked: the window closes and the verdict stays as it
    // was.
    if (!pack()) {
        m_form.setEnabled(Kontrola, false);
        m_form.setEnabled(Wydruk, false);
        m_form.close();
        return;
    }
    // When check() returns nothing, the balance is skipped and the window stays open, so the
    // control can be run again at once.
    if (const std::optional<control::ControlDictionaries> dictionaries = check(rowsBeforePacking))
        balance(*dictionaries);
}

// The deletion-marked rows go for good; every other workstation must be out of the report
// tables meanwhile. The four tables are packed in one transaction once all of them are held.
bool kontrol_wejaModel::pack()
{
    try {
        // Held only to the end of this block. check() therefore runs while other workstations may
        // write again, which is why it has to ask for reports changed in the meantime.
        const store::GroupLock exclusive = m_session.locks.acquire(
            store::TableGroup::Raporty, store::LockMode::Exclusive, LockRetry, store::LockRefusal::Packing);
        store::ControlRepository(m_session.db).pack();
    } catch (const LockRefused &refused) {
        tell(refused.message(), Icon::Stop);
        return false;
    }
    return true;
}

std::optional<control::ControlDictionaries> kontrol_wejaModel::check(qint64 rowsBeforePacking)
{
    const Context &context = m_session.context;
    store::ControlRepository repository(m_session.db);
    m_mojciag.clear();
    // The indicator's step is taken from the rows the table held before packing, as the agent
    // saw them; it never reaches 100 before the check is over.
    const double step = rowsBeforePacking > 0 ? 90.0 / double(rowsBeforePacking) : 0;
    // Starts one step ahead. With 30 rows the step is 3, so 3 is shown first and 33 after the
    // tenth report. With a single row the step is 90, and the 180 reached after its report is
    // shown as 99.
    double progress = step;
    const auto show = [this](double value) { Q_EMIT progressChanged(int(std::min(99.0, std::ceil(value)))); };
    show(progress);

    // Reading the dictionaries and reports and writing the marks share this transaction. It is
    // committed before a message is shown, so it is not left open while the user reads.
    store::Transaction transaction(m_session.db);
    const control::ControlDictionaries dictionaries = repository.dictionaries();
    QList<control::ControlReport> reports = repository.unsentReports(context.pelport, context.pel_nipag);
    QList<store::ControlMark> marks;
    QList<qint64> weightsReset;
    for (control::ControlReport &report : reports) {
        const control::ReportCheck outcome = control::checkReport(report, dictionaries, context.pelrok);
        // A report without findings gets no entry in marks; writeMarks() is also given the full
        // list of checked reports.
        if (!outcome.findings.isEmpty())
            marks.append({report.recno, outcome.uznany_k(), outcome.bledny()});
        weightsReset += outcome.weightsReset;
        if (outcome.hasHardError())
            m_mojciag += report.nr_form + u'\r';
        progress += step;
        show(progress);
    }
    const QStringList changed = repository.writeMarks(context.pelport, context.pel_nipag, reports, marks, weightsReset);
    transaction.commit();
    Q_EMIT progressChanged(-1);

    if (!changed.isEmpty()) {
        // Another workstation saved or changed reports while they were checked: the verdict
        // cannot vouch for them, and the control is to be run again.
        m_session.context.pel_kontr = ControlVerdict::NotValid;
        tell(QStringLiteral("W czasie kontroli formularze o podanych poniżej numerach zostały zapisane lub zmienione "
                            "na innym stanowisku: ")
             + u'\r' + changed.join(u'\r') + u'\r' + QStringLiteral("Kontrolę należy powtórzyć."));
        return std::nullopt;
    }

    // Errors of this kind do not stop the control. The dictionaries are returned in both cases, so
    // the balance still runs, and its closing message can repeat the numbers from m_mojciag.
    if (!m_mojciag.isEmpty()) {
        tell(QStringLiteral("W formularzach o podanych poniżej numerach wystąpiły błędy nie do uznania: ") + u'\r'
             + m_mojciag + u'\r' + QStringLiteral("Błędy należy poprawić przed wysyłką !"));
        m_session.context.pel_kontr = ControlVerdict::Errors;
    } else {
        m_session.context.pel_kontr = ControlVerdict::Clean;
    }
    return dictionaries;
}

void kontrol_wejaModel::balance(const control::ControlDictionaries &dictionaries)
{
    const Context &context = m_session.context;
    // Kept apart from the box, so that a later printout carries the month that was balanced even
    // if the user has typed another one since.
    m_month = m_form.text(miesiac);
    const control::EntryExitBalance result = control::entryExitBalance(
        store::ControlRepository(m_session.db).monthCalls(context.pelport, context.pel_nipag, m_month),
        dictionaries.bandery, dictionaries.kraje);
    m_listWej = result.list_wej;
    const QString period
        = QStringLiteral("W danych za miesiąc ") + m_month + u'/' + context.pelrok + QStringLiteral("  ") + u'\r';

    // A ship that does not balance turns even a Clean verdict from check() into Errors. The window
    // stays open here, with the printout enabled and focused.
    if (!result.kont_wej.isEmpty()) {
        m_session.context.pel_kontr = ControlVerdict::Errors;
        QList<store::Record> rows;
        for (const control::ShipCalls &ship : result.kont_wej)
            rows.append(shipRecord(ship));
        store::exportRecords(store::schema::workTable(kont_wej), rows, kontWejPath());
        tell(period + QStringLiteral("wystąpiły błędy wejścia/ wyjścia ") + u'\r'
             + QStringLiteral("Wykonaj opcję WYDRUK PO KONTROLI"));
        m_form.setEnabled(Wydruk, true);
        m_form.focus(Wydruk);
        return;
    }

    // The month balances, so a file from an earlier control must go; wydruk() takes the existence
    // of the file as the sign that there is something to print.
    sharedfiles::removeFile(kontWejPath());
    // The verdict here is the one check() set. Clean with no reports in the month gives the "no
    // data" message and stays Clean; the last branch can only mean Errors, because after NotValid
    // the balance is not reached.
    if (context.pel_kontr == ControlVerdict::Clean && result.reports > 0) {
        tell(period + QStringLiteral("nie wykryto błędów wejścia/ wyjścia "));
    } else if (context.pel_kontr == ControlVerdict::Clean) {
        tell(QStringLiteral("Brak danych za miesiąc ") + m_month + u'/' + context.pelrok);
    } else {
        tell(period + QStringLiteral("nie wykryto błędów wejścia/ wyjścia. ") + u'\r'
             + QStringLiteral("Wystąpiły jednak błędy nie do uznania w formul. nr:") + u'\r' + m_mojciag
             + QStringLiteral("Należy je koniecznie poprawić ! "));
    }
    m_form.setEnabled(Wydruk, false);
    m_listWej.clear();
    m_form.close(true);
}

void kontrol_wejaModel::wydruk()
{
    if (!QFileInfo(kontWejPath()).isFile()) {
        tell(QStringLiteral("Brak danych do utworzenia wydruku - wykonaj kontrolę "));
        return;
    }
    QList<store::Record> listed;
    for (const control::ShipCalls &ship : std::as_const(m_listWej))
        listed.append(shipRecord(ship));
    ReportJob job{{LayoutName}, {}};
    // The ships in error are read back from the file, while the full list comes from memory, so
    // the printout needs both from the same balance.
    job.data.setRows(kont_wej, shipRows(store::readTableFile(store::schema::workTable(kont_wej), kontWejPath())));
    job.data.setRows(list_wej, shipRows(listed));
    job.data.setValue(QStringLiteral("mc"), m_month);
    job.data.setValue(QStringLiteral("rok"), m_session.context.pelrok);
    m_print(std::move(job));
}

void kontrol_wejaModel::wyjscie()
{
    // The list goes with the window, but the verdict and the file of ships in error are left as
    // the last control set them.
    m_listWej.clear();
    m_session.context.returnToProgramFolder();
    m_form.close(true);
}

void kontrol_wejaModel::tell(const QString &text, Icon icon)
{
    m_session.prompter.ask(dorventa(text, Buttons::Ok, icon));
}

} // namespace kalvestra::ui
