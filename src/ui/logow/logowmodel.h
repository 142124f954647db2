#pragma once

#include "store/locks.h"
#include "store/record.h"
#include "ui/base/windowmodel.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

namespace kalvestra::ui {

// What the password field's exit check came to.
enum class LoginOutcome {
    Stay, // a message was shown; the window waits for another try
    Success, // the user works; the window is hidden and keeps the user's lock
    EndProgram, // the login failed for good; the window closes and the program ends
};

// The login window `logow`: the list of users "Login" (id, surname and first name of every user
// in id order; a typed text counts too), the password "Haslo", whose exit check identifies the
// user, takes the user's lock, fills the working context from the user, the configuration and
// the agent, and tells the user which month and port are processed, and "Anuluj", which ends the
// program without that check. After a success the model keeps the user's lock for as long as it
// lives: the window that owns it stays alive, hidden, until the program ends.
class logowModel : public WindowModel
{
    Q_OBJECT

public:
    // `runFirstConfiguration` opens the first configuration (and the agent data after it) when the
    // installation has no configuration yet; false when the user cancelled it.
    logowModel(Session &session, std::function<bool()> runFirstConfiguration, QObject *parent = nullptr);

    LoginOutcome outcome() const { return m_outcome; }
    // The user's lock, held after a successful login; nullptr before.
    const store::UserLock *userLock() const { return m_lock ? &*m_lock : nullptr; }

    // The time between the attempts at the user's lock.
    void setLockRetryInterval(std::chrono::milliseconds interval) { m_lockRetryInterval = interval; }

Q_SIGNALS:
    // The login succeeded and the window is to be hidden; the caption is renewed after it.
    void hideRequested();
    // The login succeeded: the context is filled and the caption set.
    void loggedIn();

private:
    // The exit check of the password field: the whole login, step by step.
    fieldflow::Exit::Result login();
    // The login failed for good, or was cancelled: the window closes and the program ends.
    void end();
    void fillLoginList();
    // Throws LockRefused while the user works elsewhere.
    void lockUser(const QString &id);
    void applyAdministratorRule(store::Record &user, qint64 agentCount);
    bool takeConfiguration(store::Record &user);
    void takePortName(const store::Record &user);
    bool bindAgent(const store::Record &user);
    void warnOfClockBehindReports();
    void showProcessedMonth();
    void resumeDispatches();

    std::function<bool()> m_runFirstConfiguration;
    std::optional<store::UserLock> m_lock;
    std::chrono::milliseconds m_lockRetryInterval{200};
    LoginOutcome m_outcome = LoginOutcome::Stay;
};

} // namespace kalvestra::ui
