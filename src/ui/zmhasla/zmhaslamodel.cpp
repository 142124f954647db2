/*
 * Holds the form and the rules for changing the logged-in user's password. The exit checks lead
 * from the current password to the new one and on to its repeat, by opening one field and closing
 * the others. accept() then runs its checks in a fixed order and ends in store(), which writes the
 * hash to the user's row. A failed check shows a message and, unless the user's row is missing,
 * opens and focuses the field to be typed again.
 */
#include "ui/zmhasla/zmhaslamodel.h"

#include "core/password.h"

namespace kalvestra::ui {

using fieldflow::Exit::Accept;
using fieldflow::Exit::Result;
using store::Query;
using store::Record;

namespace {

// These three names are the keys of the fields and, after "lbl_", of their labels. The dialog
// spells out the same strings for its widgets, so a change here must be made there too.
const QString Current = QStringLiteral("dotychczasowe");
const QString New = QStringLiteral("nowe");
const QString Repeat = QStringLiteral("powtorzone");
const QString Title = QStringLiteral("P E R L O X");
const QString IdField = QStringLiteral("id");

// The fields are compared the way they hold their text: padded with blanks to their full width,
// so that trailing blanks, which nobody can see, make no difference.
QString padded(const QString &password)
{
    // Only trailing blanks are evened out: "abc" and "abc  " give the same text, while " abc"
    // stays different. leftJustified() does not cut a text that is already longer than the width.
    return password.leftJustified(kMaxPasswordLength, u' ');
}

} // namespace

zmhaslaModel::zmhaslaModel(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_uzyt(session.db, u"uzyt")
{
    m_form.addLabel({.name = QStringLiteral("lbl_uzytkownik"),
                     .caption = QStringLiteral("Użytkownik: ") + session.context.peluser});
    const fieldflow::Input password{.width = kMaxPasswordLength};
    // The exit check accepts whatever was typed, even nothing; its work is to open the next field.
    // Missing and wrong entries are dealt with in accept().
    m_form.addField({.name = Current, .value = QString(), .input = password, .check = [this] {
                         enableOnly({New});
                         return Result{Accept{}};
                     }});
    m_form.addLabel({.name = QStringLiteral("lbl_") + Current,
                     .caption = QStringLiteral("Dotychczasowe hasło:"),
                     .buddy = Current});
    m_form.addField({.name = New, .value = QString(), .enabled = false, .input = password, .check = [this] {
                         enableOnly({Repeat});
                         return Result{Accept{}};
                     }});
    m_form.addLabel({.name = QStringLiteral("lbl_") + New, .caption = QStringLiteral("Nowe hasło:"), .buddy = New});
    // Has no exit check, because no password field follows it.
    m_form.addField({.name = Repeat, .value = QString(), .enabled = false, .input = password});
    m_form.addLabel({.name = QStringLiteral("lbl_") + Repeat,
                     .caption = QStringLiteral("Powtórzenie nowego hasła:"),
                     .buddy = Repeat});
    m_form.addField({.name = QStringLiteral("Akceptacja"), .clicked = [this] { accept(); }});
    m_form.addField({.name = QStringLiteral("Zamknij"), .cancels = true, .clicked = [this] { m_form.close(); }});
}

void zmhaslaModel::reset()
{
    for (const QString &field : {Current, New, Repeat})
        m_form.setValue(field, QString());
    // When accept() calls this the current password is usually a closed field, so it is opened
    // before it gets the focus.
    enableOnly({Current});
    m_form.focus(Current);
}

// Touches only the three password fields, never the buttons. For example, enableOnly({New}) opens
// the new password and then closes the current one and the repeat. The list may name several
// fields, as complete() does.
void zmhaslaModel::enableOnly(const QStringList &fields)
{
    // The fields that stay open first, so that a field losing the focus hands it to one of them.
    for (const QString &field : fields)
        m_form.setEnabled(field, true);
    for (const QString &field : {Current, New, Repeat}) {
        if (!fields.contains(field))
            m_form.setEnabled(field, false);
    }
}

// The current password is verified before the new one is judged, so remarks on the new password
// appear only to a user who knows the old one. The first check that fails ends the attempt. Apart
// from a wrong current password, a refusal keeps what was typed as the current one, and the next
// attempt verifies it again.
bool zmhaslaModel::accept()
{
    if (!complete())
        return false;
    const std::optional<Record> user = m_uzyt.first(Query().eq(IdField, m_session.context.peluser));
    if (!user) {
        userNotFound();
        return false;
    }
    if (!verifyPassword(text(Current), user->text(u"haslo"))) {
        refuse(QStringLiteral("Błędne dotychczasowe hasło "));
        reset();
        return false;
    }
    const QString password = text(New);
    if (!isLongEnough(password)) {
        // With false the repeat keeps its text, so only the new password has to be typed again if
        // the repeat already holds the intended one.
        retypeNew(QStringLiteral("\rHasło musi mieć co najmniej 8 znaków !\r"), false);
        return false;
    }
    // An empty string means that no problem was found; otherwise it is the message to show.
    if (const QString problem = passwordProblem(password); !problem.isEmpty()) {
        retypeNew(u'\r' + problem + u'\r', false);
        return false;
    }
    if (padded(password) != padded(text(Repeat))) {
        retypeNew(QStringLiteral("\rPowtórzone hasło różni się od nowego hasła !\r"), true);
        return false;
    }
    // What is hashed decides: a new password that differs from the current one only in its
    // blanks would leave the stored hash as it is.
    if (strippedPassword(password) == strippedPassword(text(Current))) {
        retypeNew(QStringLiteral("\rHASŁO  NIE  ZOSTAŁO  ZMIENIONE!!!\r"), true);
        return false;
    }
    // Nothing in store() opens the field again, so the repeat stays closed whether or not the row
    // was found.
    m_form.setEnabled(Repeat, false);
    return store();
}

// Names all missing passwords in one message but sends the user to the first of them. An entry
// made only of blanks counts as missing.
bool zmhaslaModel::complete()
{
    struct Item
    {
        QString field;
        QString line;
        QStringList open; // the fields the user may enter to fill it
    };
    const Item items[] = {
        {Current, QStringLiteral("   dotychczasowe hasło "), {Current, Repeat}},
        {New, QStringLiteral("   nowe hasło "), {New}},
        {Repeat, QStringLiteral("   powtórzone hasło "), {Repeat}},
    };
    QString message = QStringLiteral("Podaj: ");
    const Item *first = nullptr;
    for (const Item &item : items) {
        if (!text(item.field).trimmed().isEmpty())
            continue;
        message += u'\r' + item.line;
        if (!first)
            first = &item;
    }
    if (!first)
        return true;
    // Removes the blank that ends the last line, so that the full stop follows the word. With the
    // new password and its repeat missing, the text ends in "powtórzone hasło. ".
    message.chop(1);
    message += QStringLiteral(". ");
    refuse(message);
    enableOnly(first->open);
    m_form.focus(first->field);
    return false;
}

void zmhaslaModel::refuse(const QString &text)
{
    m_session.prompter.ask(plainMessage(text, Title, Icon::Exclamation));
}

// Leaves the user in an empty new password field. Leaving that field runs its exit check, which
// opens the repeat again, whether emptied here or kept.
void zmhaslaModel::retypeNew(const QString &message, bool emptyRepeat)
{
    refuse(message);
    m_form.setValue(New, QString());
    if (emptyRepeat)
        m_form.setValue(Repeat, QString());
    enableOnly({New});
    m_form.focus(New);
}

void zmhaslaModel::userNotFound()
{
    m_session.prompter.ask(plainMessage(QStringLiteral("\rNie znaleziono użytkownika!\r")));
}

bool zmhaslaModel::store()
{
    // The row is looked for again by the update itself: another workstation may have deleted the
    // user while the current password was verified.
    const QString hash = hashPassword(text(New));
    if (m_uzyt.setFields(Query().eq(IdField, m_session.context.peluser), {{QStringLiteral("haslo"), hash}}) == 0) {
        userNotFound();
        return false;
    }
    m_session.prompter.ask(
        dorventa(QStringLiteral("\r  HASŁO  ZOSTAŁO  ZMIENIONE.  \r"), Buttons::Ok, Icon::Information));
    return true;
}

} // namespace kalvestra::ui
