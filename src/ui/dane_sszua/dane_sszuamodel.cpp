/*
 * Turns the conditions typed in the window into a store filter, lists the reports it finds and
 * runs a chosen command on the selected one. A selection, made by a search or by moving in the
 * list, is kept as a report number and shown on the action button. act() reads that report afresh
 * by its number and passes it to one handler, which may refuse it with a message. The editor
 * receives its mode and report through the session's context, so both are written there before its
 * hook is called. open() fills the flags, applies the first filter and starts the form.
 */
#include "ui/dane_sszua/dane_sszuamodel.h"

#include "core/sharedfiles.h"
#include "formats/csv/csvwriter.h"
#include "store/columns.h"
#include "store/inputrules.h"
#include "store/reportrepository.h"
#include "store/table.h"
#include "ui/dane_sszua/dane_sszuanames.h"
#include "ui/dane_sszua/formprint.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kalvestra::ui {
namespace {

namespace Exit = fieldflow::Exit;
using fieldflow::Field;
using Reason = store::ReportChanged::Reason;
using fieldflow::Input;
using fieldflow::Label;
using namespace names::dane_sszua;

// The action button's verb for each command.
const QStringList Verbs{QStringLiteral("Edytuj:"), QStringLiteral("Usuń:"), QStringLiteral("Koryguj:"),
                        QStringLiteral("Przeglądaj:"), QStringLiteral("Drukuj:")};

Input digits(int width)
{
    return Input{.width = width, .digits = true};
}

Input capitals(int width)
{
    return Input{.width = width, .capitals = true};
}

// "formularz", "formularze" or "formularzy", as Polish takes the noun after the number.
QString forms(qint64 n)
{
    const qint64 tens = n % 100;
    if (n == 1)
        return QStringLiteral("formularz");
    // A last digit of 2 to 4 takes "formularze" unless the last two digits are 12 to 14. So 22 and
    // 104 give "formularze", while 12 and 112 give "formularzy"; 0 and 21 also end there, as only
    // 1 itself is singular.
    if (n % 10 >= 2 && n % 10 <= 4 && (tens < 12 || tens > 14))
        return QStringLiteral("formularze");
    return QStringLiteral("formularzy");
}

} // namespace

dane_sszuaModel::dane_sszuaModel(Session &session, Hooks hooks, QObject *parent)
    : WindowModel(session, parent)
    , m_hooks(std::move(hooks))
    , m_list(session.db)
    , m_register(session.db)
{
    declare();
    // Connected once the fields are declared, because select() writes the caption of the action
    // button.
    connect(&m_list, &fieldflow::GridSource::currentChanged, this, &dane_sszuaModel::select);
}

// Fields are added in the tab order given in the class comment, so a new field belongs at its
// place in that order and not simply at the end.
void dane_sszuaModel::declare()
{
    const auto text = [this](const QString &name, Input input) {
        m_form.addField({.name = name, .value = QString(), .input = input});
    };
    text(nr_form, digits(7));
    text(nr_statku, digits(7));
    text(nr_wywolaw, capitals(9));
    m_form.addField({.name = bandera,
                     // Entering the list forgets the flag chosen before: a flag counts once chosen.
                     .entered = [this] {
                         m_form.setValue(bandera, QVariant());
                         return Exit::Result{Exit::Accept{}};
                     }});
    text(nazwa_stat, capitals(35));
    text(typ_statku, capitals(2));
    text(dz, digits(2));
    text(mc, digits(2));
    text(rok, digits(4));
    // Option groups hold the chosen option's number, the first ("wszystkie") 1.
    m_form.addField({.name = rejs, .value = 1});
    m_form.addField({.name = kierunek, .value = 1});
    m_form.addField({.name = status, .value = 1});
    m_form.addField({.name = Szukaj, .clicked = [this] { search(); }});
    m_form.addField({.name = lista,
                     .grid = &m_list,
                     // The list in use names the report under its cursor on the action button.
                     .entered = [this] {
                         select(m_list.current());
                         return Exit::Result{Exit::Accept{}};
                     }});
    // Another command changes just the verb on the button; the selected number stays in m_wybreg.
    m_form.addField({.name = polecenie, .value = int(Edycja), .changed = [this] { showCaption(); }});
    // NoneSelected brings its own leading blank, so the button starts as "Edytuj: wybierz nr", the
    // same text showCaption() builds when nothing is selected.
    m_form.addField({.name = wykonaj, .caption = Verbs.first() + NoneSelected, .clicked = [this] { act(); }});
    m_form.addField({.name = Zamknij, .cancels = true, .clicked = [this] { m_form.close(); }});
    m_form.addField({.name = Eksport, .clicked = [this] { exportFound(); }});

    const auto label = [this](const QString &name, const QString &caption, const QString &buddy = {}) {
        m_form.addLabel(Label{.name = name, .caption = caption, .buddy = buddy});
    };
    label(lbl_warunki, QStringLiteral("Warunki wyszukiwania dla polecenia :"));
    label(lbl_podpowiedz, QStringLiteral("(nie ma konieczności wprowadzania wszystkich warunków)"));
    label(lbl_nr_form, QStringLiteral("Numer formularza :"), nr_form);
    label(lbl_nr_statku, QStringLiteral("Numer kodowy statku"), nr_statku);
    label(lbl_nr_wywolaw, QStringLiteral("Sygnał wywoławczy :"), nr_wywolaw);
    label(lbl_bandera, QStringLiteral("Bandera"), bandera);
    label(lbl_nazwa_stat, QStringLiteral("Nazwa statku : "), nazwa_stat);
    label(lbl_typ_statku, QStringLiteral("Kod/Typ statku :"), typ_statku);
    // No buddy here: the date is split over three fields, and each of them has a label of its own
    // below.
    label(lbl_data, QStringLiteral("  Data"));
    label(lbl_dz, QStringLiteral("  dz"), dz);
    label(lbl_mc, QStringLiteral(" mc"), mc);
    label(lbl_rok, QStringLiteral("   rok"), rok);
    label(lbl_rejs, QStringLiteral("Rejs"), rejs);
    label(lbl_kierunek, QStringLiteral("Kierunek"), kierunek);
    label(lbl_status, QStringLiteral("Status"), status);
    label(lbl_polecenie, QStringLiteral("Polecenie :"), polecenie);
}

