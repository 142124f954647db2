/*
 * Lets the user move the processed month and stores it once it is confirmed. open() fills the form
 * from the working context, checkMonth() pads and tests what is typed as the field is left, and
 * accept() weighs the month against the calendar, asks, and writes it. The context and the stored
 * configuration both hold the month, so accept() changes the two together.
 */
#include "ui/okresy/okresymodel.h"

#include "store/columns.h"
#include "store/inputrules.h"
#include "store/table.h"
#include "ui/okresy/okresynames.h"

namespace kalvestra::ui {

using fieldflow::Exit::Result;
namespace Exit = fieldflow::Exit;
using namespace names::okresy;

namespace {

// The window's messages carry the program's title with a blank on either side.
Message titled(const QString &text, Buttons buttons = Buttons::Ok)
{
    return Message{text, u' ' + Dorventa + u' ', buttons, Icon::None, 0};
}

} // namespace

okresyModel::okresyModel(Session &session, QObject *parent)
    : WindowModel(session, parent)
{
    m_form.addField({.name = rok,
                     .value = QString(),
                     .enabled = false,
                     .input = store::inputRules(store::col::konfigur::rok, {.digits = true})});
    // The month is typed anew as a whole whenever the field gets the focus.
    m_form.addField({.name = mc,
                     .value = QString(),
                     .input = store::inputRules(store::col::konfigur::mc, {.digits = true, .selectAll = true}),
                     .check = [this] { return checkMonth(); }});
    // The window closes as accepted only when accept() returns true; after a refusal the form
    // stays as it was.
    m_form.addField({.name = OK, .clicked = [this] {
                         if (accept())
                             m_form.close(true);
                     }});
    m_form.addField({.name = Anuluj, .cancels = true, .clicked = [this] { m_form.close(); }});
    m_form.addLabel({.name = lbl_tytul, .caption = QStringLiteral("Zmiana  miesiąca")});
    m_form.addLabel({.name = lbl_rok, .caption = QStringLiteral("Rok :"), .buddy = rok});
    m_form.addLabel({.name = lbl_mc, .caption = QStringLiteral("Miesiąc:"), .buddy = mc});
}

QString okresyModel::month() const
{
    return m_form.text(mc);
}

void okresyModel::open()
{
    m_form.setValue(rok, m_session.context.pelrok);
    m_form.setValue(mc, m_session.context.pelmies);
    m_form.start();
}

Result okresyModel::checkMonth()
{
    // Text that is no number gives 0 here, so an empty field becomes "00" and is refused. "5"
    // becomes "05" and passes; with both sides two digits wide, comparing text orders the months
    // rightly, so "13" comes after "12".
    const int number = month().toInt();
    if (number < 10)
        m_form.setValue(mc, u'0' + QString::number(number));
    if (month() > QStringLiteral("12") || number == 0) {
        m_session.prompter.ask(
            plainMessage(QStringLiteral("P O P R A W  M I  E S I Ą C"), QStringLiteral(" VELDORAN")));
        return Exit::Stay{};
    }
    return Exit::Accept{};
}

bool okresyModel::accept()
{
    const QString chosen = month();
    // The comparison is of text and counts on the padding by checkMonth(): an unpadded "5" would
    // differ from "05".
    if (chosen != m_session.context.pelmies) {
        const QDate today = m_session.clock.today();
        // A later month than the calendar's only once the processed year is past.
        if (chosen.toInt() <= today.month() || m_session.context.pelrok.toInt() < today.year()) {
            // The store is written first: should it throw, the context still holds the old month.
            // The caption is made from the context, so it is renewed after that is set.
            if (confirmed(chosen)) {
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
    // Reached by the same month, by one later than allowed and by a question not answered Yes; a
    // month too late thus brings two messages.
    m_session.prompter.ask(titled(QStringLiteral("\r     OKRESU  NIE  ZMIENIONO!     \r")));
    return false;
}

bool okresyModel::confirmed(const QString &month)
{
    const QString question = QStringLiteral("\r        CHCESZ ZMIENIĆ OKRES NA  ") + month
        + QStringLiteral(" ?         \r\r        CZY POTWIERDZASZ WYBÓR?     \r");
    return m_session.prompter.ask(titled(question, Buttons::YesNo)) == Answer::Yes;
}

void okresyModel::save(const QString &month)
{
    // The row is read afresh and only its month set, so the record written back carries the other
    // columns as just read.
    store::Table konfigur(m_session.db, u"konfigur");
    // The login has read the configuration, so its row is there.
    if (std::optional<store::Record> configuration = konfigur.first(store::Query())) {
        configuration->set(store::col::konfigur::mc, month);
        konfigur.update(*configuration);
    }
}

} // namespace kalvestra::ui
