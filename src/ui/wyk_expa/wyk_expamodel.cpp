/*
 * Runs the dispatch window: it proposes a date and a package name, checks what the user entered,
 * builds the package and then offers to mail it. open() must come first, as it reads the agent's
 * symbols that go into the name. Proposals pass through setDate(), which keeps the date in
 * m_dat_wyp, and then proposeName(), which reads it from there. wykonaj() takes date and name from
 * the fields instead, so typed values count, and has writePackage() do the work in the dispatch
 * journal. What it leaves in m_sent and m_czy_sa_dane is what wyslij() words the mail from.
 */
#include "ui/wyk_expa/wyk_expamodel.h"

#include "core/report/page1.h"
#include "formats/cab/cabinet.h"
#include "formats/package/package.h"
#include "store/columns.h"
#include "store/dispatchjournal.h"
#include "store/dispatchrepository.h"
#include "store/inputrules.h"
#include "ui/wyk_expa/wyk_expanames.h"

#include <QDir>
#include <QFileInfo>
#include <array>

namespace kalvestra::ui {

using fieldflow::Exit::Result;
namespace Exit = fieldflow::Exit;
using namespace names::wyk_expa;
namespace col = store::col;

namespace {

// Used both to write the date field and to read it back; the field's input mask in the widget has
// to match it.
const QString DateFormat = QStringLiteral("dd.MM.yyyy");
const QString Quirande = QStringLiteral("Quirande");

// The months as the mail names them.
const std::array<QString, 12> MonthNames{
    QStringLiteral("Styczeń"),  QStringLiteral("Luty"),        QStringLiteral("Marzec"),   QStringLiteral("kwiecień"),
    QStringLiteral("Maj"),      QStringLiteral("Czerwiec"),    QStringLiteral("Lipiec"),   QStringLiteral("Sierpień"),
    QStringLiteral("Wrzesień"), QStringLiteral("Październik"), QStringLiteral("Listopad"), QStringLiteral("Grudzień")};

// The last day of the date's month. February has 29 days in every year divisible by 4 but the
// Gregorian exceptions (2100), which keep the 28th: the calendar's own month end.
QDate monthEnd(const QDate &date)
{
    return QDate(date.year(), date.month(), report::daysInMonth(date.month(), date.year()));
}

// Compares with '0' to '9' so that digits of other scripts are refused; "0000" fails too, as there
// is no year 0.
bool fourDigits(const QString &text)
{
    if (text.size() != 4)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return text.toInt() > 0;
}

// The month as 1 to 12, or 0 for anything else, so that callers can test it as a condition: " 7"
// gives 7, "13" and "" give 0.
int monthOf(const QString &text)
{
    const int month = text.trimmed().toInt();
    return month >= 1 && month <= 12 ? month : 0;
}

// Fields and messages show paths in this form, while the code here looks for '/' and so converts
// back first.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The name without the extension of its last part.
QString withoutExtension(const QString &path)
{
    // The dot must come after the first character of the last part: "a.b/c" and "a/.pak" stay
    // whole, "a/c.pak" becomes "a/c".
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > slash + 1 ? path.left(dot) : path;
}

// Dots in the folders do not count, but one in first place does, unlike in withoutExtension().
bool fileNameHasDot(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1).contains(u'.');
}

} // namespace

