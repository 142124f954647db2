/*
 * Keeps the tables a window works on and passes each record operation to the current one. setTable
 * connects a table to the window once; table and selectTable then find it by name. The model calls
 * back through those connections to check the active control, report an error, refresh or close.
 * The window places itself when it is first shown.
 */
#include "mform.h"

#include <QScreen>

namespace kalvestra::ui {

mform::mform(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setWindowTitle(DefaultCaption);
}

void mform::setClosable(bool closable)
{
    m_closable = closable;
    // Changing a window flag hides a window already on screen, so it has to be shown again
    // afterwards.
    setWindowFlag(Qt::WindowCloseButtonHint, closable);
}

void mform::setTable(mformModel *table)
{
    m_current = table;
    // The current table is set before this test, so nullptr clears it and a known table becomes
    // current again without being connected twice, which would double each refresh.
    if (!table || m_tables.contains(table))
        return;
    m_tables.append(table);
    // Going through the window's own methods lets a check set later, or an override of Error,
    // still take effect.
    table->setWriteBuffer([this] { return writebuffer(); });
    table->setErrorHandler([this](const std::exception_ptr &error) { Error(error); });
    connect(table, &mformModel::refreshRequested, this, &mform::refreshform);
    connect(table, &mformModel::closeRequested, this, &QWidget::close);
}

mformModel *mform::table(const QString &name) const
{
    if (name.isEmpty())
        return m_current;
    for (const QPointer<mformModel> &table : m_tables) {
        // A destroyed model leaves a null pointer in the list, which is skipped here.
        if (table && table->def().name.compare(name, Qt::CaseInsensitive) == 0)
            return table;
    }
    return nullptr;
}

bool mform::selectTable(const QString &name)
{
    mformModel *found = table(name);
    // An unknown name leaves the current table as it was.
    if (found)
        m_current = found;
    return found != nullptr;
}

Navigation mform::last()
{
    return m_current ? m_current->last() : Navigation::Cancelled;
}

Navigation mform::next()
{
    return m_current ? m_current->next() : Navigation::Cancelled;
}

Navigation mform::prior()
{
    return m_current ? m_current->prior() : Navigation::Cancelled;
}

Navigation mform::first()
{
    return m_current ? m_current->first() : Navigation::Cancelled;
}

bool mform::addnew()
{
    return m_current && m_current->addnew();
}

bool mform::save()
{
    return m_current && m_current->save();
}

bool mform::writebuffer()
{
    // With no check set, the value counts as accepted.
    return !m_writeBuffer || m_writeBuffer();
}

bool mform::datachanged() const
{
    return m_current && m_current->datachanged();
}

Answer mform::asktosave()
{
    return m_current ? m_current->asktosave() : Answer::Cancel;
}

bool mform::isnewandempty() const
{
    return m_current && m_current->isnewandempty();
}

void mform::restore()
{
    if (m_current)
        m_current->restore();
}

void mform::refreshform()
{
    setUpdatesEnabled(false);
    refreshControls();
    setUpdatesEnabled(true);
}

void mform::Error(const std::exception_ptr &error)
{
    if (m_current)
        m_current->reportError(error);
}

void mform::showEvent(QShowEvent *event)
{
    // Later shows keep the place the user moved the window to.
    if (!m_centred) {
        centre();
        m_centred = true;
    }
    QDialog::showEvent(event);
}

void mform::centre()
{
    QRect area;
    if (const QWidget *owner = parentWidget())
        area = owner->window()->frameGeometry();
    else if (const QScreen *screen = this->screen())
        area = screen->availableGeometry();
    if (!area.isValid())
        return;
    QRect frame = frameGeometry();
    // For an owner of 800 x 600 at (100, 100), a frame of 400 x 300 goes to (300, 250).
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

} // namespace kalvestra::ui
