/*
 * Takes the data of the installation's agent, checks it field by field and stores it. save()
 * generates the NIS, has complete() look for gaps, inserts the agent, gives the agent's names to
 * the first user and updates the session's context. The REGON has a state of its own: checkRegon()
 * sets m_regonGood to false for a bad number, and complete() then treats the filled field as
 * missing. The form closes only when save() or leave() returns true.
 */
#include "ui/wpr_a/wpr_amodel.h"

#include "core/identifiers.h"
#include "core/routines.h"
#include "store/inputrules.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "ui/do_konfig/do_konfigmodel.h"

namespace kalvestra::ui {

using fieldflow::Exit::Result;
namespace Exit = fieldflow::Exit;

namespace {

const QString Regon = QStringLiteral("id_a");
const QString Imie = QStringLiteral("imie_a");
const QString Nazwisko = QStringLiteral("nazwisko_a");
const QString Telefon = QStringLiteral("telefon");
const QString Fax = QStringLiteral("fax");
const QString Email = QStringLiteral("email");
const QString Nip = QStringLiteral("nip_a");
const QString Save = QStringLiteral("Zapisz");
const QString Back = QStringLiteral("Cofnij");
// The REGON's own width: 9 digits and five more. `agenci.id_a` is wider than any REGON.
constexpr int RegonWidth = 14;

// Drops blanks inside the text as well as at its ends, so that only real characters are counted:
// "123 456 789" has 11 characters and counts as 9.
QString nonBlank(const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        if (c != u' ')
            kept.append(c);
    }
    return kept;
}

fieldflow::Input regonRules()
{
    return store::inputRules(u"agenci", Regon,
                             {.width = RegonWidth, .digits = true, .blanks = true, .selectAll = true});
}

} // namespace

wpr_aModel::wpr_aModel(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    const fieldflow::Input phone{.digits = true, .blanks = true};
    m_form.addField({.name = Regon,
                     .value = QString(),
                     .input = regonRules(),
                     // The user coming back into the field, by a click or Enter, clears its bad flag.
                     .entered =
                         [this] {
                             // Entering gives the number a fresh chance; checkRegon() sets the
                             // flag to false again if it still fails.
                             m_regonGood = true;
                             return Exit::Accept{};
                         },
                     .check = [this] { return checkRegon(); },
                     .key =
                         [this](int key) {
                             if (key == Qt::Key_Return || key == Qt::Key_Enter)
                                 m_regonGood = true;
                             return false;
                         }});
    m_form.addField({.name = Imie,
                     .value = QString(),
                     .input = store::inputRules(u"agenci", Imie, {.capitals = true}),
                     .check = [this] { return checkFilled(Imie, QStringLiteral("Podaj imię!")); }});
    m_form.addField({.name = Nazwisko,
                     .value = QString(),
                     .input = store::inputRules(u"agenci", Nazwisko, {.capitals = true}),
                     .check = [this] { return checkFilled(Nazwisko, QStringLiteral("Podaj nazwisko!")); }});
    m_form.addField({.name = Telefon, .value = QString(), .input = store::inputRules(u"agenci", Telefon, phone)});
    m_form.addField({.name = Fax, .value = QString(), .input = store::inputRules(u"agenci", Fax, phone)});
    m_form.addField({.name = Email,
                     .value = QString(),
                     .input = store::inputRules(u"agenci", Email, {.capitals = true}),
                     .check = [this] { return checkEmail(); }});
    // Kept in the form without being offered to the user; save() writes the generated NIS into it.
    m_form.addField({.name = Nip, .value = QString(), .enabled = false, .visible = false});
    m_form.addField({.name = Save, .clicked = [this] {
                         if (save())
                             m_form.close(true);
                     }});
    m_form.addField({.name = Back, .cancels = true, .clicked = [this] {
                         if (leave())
                             m_form.close();
                     }});

    m_form.addLabel({.name = QStringLiteral("lbl_tytul"), .caption = QStringLiteral("Dane Agenta :")});
    m_form.addLabel(
        {.name = QStringLiteral("lbl_id_a"), .caption = QStringLiteral("REGON Sprawozdawcy"), .buddy = Regon});
    m_form.addLabel({.name = QStringLiteral("lbl_imie_a"), .caption = QStringLiteral("Imię  :"), .buddy = Imie});
    m_form.addLabel(
        {.name = QStringLiteral("lbl_nazwisko_a"), .caption = QStringLiteral("Nazwisko :"), .buddy = Nazwisko});
    m_form.addLabel({.name = QStringLiteral("lbl_telefon"), .caption = QStringLiteral("Telefon"), .buddy = Telefon});
    m_form.addLabel({.name = QStringLiteral("lbl_fax"), .caption = QStringLiteral("Fax :"), .buddy = Fax});
    m_form.addLabel({.name = QStringLiteral("lbl_email"), .caption = QStringLiteral("E-mail :"), .buddy = Email});
}