void dane_sszuaModel::open()
{
    QList<fieldflow::Choice> flags;
    for (const store::Record &flag :
         store::Table(m_session.db, u"bandery").select(store::Query().order({store::col::bandery::kraj}))) {
        const QString code = flag.text(store::col::bandery::kod_ban4);
        flags.append({code, {flag.text(store::col::bandery::kraj), code}});
    }
    m_form.setChoices(bandera, flags);
    m_session.context.pelwyb = QStringLiteral("E");
    // The first list is narrowed by port and agent alone; the condition fields are not read until
    // search() runs.
    store::RegisterFilter all;
    all.port = m_session.context.pelport;
    all.agentNip = m_session.context.pel_nipag;
    m_list.setFilter(all);
    clearSelection();
    m_form.start();
}

// Port and agent come from the session and not from a field, so no condition can widen a search
// beyond them. Typed texts are trimmed, which makes a field holding only blanks count as empty.
store::RegisterFilter dane_sszuaModel::filter() const
{
    const Context &context = m_session.context;
    store::RegisterFilter f;
    f.port = context.pelport;
    f.agentNip = context.pel_nipag;
    f.number = m_form.text(nr_form).trimmed();
    f.shipNumber = m_form.text(nr_statku).trimmed();
    f.callSign = m_form.text(nr_wywolaw).trimmed();
    f.flag = m_form.text(bandera).trimmed();
    f.shipName = m_form.text(nazwa_stat).trimmed();
    f.shipType = m_form.text(typ_statku).trimmed();
    // A date or a month without its year is one of the processed year.
    const QString year = m_form.text(rok).trimmed().isEmpty() ? context.pelrok : m_form.text(rok).trimmed();
    const int month = int(m_form.number(mc));
    // A day makes an exact date and leaves the filter's month and year alone; a month without a
    // day sets those two instead. With pelrok 2004 and pelmies 03, day 5 alone means 5 March 2004,
    // and month 7 alone means the whole of July 2004.
    if (!m_form.text(dz).trimmed().isEmpty()) {
        // No such day (31 February) finds no report.
        f.date = QDate(year.toInt(), month == 0 ? context.pelmies.toInt() : month, int(m_form.number(dz)));
    } else if (!m_form.text(mc).trimmed().isEmpty()) {
        f.month = month;
        f.year = year;
    }
    // Options count from 1 and the filter's enumerators are taken from 0: "niecykliczny", the
    // third kind of voyage, becomes value 2. The order of the captions in the window and of the
    // enumerators must therefore stay the same in all three groups.
    f.voyage = store::RegisterFilter::Voyage(m_form.value(rejs).toInt() - 1);
    f.direction = store::RegisterFilter::Direction(m_form.value(kierunek).toInt() - 1);
    f.status = store::RegisterFilter::Status(m_form.value(status).toInt() - 1);
    return f;
}

