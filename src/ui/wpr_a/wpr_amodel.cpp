#include "ui/wpr_a/wpr_amodel.h"

#include "core/identifiers.h"
#include "core/routines.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "ui/do_konfig/do_konfigmodel.h"

namespace kalvestra::ui {

using fieldflow::Exit::Result;
namespace Exit = fieldflow::Exit;

namespace {

const QString Title = QStringLiteral("DORVENTA");
const QString Regon = QStringLiteral("id_a");
const QString Imie = QStringLiteral("imie_a");
const QString Nazwisko = QStringLiteral("nazwisko_a");
const QString Telefon = QStringLiteral("telefon");
const QString Fax = QStringLiteral("fax");
const QString Email = QStringLiteral("email");
const QString Nip = QStringLiteral("nip_a");
const QString Save = QStringLiteral("Zapisz");
const QString Back = QStringLiteral("Cofnij");
constexpr int RegonWidth = 14;
constexpr int ImieWidth = 20;
constexpr int NazwiskoWidth = 35;
constexpr int PhoneWidth = 15;
constexpr int EmailWidth = 40;
constexpr int UserImieWidth = 15;
constexpr int UserNazwiskoWidth = 24;

Message plain(const QString &text)
{
    return Message{text, QString(), Buttons::Ok, Icon::None, 0};
}

QString nonBlank(const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        if (c != u' ')
            kept.append(c);
    }
    return kept;
}

} // namespace

wpr_aModel::wpr_aModel(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    addTextField(Regon, RegonWidth, true, [this] { return checkRegon(); });
    addTextField(Imie, ImieWidth, false, [this] { return checkFilled(Imie, QStringLiteral("Podaj imię!")); });
    addTextField(Nazwisko, NazwiskoWidth, false,
                 [this] { return checkFilled(Nazwisko, QStringLiteral("Podaj nazwisko!")); });
    addTextField(Telefon, PhoneWidth, true, {});
    addTextField(Fax, PhoneWidth, true, {});
    addTextField(Email, EmailWidth, false, [this] { return checkEmail(); });
    m_form.addField({.name = Nip, .value = QString(), .enabled = false, .visible = false});
    m_form.addField({.name = Save});
    m_form.addField({.name = Back});
}

void wpr_aModel::addTextField(const QString &name, int width, bool digitsOnly, std::function<Result()> check)
{
    fieldflow::Field field{.name = name, .value = QString(), .check = std::move(check)};
    // Entry keeps the field's form: its width, and digits only or capitals.
    field.changed = [this, name, width, digitsOnly] {
        QString typed = text(name);
        if (digitsOnly)
            typed.removeIf([](QChar c) { return !c.isDigit() && c != u' '; });
        else
            typed = typed.toUpper();
        m_form.setValue(name, typed.left(width));
    };
    if (name == Regon) {
        // The user coming back into the REGON field, by a click or Enter, clears its bad mark.
        field.entered = [this] {
            m_regonGood = true;
            return Exit::Accept{};
        };
        field.key = [this](int key) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                m_regonGood = true;
            return false;
        };
    }
    m_form.addField(std::move(field));
}

void wpr_aModel::open()
{
    for (const QString &name : {Regon, Imie, Nazwisko, Telefon, Fax, Email, Nip})
        m_form.setValue(name, QString());
    m_regonGood = true;
    m_form.start();
}

Result wpr_aModel::checkRegon()
{
    const QString checked = spr_regonu(text(Regon));
    QString regon = checked.left(RegonWidth);
    while (regon.endsWith(u' '))
        regon.chop(1);
    m_form.setValue(Regon, regon);
    if (checked.endsWith(u'T') && nonBlank(regon).size() >= 9)
        return Exit::Accept{};

    m_regonGood = false;
    const QString message = nonBlank(regon).isEmpty() ? QStringLiteral("IDENTYFIKATOR REGON MUSI BYĆ WYPEŁNIONY")
                                                      : QStringLiteral("BŁĘDNY IDENTYFIKATOR REGON");
    if (m_session.prompter.ask(Message{message, Title, Buttons::RetryCancel, Icon::Stop, 0}) == Answer::Retry) {
        Q_EMIT selectAllRequested(Regon);
        return Exit::Stay{};
    }
    return Exit::GoTo{Save};
}

