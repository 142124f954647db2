#pragma once

#include "core/fieldflow/formmodel.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QTabWidget;

namespace kalvestra::ui {

// The pages of a window's FormModel on the QTabWidget whose pages carry their names: the tabs
// show the model's captions and enabled states, and a tab the user chooses, by a click or by
// any other means Qt has, is handed on as the page chosen instead of changing the page; the
// model's page is brought forward by show(). The tab bar never takes the keyboard.
class PageTabs : public QObject
{
    Q_OBJECT

public:
    // chosen gets the name of the chosen tab's page; empty for a tab of no page.
    PageTabs(QWidget *window, const fieldflow::FormModel &model, std::function<void(const QString &)> chosen,
             QObject *parent);

    // Pages of the model that found no tab of their name.
    const QStringList &unbound() const { return m_unbound; }
    bool contains(const QString &page) const;
    void show(const QString &page);
    void showEnabled(const QString &page, bool enabled);
    void showCaption(const QString &page, const QString &caption);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tabChosen(int index);

    QPointer<QTabWidget> m_tabs;
    std::function<void(const QString &)> m_chosen;
    QStringList m_unbound;
};

} // namespace kalvestra::ui
