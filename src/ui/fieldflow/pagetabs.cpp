/*
 * Ties the model's pages to tabs by object name and keeps choosing a page apart from showing it. A
 * left press on an enabled tab is caught by the event filter and goes to tabChosen(), which only
 * calls the callback with the page's name; the page comes forward through show(). Changes of page
 * made by Qt reach the same callback through currentChanged.
 */
#include "ui/fieldflow/pagetabs.h"

#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

namespace kalvestra::ui {

PageTabs::PageTabs(QWidget *window, const fieldflow::FormModel &model, std::function<void(const QString &)> chosen,
                   QObject *parent)
    : QObject(parent)
    , m_chosen(std::move(chosen))
{
    for (const QString &page : model.pageNames()) {
        QWidget *widget = window ? window->findChild<QWidget *>(page) : nullptr;
        // A page of a QTabWidget sits in its stack of pages.
        auto *tabs = widget
            ? qobject_cast<QTabWidget *>(widget->parentWidget() ? widget->parentWidget()->parentWidget() : nullptr)
            : nullptr;
        if (!tabs || tabs->indexOf(widget) < 0) {
            m_unbound.append(page);
            continue;
        }
        m_tabs = tabs;
        const int index = tabs->indexOf(widget);
        tabs->setTabText(index, model.caption(page));
        tabs->setTabEnabled(index, model.isPageEnabled(page));
    }
    if (!m_tabs)
        return;
    // The tab bar never takes the keyboard: the focus stays on the fields.
    m_tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
    m_tabs->tabBar()->installEventFilter(this);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    // Connected after the loop above, because disabling the current tab there can make Qt move to
    // another one, which nobody chose.
    connect(m_tabs, &QTabWidget::currentChanged, this, &PageTabs::tabChosen);
}

bool PageTabs::contains(const QString &page) const
{
    // findChild() takes a null name to mean any child, hence the test for an empty page.
    return m_tabs && !page.isEmpty() && m_tabs->findChild<QWidget *>(page);
}

void PageTabs::show(const QString &page)
{
    // Bringing another page forward emits currentChanged, so the callback runs inside this call;
    // it does not when the page is already current.
    if (contains(page))
        m_tabs->setCurrentWidget(m_tabs->findChild<QWidget *>(page));
}

void PageTabs::showEnabled(const QString &page, bool enabled)
{
    if (!m_tabs)
        return;
    if (QWidget *widget = m_tabs->findChild<QWidget *>(page))
        m_tabs->setTabEnabled(m_tabs->indexOf(widget), enabled);
}

void PageTabs::showCaption(const QString &page, const QString &caption)
{
    if (!m_tabs)
        return;
    if (QWidget *widget = m_tabs->findChild<QWidget *>(page))
        m_tabs->setTabText(m_tabs->indexOf(widget), caption);
}

bool PageTabs::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_tabs || watched != m_tabs->tabBar())
        return false;
    // A click on a tab asks for the page; the tab bar must not change it by itself, neither on
    // the press nor on the release.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const int index = m_tabs->tabBar()->tabAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index >= 0 && m_tabs->isTabEnabled(index))
            tabChosen(index);
        // Consumed whatever was hit, so a right click or a disabled tab does nothing.
        return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

void PageTabs::tabChosen(int index)
{
    // Qt reports index -1 when no page is left; widget(-1) is null and the callback gets an empty
    // name.
    if (m_tabs)
        m_chosen(m_tabs->widget(index) ? m_tabs->widget(index)->objectName() : QString());
}

} // namespace kalvestra::ui
