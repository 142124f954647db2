#pragma once

#include "ui/logow/logowmodel.h"

#include <QDialog>

namespace kalvestra::ui {

// The login window: the list of users with incremental search, the password field and
// "Anuluj". Modeless. After a successful login it hides itself and stays alive, keeping the
// user's lock, until the program ends; closed in any other way it reports that the program is to
// end.
class logow : public QDialog
{
    Q_OBJECT

public:
    logow(Session &session, std::function<bool()> runFirstConfiguration, QWidget *parent = nullptr);

    logowModel &model() { return m_model; }

Q_SIGNALS:
    // The user works: the context is filled, the caption set, the window hidden.
    void loggedIn();
    // "Anuluj", Esc, the close box, or a login that failed for good: the program ends.
    void closedWithoutLogin();

public Q_SLOTS:
    // The close box: as "Anuluj".
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    logowModel m_model;
};

} // namespace kalvestra::ui
