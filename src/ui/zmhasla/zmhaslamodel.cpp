#include "ui/zmhasla/zmhaslamodel.h"

#include "core/password.h"
#include "store/columns.h"
#include "ui/zmhasla/zmhaslanames.h"

namespace kalvestra::ui {

using fieldflow::Exit::Accept;
using fieldflow::Exit::Result;
using store::Query;
using store::Record;
using namespace names::zmhasla;

namespace {

const QString Title = QStringLiteral("P E R L O X");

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
    : WindowModel(session, parent)
    , m_uzyt(session.db, u"uzyt")
{
    m_form.addLabel({.name = lbl_uzytkownik, .caption = QStringLiteral("Użytkownik: ") + session.context.peluser});
    const fieldflow::Input password{.width = kMaxPasswordLength};
    m_form.addField({.name = dotychczasowe, .value = QString(), .input = password, .check = [this] {
                         enableOnly({nowe});
                         return Result{Accept{}};
                     }});
    m_form.addLabel(
        {.name = lbl_dotychczasowe, .caption = QStringLiteral("Dotychczasowe hasło:"), .buddy = dotychczasowe});
    m_form.addField({.name = nowe, .value = QString(), .enabled = false, .input = password, .check = [this] {
                         enableOnly({powtorzone});
                         return Result{Accept{}};
                     }});
    m_form.addLabel({.name = lbl_nowe, .caption = QStringLiteral("Nowe hasło:"), .buddy = nowe});
    m_form.addField({.name = powtorzone, .value = QString(), .enabled = false, .input = password});
    m_form.addLabel(
        {.name = lbl_powtorzone, .caption = QStringLiteral("Powtórzenie nowego hasła:"), .buddy = powtorzone});
    m_form.addField({.name = Akceptacja, .clicked = [this] { accept(); }});
    m_form.addField({.name = Zamknij, .cancels = true, .clicked = [this] { m_form.close(); }});
}

void zmhaslaModel::reset()
{
    for (const QString &field : {dotychczasowe, nowe, powtorzone})
        m_form.setValue(field, QString());
    enableOnly({dotychczasowe});
    m_form.focus(dotychczasowe);
}

void zmhaslaModel::enableOnly(const QStringList &fields)
{
    // The fields that stay open first, so that a field losing the focus hands it to one of them.
    for (const QString &field : fields)
        m_form.setEnabled(field, true);
    for (const QString &field : {dotychczasowe, nowe, powtorzone}) {
        if (!fields.contains(field))
            m_form.setEnabled(field, false);
    }
}

bool zmhaslaModel::accept()
{
    if (!complete())
        return false;
    const std::optional<Record> user = m_uzyt.first(Query().eq(store::col::uzyt::id, m_session.context.peluser));
    if (!user) {
        userNotFound();
        return false;
    }
    if (!verifyPassword(text(dotychczasowe), user->text(store::col::uzyt::haslo))) {
        refuse(QStringLiteral("Błędne dotychczasowe hasło "));
        reset();
        return false;
    }
    const QString password = text(nowe);
    if (!isLongEnough(password)) {
        retypeNew(QStringLiteral("\rHasło musi mieć co najmniej 8 znaków !\r"), false);
        return false;
    }
    if (const QString problem = passwordProblem(password); !problem.isEmpty()) {
        retypeNew(u'\r' + problem + u'\r', false);
        return false;
    }
    if (padded(password) != padded(text(powtorzone))) {
        retypeNew(QStringLiteral("\rPowtórzone hasło różni się od nowego hasła !\r"), true);
        return false;
    }
    // What is hashed decides: a new password that differs from the current one only in its
    // blanks would leave the stored hash as it is.
    if (strippedPassword(password) == strippedPassword(text(dotychczasowe))) {
        retypeNew(QStringLiteral("\rHASŁO  NIE  ZOSTAŁO  ZMIENIONE!!!\r"), true);
        return false;
    }
    m_form.setEnabled(powtorzone, false);
    return store();
}

bool zmhaslaModel::complete()
{
    struct Item
    {
        QString field;
        QString line;
        QStringList open; // the fields the user may enter to fill it
    };
    const Item items[] = {
        {dotychczasowe, QStringLiteral("   dotychczasowe hasło "), {dotychczasowe, powtorzone}},
        {nowe, QStringLiteral("   nowe hasło "), {nowe}},
        {powtorzone, QStringLiteral("   powtórzone hasło "), {powtorzone}},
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

void zmhaslaModel::retypeNew(const QString &message, bool emptyRepeat)
{
    refuse(message);
    m_form.setValue(nowe, QString());
    if (emptyRepeat)
        m_form.setValue(powtorzone, QString());
    enableOnly({nowe});
    m_form.focus(nowe);
}

void zmhaslaModel::userNotFound()
{
    m_session.prompter.ask(plainMessage(QStringLiteral("\rNie znaleziono użytkownika!\r")));
}

bool zmhaslaModel::store()
{
    // The row is looked for again by the update itself: another workstation may have deleted the
    // user while the current password was verified.
    const QString hash = hashPassword(text(nowe));
    if (m_uzyt.setFields(Query().eq(store::col::uzyt::id, m_session.context.peluser), {{store::col::uzyt::haslo, hash}})
        == 0) {
        userNotFound();
        return false;
    }
    m_session.prompter.ask(
        dorventa(QStringLiteral("\r  HASŁO  ZOSTAŁO  ZMIENIONE.  \r"), Buttons::Ok, Icon::Information));
    return true;
}

} // namespace kalvestra::ui
