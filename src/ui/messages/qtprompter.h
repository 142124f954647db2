#pragma once

#include "core/prompter.h"
#include "ui/messages/transientnotice.h"

#include <memory>

namespace kalvestra::ui {

// The program's messages as modal message boxes with the Windows button sets in Polish, in the
// Windows order whatever the desktop's own order, and its notices as one TransientNotice.
class QtPrompter final : public Prompter
{
public:
    // The program's own title, used for a message without a title of its own.
    static inline const QString ProgramTitle = QStringLiteral("KALVESTRA");

    QtPrompter();
    ~QtPrompter() override;

    // An empty title is the program's own; any other title, a single blank too, is shown as it
    // is. An index of a default button outside the set falls back to the first button. Carriage
    // returns break lines, as they do in the messages' texts.
    Answer ask(const Message &message) override;
    // timeoutMs 0: shown and returns at once, the notice vanishing at the next key or click;
    // above 0: waits until a key or click or until the time has passed, whichever comes first.
    void notify(const QString &text, int timeoutMs) override;
    // The wait cursor over every window of the program while busy; a message asked meanwhile
    // shows the ordinary cursor, as it waits for the user.
    void setBusy(bool busy) override;
    // A small window modal to the whole program, titled, with the bar alone: no button, no close
    // box, Esc does nothing; -1 closes it.
    void showProgress(const QString &title, int percent) override;

    const TransientNotice &notice() const { return m_notice; }

private:
    class ProgressWindow;

    TransientNotice m_notice;
    std::unique_ptr<ProgressWindow> m_progress;
};

} // namespace kalvestra::ui
