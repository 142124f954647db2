#pragma once

#include "core/prompter.h"

#include <QList>
#include <QStringList>
#include <QTest>
#include <functional>

namespace kalvestra::test {

// A Prompter that expects the program's messages and notices in a given order, each exactly
// (text, title, buttons, icon, default button), and gives each message the answer the test chose.
// The first message that differs from the script, or comes after its end, fails the running test
// and is answered so that the code under test can leave (Cancel, No or Abort where the set has
// it); a script not shown to its end fails the test when the prompter goes away.
class ScriptedPrompter final : public Prompter
{
public:
    ~ScriptedPrompter() override
    {
        if (!m_steps.isEmpty())
            fail(QStringLiteral("expected but not shown: %1").arg(describe(m_steps.first())));
    }

    void expect(const Message &message, Answer answer = Answer::Ok) { m_steps.append(Step{false, message, answer, 0}); }
    // The message, and what happens elsewhere while the user reads it (another workstation's work).
    void expect(const Message &message, Answer answer, std::function<void()> whileShown)
    {
        m_steps.append(Step{false, message, answer, 0, std::move(whileShown)});
    }

    void expectNotice(const QString &text, int timeoutMs)
    {
        m_steps.append(Step{true, Message{text, {}, Buttons::Ok, Icon::None, 0}, Answer::Ok, timeoutMs});
    }

    Answer ask(const Message &message) override
    {
        const Step shown{false, message, Answer::Ok, 0};
        if (m_steps.isEmpty() || !matches(m_steps.first(), shown)) {
            mismatch(shown);
            return escapeAnswer(message.buttons);
        }
        const Step step = m_steps.takeFirst();
        if (step.whileShown)
            step.whileShown();
        return step.answer;
    }

    void notify(const QString &text, int timeoutMs) override
    {
        const Step shown{true, Message{text, {}, Buttons::Ok, Icon::None, 0}, Answer::Ok, timeoutMs};
        if (m_steps.isEmpty() || !matches(m_steps.first(), shown)) {
            mismatch(shown);
            return;
        }
        m_steps.removeFirst();
    }

    // True when the whole script was shown and nothing outside it, and no work is left shown busy.
    bool done() const { return m_steps.isEmpty() && m_problems.isEmpty() && m_busy == 0; }

    void setBusy(bool busy) override { m_busy += busy ? 1 : -1; }
    // The indicator of long work is no message to expect: what it showed is kept in order.
    void showProgress(const QString &title, int percent) override { m_progress.append({title, percent}); }
    const QList<std::pair<QString, int>> &progress() const { return m_progress; }
    // How many busy scopes are open: the program shows itself at work while above 0.
    int busy() const { return m_busy; }

    QString problems() const { return m_problems.join(u'\n'); }

private:
    struct Step
    {
        bool notice;
        Message message;
        Answer answer;
        int timeoutMs;
        std::function<void()> whileShown = {};
    };

    static bool matches(const Step &expected, const Step &shown)
    {
        const Message &a = expected.message;
        const Message &b = shown.message;
        return expected.notice == shown.notice && a.text == b.text && a.title == b.title && a.buttons == b.buttons
            && a.icon == b.icon && a.defaultButton == b.defaultButton && expected.timeoutMs == shown.timeoutMs;
    }

    static QString describe(const Step &step)
    {
        const Message &m = step.message;
        if (step.notice)
            return QStringLiteral("notice \"%1\" for %2 ms").arg(m.text).arg(step.timeoutMs);
        return QStringLiteral("message \"%1\" title \"%2\" buttons %3 icon %4 default %5")
            .arg(m.text, m.title)
            .arg(static_cast<int>(m.buttons))
            .arg(static_cast<int>(m.icon))
            .arg(m.defaultButton);
    }

    static Answer escapeAnswer(Buttons buttons)
    {
        switch (buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::YesNo:
            return Answer::No;
        case Buttons::AbortRetryIgnore:
            return Answer::Abort;
        case Buttons::YesNoCancel:
        case Buttons::OkCancel:
        case Buttons::RetryCancel:
            return Answer::Cancel;
        }
        return Answer::Cancel;
    }

    void mismatch(const Step &shown)
    {
        const QString expected = m_steps.isEmpty() ? QStringLiteral("nothing") : describe(m_steps.first());
        fail(QStringLiteral("shown: %1\nexpected: %2").arg(describe(shown), expected));
    }

    void fail(const QString &problem)
    {
        m_problems.append(problem);
        // A test function records one failure; later ones are kept in problems().
        if (!QTest::currentTestFailed())
            QTest::qFail(qPrintable(problem), __FILE__, __LINE__);
    }

    QList<Step> m_steps;
    QStringList m_problems;
    QList<std::pair<QString, int>> m_progress;
    int m_busy = 0;
};

} // namespace kalvestra::test
