/*
 * Lets the user change the processing month and keeps the stored configuration and the session in
 * step. open() shows the current period, checkMonth() pads and checks the typed month, and
 * accept() compares it with the session, asks for confirmation and saves. The year is shown but
 * cannot be edited.
 */
#include "ui/okresy/okresymodel.h"

#include "store/inputrules.h"
#include "store/table.h"

namespace kalvestra::ui {

using fieldflow::Exit::Result;
namespace Exit = fieldflow::Exit;

namespace {

const QString Year = QStringLiteral("rok");
const QString Month = QStringLiteral("mc");
const QString Ok = QStringLiteral("OK");
const QString Cancel = QStringLiteral("Anuluj");

// The window's messages carry the program's title with a blank on either side.
Message titled(const QString &text, Buttons buttons = Buttons::Ok)
{
    return Message{text, u' ' + Dorventa + u' ', buttons, Icon::None, 0};
}

} // namespace

okresyModel::okresyModel(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    m_form.addField({.name = Year,
                     .value = QString(),
                     .enabled = false,
                     .input = store::inputRules(u"konfigur", Year, {.digits = true})});
    // The month is typed anew as a whole whenever the field gets the focus.
    m_form.addField({.name = Month,
                     .value = QString(),
                     .input = store::inputRules(u"konfigur", Month, {.digits = true, .selectAll = true}),
                     .check = [this] { return checkMonth(); }});
    // The form closes as accepted only after a stored change; otherwise the window stays open with
    // the month as typed.
    m_form.addField({.name = Ok, .clicked = [this] {
                         if (accept())
                             m_form.close(true);
                     }});
    m_form.addField({.name = Cancel, .cancels = true, .clicked = [this] { m_form.close(); }});
    m_form.addLabel({.name = QStringLiteral("lbl_tytul"), .caption = QStringLiteral("Zmiana  miesiąca")});
    m_form.addLabel({.name = QStringLiteral("lbl_rok"), .caption = QStringLiteral("Rok :"), .buddy = Year});
    m_form.addLabel({.name = QStringLiteral("lbl_mc"), .caption = QStringLiteral("Miesiąc:"), .buddy = Month});
}

QString okresyModel::month() const
{
    return m_form.text(Month);
}

void okresyModel::open()
{
    m_form.setValue(Year, m_session.context.pelrok);
    m_form.setValue(Month, m_session.context.pelmies);
    m_form.start();
}

Result okresyModel::checkMonth()
{
    // Empty or unreadable text gives 0 and is refused. A single digit is padded first, 3 becoming
    // 03, because the upper limit is tested as text, where "3" would rank above "12".
    const int number = month().toInt();
    if (number < 10)
        m_form.setValue(Month, u'0' + QString::number(number));
    if (month() > QStringLiteral("12") || number == 0) {
        m_session.prompter.ask(
            plainMessage(QStringLiteral("P O P R A W  M I  E S I Ą C"), QStringLiteral(" VELDORAN")));
        return Exit::Stay{};
    }
    return Exit::Accept{};
}

bool okresyModel::accept()
{
    // The comparison is textual, so "3" and "03" would count as different months; checkMonth()
    // supplies the padding. An unchanged, refused or unconfirmed month ends at the last message,
    // which says that nothing was changed.
    const QString chosen = month();
    if (chosen != m_session.context.pelmies) {
        // With today in March, month 05 is refused while pelrok is the current year, but allowed
        // when pelrok is last year.
        const QDate today = m_session.clock.today();
        // A later month than the calendar's only once the processed year is past.
        if (chosen.toInt() <= today.month() || m_session.context.pelrok.toInt() < today.year()) {
            if (confirmed(chosen)) {
                // The store comes first: if the write throws, the session and the caption keep the
                // old month.
                save(chosen);
                m_session.context.pelmies = chosen;
                m_session.refreshCaption();
                return true;
            }
        } else {
            m_session.prompter.ask(
                titled(QStringLiteral("\rNIE  MOŻNA ZMIENIĆ MIESIĄCA  NA  WIĘKSZY  NIŻ  BIEŻĄCY\r")));
        }
    }
    m_session.prompter.ask(titled(QStringLiteral("\r     OKRESU  NIE  ZMIENIONO!     \r")));
    return false;
}

bool okresyModel::confirmed(const QString &month)
{
    const QString question = QStringLiteral("\r        CHCESZ ZMIENIĆ OKRES NA  ") + month
        + QStringLiteral(" ?         \r\r        CZY POTWIERDZASZ WYBÓR?     \r");
    return m_session.prompter.ask(titled(question, Buttons::YesNo)) == Answer::Yes;
}

// Changes only the month in the first configuration row; the year stays as stored.
void okresyModel::save(const QString &month)
{
    store::Table konfigur(m_session.db, u"konfigur");
    // The login has read the configuration, so its row is there.
    if (std::optional<store::Record> configuration = konfigur.first(store::Query())) {
        configuration->set(u"mc", month);
        konfigur.update(*configuration);
    }
}

} // namespace kalvestra::ui