wyk_expaModel::wyk_expaModel(Session &session, DispatchDialogs &dialogs, Mailer &mailer, QObject *parent)
    : WindowModel(session, parent)
    , m_dialogs(dialogs)
    , m_mailer(mailer)
{
    // A change of option swaps the visible fields and proposes date and name afresh.
    m_form.addField({.name = wybor, .value = int(ByMonth), .changed = [this] { proposeDate(); }});
    m_form.addField({.name = rok,
                     .value = QString(),
                     .input = store::inputRules(u"statki", col::statki::rok, {.digits = true, .selectAll = true}),
                     .check = [this] { return checkYear(); },
                     .changed = [this] { yearChanged(); }});
    m_form.addField({.name = miesiac,
                     .value = QString(),
                     .input = store::inputRules(u"statki", col::statki::mc, {.digits = true, .selectAll = true}),
                     .check = [this] { return checkMonth(); },
                     .changed = [this] { monthChanged(); }});
    // A date typed by hand is taken as it is: no new name, no move to the month's end.
    m_form.addField({.name = data_wys, .value = QString(), .visible = false, .input = {.width = 10}});
    // The full name is needed here and for "zapisz": inside the class the plain word means the
    // method.
    m_form.addField({.name = names::wyk_expa::kalendarz, .visible = false, .clicked = [this] { kalendarz(); }});
    m_form.addField({.name = nazwa, .value = QString()});
    m_form.addField({.name = names::wyk_expa::zapisz, .clicked = [this] { zapisz(); }});
    m_form.addField({.name = Wykonaj, .clicked = [this] { wykonaj(); }});
    // Hidden until wykonaj() has built a package, since wyslij() depends on what that leaves
    // behind.
    m_form.addField({.name = Email, .visible = false, .clicked = [this] { wyslij(); }});
    m_form.addField({.name = Wyjscie, .cancels = true, .clicked = [this] { wyjscie(); }});

    const Context &context = session.context;
    m_form.addLabel({.name = lbl_tytul, .caption = caption()});
    m_form.addLabel({.name = lbl_port, .caption = QStringLiteral("Przetwarzany port: ")});
    m_form.addLabel({.name = lbl_kod_portu, .caption = context.pelport});
    m_form.addLabel({.name = lbl_nazwa_portu, .caption = context.pelport_naz});
    // The widget creates the option buttons without texts; "wybor1" and "wybor2" supply them.
    m_form.addLabel({.name = wybor + u'1', .caption = QStringLiteral("Z Danego Roku i Miesiąca"), .buddy = wybor});
    m_form.addLabel({.name = wybor + u'2', .caption = QStringLiteral("Na Określony Dzień"), .buddy = wybor});
    m_form.addLabel({.name = lbl_rok, .caption = QStringLiteral("Rok"), .buddy = rok});
    m_form.addLabel({.name = lbl_miesiac, .caption = QStringLiteral("Miesiąc"), .buddy = miesiac});
    m_form.addLabel(
        {.name = lbl_data_wys, .caption = QStringLiteral("Data wysyłki do dnia (dd.mm.rrrr)"), .buddy = data_wys});
    m_form.addLabel({.name = lbl_nazwa, .caption = QStringLiteral("Nazwa archiwum do wysłania"), .buddy = nazwa});
}

void wyk_expaModel::open()
{
    const Context &context = m_session.context;
    m_form.setValue(rok, context.pelrok);
    m_form.setValue(miesiac, context.pelmies);
    // With no agent found the symbols stay as they were, and the window opens all the same.
    if (const std::optional<store::DispatchAgent> agent
        = store::DispatchRepository(m_session.db).agent(context.pel_nipag)) {
        m_symb_agent = agent->symb_agent;
        m_symb_spraw = agent->symb_spraw;
    }
    m_czy_sa_dane = false;
    m_form.setValue(wybor, int(ByMonth));
    // Comes after the year, the month and the symbols are set, because the proposal is made from
    // them.
    proposeDate();
    m_form.start();
}

void wyk_expaModel::optionClickedAgain()
{
    proposeDate();
}

void wyk_expaModel::proposeDate()
{
    m_session.context.returnToProgramFolder();
    const Context &context = m_session.context;
    // Any value other than ByDate counts as by month.
    const bool byMonth = m_form.value(wybor).toInt() != ByDate;
    m_form.setVisible(data_wys, !byMonth);
    m_form.setVisible(names::wyk_expa::kalendarz, !byMonth);
    m_form.setVisible(rok, byMonth);
    m_form.setVisible(miesiac, byMonth);

    QDate day;
    if (byMonth) {
        // Day 28 exists in every month, so the date is valid whenever year and month are;
        // monthEnd() then moves it, 28.02.2024 to 29.02.2024. A bad month gives 0 and thus an
        // invalid date.
        day = QDate(m_form.text(rok).toInt(), monthOf(m_form.text(miesiac)), 28);
    } else {
        // A valid date already in the field wins, then the port's last month with reports, then
        // the working month.
        day = date();
        if (!day.isValid()) {
            const std::optional<QDate> last = store::DispatchRepository(m_session.db).lastReportMonth(context.pelport);
            day = last ? QDate(last->year(), last->month(), 28)
                       : QDate(context.pelrok.toInt(), context.pelmies.toInt(), 28);
        }
    }
    // Falls back on the last date set here; without one, the field and the name are left alone.
    if (!day.isValid())
        day = m_dat_wyp;
    if (!day.isValid())
        return;
    // This holds for a single day too: 10.03.2024 left in the field becomes 31.03.2024 when the
    // option is chosen.
    setDate(monthEnd(day));
    proposeName(true);
}

