/*
 * Lays out four move buttons and a close button, and drives a table of the window that holds them.
 * Each move fetches the model from that window, moves its pointer, sets which buttons stay enabled
 * and last has the window refresh. When the enclosing window is not an mform, the moves do
 * nothing.
 */
#include "nawig.h"

#include "ui/base/mform.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace kalvestra::ui {

nawig::nawig(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("nawig"));
    new QHBoxLayout(this);
    m_cmdp = addButton(QStringLiteral("cmdp"), QStringLiteral("|<"));
    m_cmdpop = addButton(QStringLiteral("cmdpop"), QStringLiteral("<"));
    m_cmdn = addButton(QStringLiteral("cmdn"), QStringLiteral(">"));
    m_cmdo = addButton(QStringLiteral("cmdo"), QStringLiteral(">|"));
    m_cmdz = addButton(QStringLiteral("cmdz"), QStringLiteral("Zakończ"));
    connect(m_cmdp, &QPushButton::clicked, this, &nawig::firstClicked);
    connect(m_cmdpop, &QPushButton::clicked, this, &nawig::priorClicked);
    connect(m_cmdn, &QPushButton::clicked, this, &nawig::nextClicked);
    connect(m_cmdo, &QPushButton::clicked, this, &nawig::lastClicked);
    connect(m_cmdz, &QPushButton::clicked, this, [this] { window()->close(); });
}

QPushButton *nawig::addButton(const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    // Push buttons in a dialog are auto-default, so without this Enter could trigger a move.
    button->setAutoDefault(false);
    layout()->addWidget(button);
    return button;
}

mform *nawig::form() const
{
    return qobject_cast<mform *>(window());
}

// Null when there is no form. A non-null result proves form() is non-null too, so the click
// handlers use form() unchecked afterwards.
mformModel *nawig::table() const
{
    mform *window = form();
    if (!window)
        return nullptr;
    if (!m_tabzr.isEmpty())
        window->selectTable(m_tabzr);
    return window->table();
}

void nawig::enableAll()
{
    for (QPushButton *button : {m_cmdp, m_cmdpop, m_cmdn, m_cmdo, m_cmdz})
        button->setEnabled(true);
}

void nawig::firstClicked()
{
    mformModel *rows = table();
    if (!rows)
        return;
    rows->goTop();
    m_cmdp->setEnabled(false);
    m_cmdpop->setEnabled(false);
    m_cmdo->setEnabled(true);
    m_cmdn->setEnabled(true);
    form()->refreshform();
}

void nawig::priorClicked()
{
    mformModel *rows = table();
    if (!rows)
        return;
    rows->skip(-1);
    // The beginning shows only on a step beyond it: from the second row, one press lands on the
    // first with isBof() false, and the next press sets the mark, so goTop() returns to the row
    // and the button is disabled.
    if (rows->isBof()) {
        rows->goTop();
        m_cmdpop->setEnabled(false);
    } else {
        enableAll();
    }
    form()->refreshform();
}

void nawig::nextClicked()
{
    mformModel *rows = table();
    if (!rows)
        return;
    rows->skip(1);
    // Past the last row there is no current row, so goBottom() steps back onto one before the
    // window refreshes.
    if (rows->isEof()) {
        rows->goBottom();
        m_cmdn->setEnabled(false);
        m_cmdo->setEnabled(false);
    } else {
        enableAll();
    }
    form()->refreshform();
}

void nawig::lastClicked()
{
    mformModel *rows = table();
    if (!rows)
        return;
    rows->goBottom();
    m_cmdo->setEnabled(false);
    m_cmdn->setEnabled(false);
    m_cmdp->setEnabled(true);
    m_cmdpop->setEnabled(true);
    form()->refreshform();
}

} // namespace kalvestra::ui
