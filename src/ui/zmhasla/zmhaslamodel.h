#pragma once

#include "store/table.h"
#include "ui/base/windowmodel.h"

#include <QObject>

namespace kalvestra::ui {

// The logged-in user's change of his own password. The three password fields are entered one
// after another: only one of them takes the focus at a time, and leaving it hands over to the
// next. "Akceptacja" runs the checks in order and stores a new hash only when all of them pass.
//
// Fields in tab order: "dotychczasowe" (the current password), "nowe" (the new one),
// "powtorzone" (its repeat), each of 20 characters, the buttons "Akceptacja" and "Zamknij" (which
// closes the window without the current field's exit check). The label "lbl_uzytkownik" names
// the logged-in user.
class zmhaslaModel : public WindowModel
{
    Q_OBJECT

public:
    explicit zmhaslaModel(Session &session, QObject *parent = nullptr);

    // On opening and after a wrong current password: all three fields empty, only the current
    // password enabled, and the focus on it.
    void reset();

    // "Akceptacja": true when the new password was stored.
    bool accept();

private:
    QString text(const QString &field) const { return m_form.value(field).toString(); }
    void enableOnly(const QStringList &fields);
    bool complete();
    void refuse(const QString &text);
    void retypeNew(const QString &message, bool emptyRepeat);
    void userNotFound();
    bool store();

    store::Table m_uzyt;
};

} // namespace kalvestra::ui