// Keeps the remembered date and the field in step. A date typed by hand reaches only the field, so
// the two may differ afterwards.
void wyk_expaModel::setDate(const QDate &day)
{
    m_dat_wyp = day;
    m_form.setValue(data_wys, day.toString(DateFormat));
}

// Invalid for an empty or half-filled field and for days that do not exist, such as 31.02.2024;
// callers have to test it.
QDate wyk_expaModel::date() const
{
    return QDate::fromString(m_form.text(data_wys).trimmed(), DateFormat);
}

// The typed date where it is valid, otherwise the last one set, so that a half-typed date does not
// lose the year or month.
QDate wyk_expaModel::workingDate() const
{
    const QDate typed = date();
    return typed.isValid() ? typed : m_dat_wyp;
}

// Uses m_dat_wyp, so setDate() has to come first. For agent AB, port GD and 31.03.2024 at 14:05:09
// the name is "ab_gd_20240331_14-05-09.pak" with the time and "ab20240331.pak" without. Lower case
// is applied to the file's name, not to the send folder.
void wyk_expaModel::proposeName(bool withTime)
{
    const QString day = m_dat_wyp.toString(QStringLiteral("yyyyMMdd"));
    const QString file = withTime ? m_symb_agent + u'_' + m_session.context.pelport + u'_' + day + u'_'
            + m_session.clock.now().time().toString(QStringLiteral("HH-mm-ss")) + QStringLiteral(".pak")
                                  : m_symb_agent + day + QStringLiteral(".pak");
    m_form.setValue(nazwa, native(QDir(m_session.installation.sendFolder()).filePath(file.toLower())));
}

void wyk_expaModel::monthChanged()
{
    if (const int month = monthOf(m_form.text(miesiac))) {
        // Built from day 1, as the old day may not exist in the new month: 31.03.2024 with month 2
        // goes through 01.02.2024 to 29.02.2024. The year comes from the working date, not from
        // the year field.
        setDate(monthEnd(QDate(workingDate().year(), month, 1)));
        proposeName(false);
    }
}

void wyk_expaModel::yearChanged()
{
    const QString year = m_form.text(rok);
    if (!fourDigits(year))
        return;
    // Keeps the month and finds its end anew: 29.02.2024 with the year 2023 gives 28.02.2023.
    const QDate day = monthEnd(QDate(year.toInt(), workingDate().month(), 1));
    m_session.prompter.ask(plainMessage(day.toString(DateFormat)));
    setDate(day);
    proposeName(false);
}

// Stay keeps the user in the field until the month is valid; checkYear() works the same way.
Result wyk_expaModel::checkMonth()
{
    if (monthOf(m_form.text(miesiac)))
        return Exit::Accept{};
    m_session.prompter.notify(QStringLiteral("Niewłaściwy Miesiąc"), 0);
    return Exit::Stay{};
}

Result wyk_expaModel::checkYear()
{
    if (fourDigits(m_form.text(rok)))
        return Exit::Accept{};
    m_session.prompter.notify(QStringLiteral("Niewłaściwy Rok"), 0);
    return Exit::Stay{};
}

void wyk_expaModel::kalendarz()
{
    if (const std::optional<QDate> picked = m_dialogs.pickDate(workingDate())) {
        // The day picked is kept as it is, not moved to the month's end as in proposeDate().
        setDate(*picked);
        proposeName(true);
    }
}

void wyk_expaModel::zapisz()
{
    // The dialog starts from the name without its extension; a name chosen without a dot gets
    // ".pak" again below.
    const QString chosen
        = m_dialogs.chooseFile(native(withoutExtension(QDir::fromNativeSeparators(m_form.text(nazwa).trimmed()))));
    if (!chosen.isEmpty()) {
        QString path = QDir::fromNativeSeparators(chosen);
        if (!fileNameHasDot(path))
            path += QStringLiteral(".pak");
        m_form.setValue(nazwa, native(path));
    }
    // The name box takes the focus after a cancelled dialog as well.
    m_form.focus(nazwa);
}