// Starts from an empty form with no bad mark. The flag starts as good although nothing has been
// typed, because complete() finds an empty REGON by its text.
void wpr_aModel::open()
{
    for (const QString &name : {Regon, Imie, Nazwisko, Telefon, Fax, Email, Nip})
        m_form.setValue(name, QString());
    m_regonGood = true;
    m_form.clearMark(Regon);
    m_form.start();
}

// spr_regonu() returns the number with its verdict as the last character, T for a good one. The
// first 14 characters are taken as the number and trailing blanks cut: nine digits, five blanks
// and T leave the nine digits. The result is written back, so the field shows the number in its
// checked form.
Result wpr_aModel::checkRegon()
{
    const QString checked = spr_regonu(text(Regon));
    QString regon = checked.left(RegonWidth);
    while (regon.endsWith(u' '))
        regon.chop(1);
    m_form.setValue(Regon, regon);
    // The verdict alone is not enough: fewer than nine characters besides blanks are refused even
    // with a T.
    if (checked.endsWith(u'T') && nonBlank(regon).size() >= 9) {
        m_form.clearMark(Regon);
        return Exit::Accept{};
    }

    // The flag outlives this check. An answer other than Retry moves the user on to "Zapisz" with
    // the bad number in place, and complete() stops the saving there because of the flag.
    m_regonGood = false;
    m_form.mark(Regon);
    const QString message = nonBlank(regon).isEmpty() ? QStringLiteral("IDENTYFIKATOR REGON MUSI BYĆ WYPEŁNIONY")
                                                      : QStringLiteral("BŁĘDNY IDENTYFIKATOR REGON");
    // Retry keeps the focus here: the field selects its whole text as the focus comes back from the
    // message, so that typing replaces it.
    if (m_session.prompter.ask(dorventa(message, Buttons::RetryCancel, Icon::Stop)) == Answer::Retry)
        return Exit::Stay{};
    return Exit::GoTo{Save};
}

// Blanks alone count as empty. There is no way on from the message: the focus stays until
// something is typed.
Result wpr_aModel::checkFilled(const QString &field, const QString &message)
{
    if (!text(field).trimmed().isEmpty())
        return Exit::Accept{};
    m_session.prompter.ask(plainMessage(message));
    return Exit::Stay{};
}

// The address is required already at the field, so an empty one and a malformed one both keep the
// focus here, each with its own message.
Result wpr_aModel::checkEmail()
{
    if (text(Email).trimmed().isEmpty()) {
        m_session.prompter.ask(plainMessage(QStringLiteral("Wprowadź ADRES E-mail !")));
        return Exit::Stay{};
    }
    if (!Spr_em(text(Email))) {
        m_session.prompter.ask(plainMessage(QStringLiteral("Popraw ADRES E-mail !")));
        return Exit::Stay{};
    }
    return Exit::Accept{};
}