void dane_sszuaModel::search()
{
    m_list.setFilter(filter());
    if (m_list.rowCount() > 0) {
        // The first report found becomes the selected one, so a command can follow the search at
        // once.
        select(0);
    } else {
        // The caption up to its last colon, then a blank and the prompt to select.
        const QString caption = m_form.caption(wykonaj);
        m_wybreg = NoneSelected;
        m_selectedRow = -1;
        // Cutting after the colon keeps the verb and drops the old number: "Usuń:1234567" becomes
        // "Usuń:" and then the prompt. Since NoneSelected starts with a blank too, two blanks
        // stand here where showCaption() leaves one.
        m_form.setCaption(wykonaj, caption.left(caption.lastIndexOf(u':') + 1) + u' ' + NoneSelected);
    }
    m_form.focus(lista);
}

void dane_sszuaModel::exportFound()
{
    // Without a chooser set by the window there is nowhere to write, and the export quietly does
    // nothing.
    if (!m_chooseExportFile)
        return;
    const QString proposed = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                 .filePath(QStringLiteral("rejestr_%1_%2.csv")
                                               .arg(m_session.context.pelport.trimmed(),
                                                    m_session.clock.today().toString(QStringLiteral("yyyyMMdd"))));
    const QString path = m_chooseExportFile(proposed);
    if (path.isEmpty())
        return;
    // The native separators are for the messages only; the file itself is checked and written
    // under the path as chosen.
    const QString shown = QDir::toNativeSeparators(path);
    // The window's file dialog is told not to ask about overwriting, so this is the one question
    // before an existing file is replaced. Any answer but Ok leaves that file as it was.
    if (QFileInfo::exists(path)
        && ask(QStringLiteral("Plik ") + shown + QStringLiteral(" już istnieje.\rCzy chcesz go zastąpić?"),
               Buttons::OkCancel, Icon::Exclamation)
            != Answer::Ok)
        return;
    const QList<QVariantList> table = m_list.table();
    sharedfiles::writeFile(path, csv::write(table));
    // One row of the table is not counted as a report: a table of 4 rows is announced as "Zapisano
    // 3 formularze".
    const qint64 written = table.size() - 1;
    // The noun and the path go in together in one arg() call, so that a percent sign followed by a
    // digit in the path is not taken for a place marker.
    ask(QStringLiteral("Zapisano %1 %2 do pliku %3").arg(written).arg(forms(written), shown));
}

// Reached from a search, from the list's cursor and from entering the list. A row with no report
// behind it changes nothing, so the earlier selection stands.
void dane_sszuaModel::select(int row)
{
    const store::RegisterRow *report = m_list.report(row);
    if (!report)
        return;
    // The row serves only to tell act() that something is selected; the report itself is found by
    // its number, whatever its place in the list.
    m_selectedRow = row;
    m_wybreg = report->nr_form;
    showCaption();
}

void dane_sszuaModel::clearSelection()
{
    m_selectedRow = -1;
    m_wybreg = NoneSelected;
    showCaption();
}

void dane_sszuaModel::showCaption()
{
    // The command's number less 1 picks the verb, so Verbs must keep the order of Command. Option
    // 3 with report 1234567 gives "Koryguj:1234567"; a value outside the list falls back to the
    // first verb.
    m_form.setCaption(wykonaj, Verbs.value(m_form.value(polecenie).toInt() - 1, Verbs.first()) + m_wybreg);
}

void dane_sszuaModel::afterChange()
{
    // The selection is cleared after the reload, so that a row made current while the list is read
    // does not remain selected.
    m_list.reload();
    clearSelection();
    m_form.focus(lista);
}

void dane_sszuaModel::refuse(ReportCommand command, store::ReportChanged::Reason reason, const store::RegisterRow &row,
                             const QString &detail)
{
    m_session.prompter.ask(reportRefusal(command, reason, row.nr_form, detail));
}

Answer dane_sszuaModel::ask(const QString &text, Buttons buttons, Icon icon)
{
    return m_session.prompter.ask(dorventa(text, buttons, icon));
}

void dane_sszuaModel::act()
{
    if (m_selectedRow < 0)
        return;
    // The report as it stands now: another workstation may have sent or deleted it meanwhile.
    // The deleted reports listed for viewing stay found.
    const bool deletedListed = m_list.filter().status == store::RegisterFilter::Status::Deleted;
    const std::optional<store::RegisterRow> row = m_register.row(m_session.context.pelport, m_wybreg, deletedListed);
    // A report no longer found drops the command without a message; the list read again shows how
    // things stand.
    if (!row) {
        afterChange();
        return;
    }
    switch (m_form.value(polecenie).toInt()) {
    case Edycja:
        edit(*row);
        break;
    case Usuwanie:
        remove(*row);
        break;
    case Korekta:
        correct(*row);
        break;
    case Przegladanie:
        view(*row);
        break;
    case Drukowanie:
        print(*row);
        break;
    default:
        break;
    }
}