// Each check tells the user what is wrong and returns with nothing built, and those about a field
// put the focus there. The work starts after the last question, and the window changes for good
// only once writePackage() has returned.
void wyk_expaModel::wykonaj()
{
    m_session.context.returnToProgramFolder();
    const Context &context = m_session.context;
    if (!store::DispatchRepository(m_session.db).hasReports(context.pel_nipag)) {
        m_session.prompter.ask(plainMessage(QStringLiteral("Nie masz danych do wysyłki")));
        return;
    }
    const QDate day = date();
    if (!day.isValid()) {
        tell(QStringLiteral("Data wysyłki musi być podana"));
        m_form.focus(data_wys);
        return;
    }
    const QString name = m_form.text(nazwa).trimmed();
    if (name.isEmpty()) {
        tell(QStringLiteral("Nazwa Archiwum musi być podana"));
        m_form.focus(nazwa);
        return;
    }
    QString path = QDir::fromNativeSeparators(name);
    // A bare file name has no slash and "/a.pak" has it at 0; both give an empty folder and are
    // refused.
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = slash > 0 ? path.left(slash) : QString();
    // A dot anywhere in the folder is refused, which also rules out relative paths such as
    // "../x/a.pak".
    if (folder.isEmpty() || folder.contains(u'.')) {
        tell(QStringLiteral("Niewłaściwa ścieżka Nazwy Archiwum"));
        m_form.focus(nazwa);
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        if (!confirmed(QStringLiteral("Podany katalog \"") + native(folder) + QStringLiteral("\" nie istnieje.") + u'\r'
                       + QStringLiteral("Czy utworzyć ?"))) {
            m_form.focus(nazwa);
            return;
        }
        if (!QDir().mkpath(folder))
            throw Error(QStringLiteral("Nie można utworzyć katalogu ") + native(folder));
    }
    if (!fileNameHasDot(path)) {
        // Only the file's own name: the folders keep their letters where letter case matters.
        path = folder + u'/' + path.mid(slash + 1).toLower() + QStringLiteral(".pak");
        // The field has to show the final name, because wyslij() finds the package by it.
        m_form.setValue(nazwa, native(path));
    }
    if (!confirmed(QStringLiteral("Czy na pewno wykonać wysyłkę danych ?")))
        return;

    // Keeps date and name from being changed while the package is built from them.
    setControlsEnabled(false);
    qsizetype listed = 0;
    try {
        // Lives inside the try block, so the busy state has ended before the messages below or the
        // error handling.
        const BusyScope busy(m_session.prompter);
        reached(Built::Nothing);
        listed = writePackage(path, day);
    } catch (...) {
        // Puts the window back for another attempt. The error goes on to the caller, and m_sent
        // and m_czy_sa_dane keep their earlier values.
        show(-1);
        setControlsEnabled(true);
        m_form.focus(Wyjscie);
        throw;
    }
    // Set once the package is in place, so the mail speaks of the date dispatched and not of a
    // later one.
    m_sent = day;
    m_czy_sa_dane = listed > 0;
    reached(Built::Placed);
    const QString shown = native(path);
    // A dispatch without any report still produces a file, and the mail button appears for it too.
    if (listed == 0) {
        tell(package::NoData + u'.' + u'\r' + QStringLiteral("Można jednak powstały plik ") + shown
             + QStringLiteral(" wysłać w celach kontrolnych."));
    } else {
        tell(QStringLiteral("Powstał plik do wysyłki ") + shown + u'\r' + QStringLiteral("Przygotowano ")
             + QString::number(listed) + u' ' + (listed < 5 ? QStringLiteral("pozycje.") : QStringLiteral("pozycji.")));
    }
    // One window, one package: what is left is to mail it or to leave.
    m_form.setVisible(Email, true);
    show(-1);
    // The other fields stay disabled, so the name shown remains that of the package built. Enabled
    // before it takes the focus.
    m_form.setEnabled(Wyjscie, true);
    m_form.setVisible(Wykonaj, false);
    m_form.focus(Wyjscie);
}