// Lists all gaps in one message and puts the focus on the first of them in field order. The phone
// and the fax may stay empty.
bool wpr_aModel::complete()
{
    struct Item
    {
        bool missing;
        QString field;
        QString line;
    };
    const Item items[] = {
        {text(Regon).trimmed().isEmpty() || !m_regonGood, Regon, QStringLiteral("   Nr REGON,")},
        {text(Imie).trimmed().isEmpty(), Imie, QStringLiteral("   Imię AGENTA,")},
        {text(Nazwisko).trimmed().isEmpty(), Nazwisko, QStringLiteral("   nazwisko AGENTA,")},
        {text(Email).trimmed().isEmpty(), Email, QStringLiteral("   E-mail AGENTA,")},
    };
    QString message = QStringLiteral("Podaj");
    QString first;
    for (const Item &item : items) {
        if (!item.missing)
            continue;
        message += u'\r' + item.line;
        if (first.isEmpty())
            first = item.field;
    }
    if (first.isEmpty())
        return true;
    // Each line ends in a comma, and the last one gives way to a full stop: with the first name
    // and the e-mail missing, the text ends "Imię AGENTA,\r   E-mail AGENTA." and the focus goes
    // to the first name.
    message.chop(1);
    message += u'.';
    m_session.prompter.ask(dorventa(message, Buttons::Ok, Icon::Information));
    m_form.focus(first);
    return false;
}

bool wpr_aModel::save()
{
    // The NIS is made from the names as their fields hold them, padded to the fields' widths.
    const QString nis
        = generateNis(m_session.clock.secondsSinceMidnight(), text(Imie), width(Imie), text(Nazwisko), width(Nazwisko));
    // Set before the test for gaps, so a refused save leaves a number in the hidden field; the
    // next attempt generates one anew and replaces it.
    m_form.setValue(Nip, nis);
    if (!complete())
        return false;

    storeAgent(nis);

    store::Table uzyt(m_session.db, u"uzyt");
    // The first user in id order takes the agent's names, cut to the widths of "uzyt". The users
    // window finds a user's agent by names cut the same way, so the two rows match there. With no
    // users in the table nothing is renamed.
    if (std::optional<store::Record> first = uzyt.first(store::Query().order({QStringLiteral("id")}))) {
        first->set(u"imie", text(Imie).left(uzyt.def().field(u"imie").width));
        first->set(u"nazwisko", text(Nazwisko).left(uzyt.def().field(u"nazwisko").width));
        uzyt.update(*first);
    }

    // The context is filled before refreshCaption(), which builds the caption from it.
    m_session.context.pel_agent = text(Imie).trimmed() + u' ' + text(Nazwisko).trimmed();
    m_session.context.pel_nipag = nis;
    m_session.refreshCaption();
    m_session.prompter.ask(
        plainMessage(QStringLiteral("Numer NIS (nr identyfikacji statystycznej) został wygenerowany automatycznie.\r"
                                    "UWAGA:\r"
                                    "  Jeżeli Agent wprowadza zestawienia wejścia/wyjścia na kilku stanowiskach,\r"
                                    "               na każdym z nich MUSI MIEĆ INNY numer NIS !!! "),
                     QStringLiteral("Dorventa"), Icon::Information));
    return true;
}

void wpr_aModel::storeAgent(const QString &nis)
{
    store::Table agenci(m_session.db, u"agenci");
    store::Record agent(agenci.def());
    agent.set(Regon, text(Regon)).set(Imie, text(Imie)).set(Nazwisko, text(Nazwisko));
    agent.set(Telefon, text(Telefon)).set(Fax, text(Fax)).set(Email, text(Email)).set(Nip, nis);
    // Only a StoreError of this insert is caught; one thrown later, by the update of the first
    // user, leaves save() and the form is not closed.
    try {
        agenci.insert(agent);
    } catch (const store::StoreError &error) {
        // The window reports a failed write and goes on: the first user is still named.
        m_session.prompter.ask(dorventa(error.message(), Buttons::Ok, Icon::Stop));
    }
}

// Any answer but Yes returns false, and the window stays open with its data.
bool wpr_aModel::leave()
{
    if (m_session.prompter.ask(yesNo(QStringLiteral("Czy chcesz zakończyć pracę z aplikacją?"), Dorventa))
        != Answer::Yes)
        return false;
    // The tables are emptied before the form closes; if this throws, the close in the "Cofnij"
    // handler is not reached.
    emptyForExclusiveUse(m_session, {store::TableGroup::Konfigur, store::TableGroup::PortMeld});
    return true;
}

} // namespace kalvestra::ui