Result wpr_aModel::checkFilled(const QString &field, const QString &message)
{
    if (!text(field).trimmed().isEmpty())
        return Exit::Accept{};
    m_session.prompter.ask(plain(message));
    return Exit::Stay{};
}

Result wpr_aModel::checkEmail()
{
    if (text(Email).trimmed().isEmpty()) {
        m_session.prompter.ask(plain(QStringLiteral("Wprowadź ADRES E-mail !")));
        return Exit::Stay{};
    }
    if (!Spr_em(text(Email))) {
        m_session.prompter.ask(plain(QStringLiteral("Popraw ADRES E-mail !")));
        return Exit::Stay{};
    }
    return Exit::Accept{};
}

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
    message.chop(1);
    message += u'.';
    m_session.prompter.ask(Message{message, Title, Buttons::Ok, Icon::Information, 0});
    m_form.focus(first);
    return false;
}

bool wpr_aModel::save()
{
    // The NIS is made from the names as their fields hold them, padded to the fields' widths.
    const QString nis
        = generateNis(m_session.clock.secondsSinceMidnight(), text(Imie), ImieWidth, text(Nazwisko), NazwiskoWidth);
    m_form.setValue(Nip, nis);
    if (!complete())
        return false;

    storeAgent(nis);

    store::Table uzyt(m_session.db, u"uzyt");
    if (std::optional<store::Record> first = uzyt.first(store::Query().order({QStringLiteral("id")}))) {
        first->set(u"imie", text(Imie).left(UserImieWidth)).set(u"nazwisko", text(Nazwisko).left(UserNazwiskoWidth));
        uzyt.update(*first);
    }

    m_session.context.pel_agent = text(Imie).trimmed() + u' ' + text(Nazwisko).trimmed();
    m_session.context.pel_nipag = nis;
    m_session.refreshCaption();
    m_session.prompter.ask(
        Message{QStringLiteral("Numer NIS (nr identyfikacji statystycznej) został wygenerowany automatycznie.\r"
                               "UWAGA:\r"
                               "  Jeżeli Agent wprowadza zestawienia wejścia/wyjścia na kilku stanowiskach,\r"
                               "               na każdym z nich MUSI MIEĆ INNY numer NIS !!! "),
                QStringLiteral("Dorventa"), Buttons::Ok, Icon::Information, 0});
    return true;
}

void wpr_aModel::storeAgent(const QString &nis)
{
    store::Table agenci(m_session.db, u"agenci");
    store::Record agent(agenci.def());
    agent.set(Regon, text(Regon)).set(Imie, text(Imie)).set(Nazwisko, text(Nazwisko));
    agent.set(Telefon, text(Telefon)).set(Fax, text(Fax)).set(Email, text(Email)).set(Nip, nis);
    try {
        agenci.insert(agent);
    } catch (const store::StoreError &error) {
        // The window reports a failed write and goes on: the first user is still named.
        m_session.prompter.ask(Message{error.message(), Title, Buttons::Ok, Icon::Stop, 0});
    }
}

bool wpr_aModel::leave()
{
    if (m_session.prompter.ask(Message{QStringLiteral("Czy chcesz zakończyć pracę z aplikacją?"), Title, Buttons::YesNo,
                                       Icon::Question, 0})
        != Answer::Yes)
        return false;
    emptyForExclusiveUse(m_session, {store::TableGroup::Konfigur, store::TableGroup::PortMeld});
    return true;
}

} // namespace kalvestra::ui
