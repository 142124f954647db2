#pragma once

#include <QWidget>

class QPushButton;

namespace kalvestra::ui {

class mform;
class mformModel;

// The navigation buttons a window may carry among its controls: first, previous, next and last
// row of a table of the window, and closing the window. The buttons move the pointer directly
// (a changed row is written as it is left) and disable the moves that would lead nowhere.
class nawig : public QWidget
{
    Q_OBJECT

public:
    explicit nawig(QWidget *parent = nullptr);

    // The window's table the buttons move in, made current by each button; empty: the table
    // current in the window.
    const QString &tabzr() const { return m_tabzr; }
    void setTabzr(const QString &table) { m_tabzr = table; }

    QPushButton *cmdp() const { return m_cmdp; }
    QPushButton *cmdpop() const { return m_cmdpop; }
    QPushButton *cmdn() const { return m_cmdn; }
    QPushButton *cmdo() const { return m_cmdo; }
    QPushButton *cmdz() const { return m_cmdz; }

private:
    QPushButton *addButton(const QString &name, const QString &caption);
    mform *form() const;
    mformModel *table() const; // makes the table of tabzr current first
    void enableAll();
    void firstClicked();
    void priorClicked();
    void nextClicked();
    void lastClicked();

    QString m_tabzr;
    QPushButton *m_cmdp;
    QPushButton *m_cmdpop;
    QPushButton *m_cmdn;
    QPushButton *m_cmdo;
    QPushButton *m_cmdz;
};

} // namespace kalvestra::ui
