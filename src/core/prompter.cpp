/*
 * Gives Prompter's optional hooks empty defaults and lets BusyScope pair the start of work with
 * its end.
 */
#include "prompter.h"

namespace kalvestra {

Prompter::~Prompter() = default;

void Prompter::setBusy(bool) { }

void Prompter::showProgress(const QString &, int) { }

BusyScope::BusyScope(Prompter &prompter, QString title)
    : m_prompter(prompter)
    , m_title(std::move(title))
{
    m_prompter.setBusy(true);
    m_prompter.showProgress(m_title, 0);
}

BusyScope::~BusyScope()
{
    if (!m_title.isEmpty())
        m_prompter.showProgress(m_title, -1);
    m_prompter.setBusy(false);
}

void BusyScope::progress(int done, int total)
{
    // Integer division rounds down: 1 of 3 steps shows 33.
    if (!m_title.isEmpty() && total > 0)
        m_prompter.showProgress(m_title, 100 * done / total);
}

} // namespace kalvestra
