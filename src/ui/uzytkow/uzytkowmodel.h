#pragma once

#include "store/record.h"
#include "store/worktable.h"
#include "ui/base/windowmodel.h"

#include <QObject>
#include <optional>

namespace kalvestra::ui {

// The users of the installation: browsing them, adding a user together with his agent row (with
// a NIP typed by hand or a generated NIS), and deleting a user together with his agent row. A
// user's agent is the agent the login binds him to: the first live agent whose name checksum
// equals his, so that the agent's number is the one that marks the reports the user entered.
//
// Fields in tab order: "uzyt" (the grid of users), "nip" (the NIP or NIS, shown only while
// adding), "id", "nazwisko", "imie", "telefon", "fax", "email", the buttons "NowaPozycja",
// "Usun", "Akceptacja" and "Zakoncz"; each entry field has its label "lbl_<field>".
class uzytkowModel : public WindowModel
{
    Q_OBJECT

public:
    static constexpr QChar Browsing = u'P';
    static constexpr QChar Adding = u'D';

    explicit uzytkowModel(Session &session, QObject *parent = nullptr);

    // Takes the agent identifier, lists the users and browses the first of them from the grid.
    void open();

    QChar ctryb() const { return m_ctryb; }
    // The `id_a` of the first agent in name order when the window opened; new agent rows take it.
    QString regonek() const { return m_regonek; }

    // The grid's rows: the live users in id order. Moving its current row browses that user.
    store::WorkTable &users() { return m_users; }
    const store::WorkTable &users() const { return m_users; }

    // The agent row a user is bound to, if any.
    std::optional<store::Record> agentOf(const store::Record &user) const;

    // "Nowa pozycja": empty entry fields, then the question whether a NIP is typed by hand.
    void nowaPozycja();
    // "Akceptacja": true when a new user and his agent were stored.
    bool akceptacja();
    // "Usuń": true when the selected user and his agent were deleted.
    bool usun();

private:
    QString text(const QString &field) const { return m_form.text(field); }
    void list(qint64 recno); // the users again, on the row of the record number or the first
    void browse();
    fieldflow::Exit::Result checkNip();
    fieldflow::Exit::Result checkLogin();
    fieldflow::Exit::Result checkNames();
    fieldflow::Exit::Result checkEmail();
    bool complete();
    bool loginTaken() const;
    bool namesTaken() const;
    bool hasUnsentReports(const std::optional<store::Record> &agent) const;
    void storeNewUser();

    store::WorkTable m_users;
    QChar m_ctryb = Browsing;
    QString m_regonek;
};

} // namespace kalvestra::ui