// The copies, the marks and the package file as one (the journal puts the package in place only
// with the marks committed, and lets the next login finish what a stopped program left).
qsizetype wyk_expaModel::writePackage(const QString &path, const QDate &day)
{
    const Context &context = m_session.context;
    store::DispatchRepository repository(m_session.db);
    qsizetype listed = 0;
    // Anything thrown while the package is put together passes through here to wykonaj(), which
    // restores the window.
    store::DispatchJournal(m_session.db, context.peluser, store::DispatchJournal::thisWorkstation())
        .dispatch(path, [&] {
            // The copies show the reports as they were before this dispatch marked any of them.
            package::Writer package(m_session.clock.now());
            const QStringList tables = store::DispatchRepository::copiedTables();
            for (qsizetype i = 0; i < tables.size(); ++i) {
                package.addCopy(tables[i],
                                [&](QIODevice *file) { repository.writeCopy(tables[i], context.pel_nipag, file); });
                within(Built::Nothing, int(i) + 1, int(tables.size()));
            }
            reached(Built::Copied);
            // This selection is the source of both the list and the count in the variables, so the
            // two agree.
            const store::DispatchSelection selection = repository.markSent(context.pelport, context.pel_nipag, day);
            reached(Built::Marked);
            const package::Variables variables{.zm__wys1 = context.pelport,
                                               .zm__wys2 = m_symb_agent,
                                               .zm__wys3 = day,
                                               .zm__wys5 = package::reportCount(selection.listed.size()),
                                               .zm__wys6 = m_symb_spraw};
            const QByteArray list = package::wykExp(selection.listed);
            reached(Built::Listed);
            const QByteArray cabinet = package.cabinet(list, variables);
            reached(Built::Packed);
            // Carried out by reference, since the function given to the journal returns the
            // cabinet's bytes.
            listed = selection.listed.size();
            return cabinet;
        });
    return listed;
}

void wyk_expaModel::wyslij()
{
    const QString name = m_form.text(nazwa).trimmed();
    const QString path = QDir::fromNativeSeparators(name);
    // Looked up again, as the file may have been moved or deleted since it was built.
    if (!QFileInfo(path).isFile()) {
        m_session.prompter.ask(plainMessage(QStringLiteral("Brak podanego pliku ") + name, {}, Icon::Exclamation));
        return;
    }
    // Needs a valid m_sent: an unset date has month 0, for which the lookup in MonthNames would
    // throw.
    const int month = m_sent.month();
    // For March 2024 the middle reads " 3 (Marzec 2024)": the month is padded with a space to two
    // places, the year with zeros to four.
    const auto text = [&](const QString &lead) {
        return QStringLiteral("Agent (") + m_symb_agent + QStringLiteral("). ") + lead
            + QStringLiteral("%1").arg(month, 2) + QStringLiteral(" (") + MonthNames.at(month - 1) + u' '
            + QStringLiteral("%1").arg(m_sent.year(), 4, 10, QLatin1Char('0')) + QStringLiteral(") dla portu ")
            + m_session.context.pelport_naz.trimmed() + u'.';
    };
    const QString withData = text(QStringLiteral("Dane z systemu QUIRANDE z miesiąca "));
    const QString body = m_czy_sa_dane ? withData : text(QStringLiteral("Brak Danych z systemu QUIRANDE z miesiąca "));
    // Nothing comes back when the message is open in the mail client, so nothing is shown then.
    if (const std::optional<Message> told
        = m_mailer.compose(Recipient, withData, body, QFileInfo(path).absoluteFilePath()))
        m_session.prompter.ask(*told);
}

void wyk_expaModel::wyjscie()
{
    m_session.context.returnToProgramFolder();
    m_form.close(true);
}

// Email is left out: it is hidden until a package exists, and from then on Wykonaj is hidden.
void wyk_expaModel::setControlsEnabled(bool enabled)
{
    for (const QString &control :
         {Wyjscie, wybor, rok, miesiac, data_wys, nazwa, names::wyk_expa::kalendarz, names::wyk_expa::zapisz, Wykonaj})
        m_form.setEnabled(control, enabled);
}

// The step's share of Placed in percent, so Placed has to stay the last step of Built for the bar
// to end at 100.
void wyk_expaModel::reached(Built step)
{
    show(100 * int(step) / int(Built::Placed));
}

void wyk_expaModel::within(Built from, int done, int total)
{
    const int steps = int(Built::Placed);
    // Adds the finished part of one step's width. Multiplying before dividing keeps the
    // whole-number result from dropping to 0: with five steps and two of four tables done it adds
    // 100 * 2 / 20 = 10. `total` must not be 0.
    show(100 * int(from) / steps + 100 * done / (total * steps));
}

void wyk_expaModel::show(int percent)
{
    // Many small advances round to the same percent; the signal is sent on a change alone.
    if (percent == m_percent)
        return;
    m_percent = percent;
    Q_EMIT progressChanged(percent);
}

void wyk_expaModel::tell(const QString &text)
{
    m_session.prompter.ask(Message{text, Quirande, Buttons::Ok, Icon::None, 0});
}

bool wyk_expaModel::confirmed(const QString &question)
{
    // No and Cancel both count as a refusal.
    return m_session.prompter.ask(Message{question, Quirande, Buttons::YesNoCancel, Icon::Question, 0}) == Answer::Yes;
}

} // namespace kalvestra::ui