void dane_sszuaModel::openEditor(const QString &mode, const store::RegisterRow &row)
{
    Context &context = m_session.context;
    context.pelwyb = mode;
    context.pel_nrform = row.nr_form;
    // Editing and correcting reset the control verdict, while viewing, mode "P", leaves it as it
    // was.
    if (mode != QLatin1String("P"))
        context.pel_kontr = ControlVerdict::NotValid;
    // The editor is modal, so the list is read again only after it closes and shows what was saved
    // there.
    m_hooks.openEditor();
    afterChange();
}

// "*" marks a deleted report and "X" a sent one. Deletion is tested first, so a report that is
// both is refused as deleted.
void dane_sszuaModel::edit(const store::RegisterRow &row)
{
    if (row.usuniety == QLatin1String("*")) {
        refuse(ReportCommand::Edit, Reason::Deleted, row);
    } else if (row.wyslany == QLatin1String("X")) {
        refuse(ReportCommand::Edit, Reason::Sent, row);
    } else {
        openEditor(QStringLiteral("E"), row);
    }
}

void dane_sszuaModel::remove(const store::RegisterRow &row)
{
    const QString number = row.nr_form.trimmed();
    if (row.usuniety == QLatin1String("*")) {
        refuse(ReportCommand::Delete, Reason::Deleted, row);
        return;
    }
    if (row.wyslany == QLatin1String("X")) {
        refuse(ReportCommand::Delete, Reason::Sent, row);
        return;
    }
    if (ask(QStringLiteral("Czy chcesz usunąć formularz: ") + number, Buttons::OkCancel, Icon::Exclamation)
        != Answer::Ok)
        return;
    // A filled nr_forkor means this report corrects another one, which takes a second confirmation
    // naming both numbers.
    if (!row.nr_forkor.isEmpty()
        && ask(QStringLiteral("Formularz ") + row.nr_form + QStringLiteral(" jest korektą dla formularza ")
                   + row.nr_forkor + QStringLiteral("\rczy chcesz go jednak skasować?"),
               Buttons::OkCancel, Icon::Exclamation)
            != Answer::Ok)
        return;
    // The report, its rows and a corrected report's chance of a new correction: all or nothing.
    // Another workstation may have sent or deleted it since the list was read: then nothing
    // changed, and the verdict stands.
    try {
        store::ReportRepository(m_session.db).markDeleted(m_session.context.pelport, row.nr_form);
    } catch (const store::ReportChanged &refused) {
        // The reason comes from the exception and not from the row, which was read before the
        // questions and may be out of date by now.
        m_session.prompter.ask(reportRefusal(ReportCommand::Delete, refused.reason(), row.nr_form));
        afterChange();
        return;
    }
    m_session.context.pel_kontr = ControlVerdict::NotValid;
    afterChange();
}

// Only a report that is sent, not deleted and not yet corrected, with il_kor at 0, opens in mode
// "K". An unsent one is pointed to plain editing, and for one already corrected the refusal is
// given the number of its correction.
void dane_sszuaModel::correct(const store::RegisterRow &row)
{
    if (row.usuniety == QLatin1String("*")) {
        refuse(ReportCommand::Correct, Reason::Deleted, row);
    } else if (row.wyslany != QLatin1String("X")) {
        ask(QStringLiteral("Formularz nie został jeszcze wysłany.\rW celu wprowadzenia zmian wystarczy wybrać opcję "
                           "EDYCJA !!!"));
    } else if (row.il_kor != 0) {
        refuse(ReportCommand::Correct, Reason::Corrected, row,
               m_register.correctionOf(m_session.context.pelport, row.nr_form));
        m_form.focus(lista);
    } else {
        openEditor(QStringLiteral("K"), row);
    }
}

// No state is refused here, which is why act() lets deleted reports be found when they are the
// ones listed.
void dane_sszuaModel::view(const store::RegisterRow &row)
{
    openEditor(QStringLiteral("P"), row);
}

void dane_sszuaModel::print(const store::RegisterRow &row)
{
    // A deleted report's rows are deleted with it: a printed form would misstate the call.
    if (row.usuniety == QLatin1String("*")) {
        ask(QStringLiteral("Formularz został usunięty !!! Można go tylko przeglądać"));
        return;
    }
    // Unlike the editor's commands, printing does not read the list again, so the report stays
    // selected for the next command.
    m_session.context.pel_nrform = row.nr_form;
    m_hooks.print(formPrint(m_session.db, m_session.context.pelport, row.nr_form));
}

} // namespace kalvestra::ui
