#pragma once

#include <QString>

namespace kalvestra {

// The button sets of the program's message boxes, each answered by one of its buttons.
enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel, RetryCancel, AbortRetryIgnore };

enum class Icon { None, Information, Exclamation, Question, Stop };

enum class Answer { Ok, Yes, No, Cancel, Retry, Abort, Ignore };

struct Message
{
    QString text;
    QString title; // empty: the program's own title
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    int defaultButton = 0; // index within the set, the first button unless a window says otherwise
};

// The title of most of the program's messages.
inline const QString Dorventa = QStringLiteral("DORVENTA");

// A message with OK alone, no icon, under a title (the program's own when empty).
inline Message plainMessage(const QString &text, const QString &title = {}, Icon icon = Icon::None)
{
    return Message{text, title, Buttons::Ok, icon, 0};
}

// A message titled "DORVENTA".
inline Message dorventa(const QString &text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                        int defaultButton = 0)
{
    return Message{text, Dorventa, buttons, icon, defaultButton};
}

// A question answered Yes or No, with the question icon.
inline Message yesNo(const QString &text, const QString &title)
{
    return Message{text, title, Buttons::YesNo, Icon::Question, 0};
}

// Every message box, question and transient notice of the program goes through a Prompter,
// so that core code never touches widgets and tests can script the answers.
class Prompter
{
public:
    virtual ~Prompter();

    virtual Answer ask(const Message &message) = 0;
    // A notice that vanishes at the next key or click. timeoutMs 0: the program goes on at once and
    // the notice stays until then; above 0: the program waits until a key or click, or until the
    // time has passed.
    virtual void notify(const QString &text, int timeoutMs) = 0;
    // Long work begins (true) or ends (false), so that the user sees the program at work; the
    // calls nest. Use BusyScope rather than calling it. Nothing by default.
    virtual void setBusy(bool busy);
    // How far long work without a window of its own has got, in per cent, in a modal indicator
    // under `title` that nothing but the end of the work closes (-1). Use BusyScope rather than
    // calling it. Nothing by default.
    virtual void showProgress(const QString &title, int percent);
};

// The program at work from here to the end of the scope, also when the work throws.
class BusyScope
{
public:
    explicit BusyScope(Prompter &prompter)
        : m_prompter(prompter)
    {
        m_prompter.setBusy(true);
    }
    // With an indicator under `title` as well, at 0 per cent until progress() moves it, and gone
    // when the scope ends.
    BusyScope(Prompter &prompter, QString title);
    ~BusyScope();
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

    // `done` of the work's `total` steps are done: the indicator shows their share.
    void progress(int done, int total);

private:
    Prompter &m_prompter;
    QString m_title; // empty: no indicator
};

} // namespace kalvestra
