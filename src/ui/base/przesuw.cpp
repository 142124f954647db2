/*
 * Runs a toolbar whose buttons act on whichever form is active at the moment of the click. A click
 * looks the form up, calls its record-handling method and, for moves, turns the returned
 * Navigation code into a Refresh() that enables or disables buttons. Separately, the toolbar's
 * place goes to the INI file and back: Init() restores it or docks at the top, Destroy() saves it
 * and hides the toolbar. The main window and the context are held by reference and must outlive
 * the toolbar.
 */
#include "przesuw.h"

#include "core/context.h"
#include "core/inifile.h"
#include "ui/base/mform.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>

namespace kalvestra::ui {
namespace {

constexpr int PictureSize = 16;

// The index is the docking position stored in the INI file and must match DockTop, DockLeft,
// DockRight and DockBottom (0 to 3). Reordering would send stored places to other edges.
const std::array<Qt::ToolBarArea, 4> dockAreas
    = {Qt::TopToolBarArea, Qt::LeftToolBarArea, Qt::RightToolBarArea, Qt::BottomToolBarArea};

enum class Picture { First, Prior, Next, Last, New, Save, Restore, Close };

// The buttons' pictures, drawn so that the program carries no picture files.
QPixmap picture(Picture kind)
{
    QPixmap pixmap(PictureSize, PictureSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 1.5));
    p.setBrush(QColor(0, 0, 128));
    // x is the left edge of a triangle 6 wide and 10 high. With left true and x = 5 the tip is at
    // (5, 8) and the upright side at x = 11.
    const auto triangle = [&p](bool left, qreal x) {
        const QPolygonF points
            = left ? QPolygonF{{x + 6, 3}, {x + 6, 13}, {x, 8}} : QPolygonF{{x, 3}, {x, 13}, {x + 6, 8}};
        p.drawPolygon(points);
    };
    switch (kind) {
    case Picture::First:
        p.drawLine(QPointF(3, 3), QPointF(3, 13));
        triangle(true, 5);
        break;
    case Picture::Prior:
        triangle(true, 5);
        break;
    case Picture::Next:
        triangle(false, 5);
        break;
    case Picture::Last:
        triangle(false, 5);
        p.drawLine(QPointF(13, 3), QPointF(13, 13));
        break;
    case Picture::New:
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF{{3, 1}, {10, 1}, {13, 4}, {13, 15}, {3, 15}});
        p.drawLine(QPointF(10, 1), QPointF(10, 4));
        p.drawLine(QPointF(10, 4), QPointF(13, 4));
        break;
    case Picture::Save:
        p.drawRect(QRectF(2, 2, 12, 12));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5, 3, 6, 4));
        break;
    case Picture::Restore: {
        // The arc is open, and drawPath() would fill it with the current brush. It starts at 160
        // degrees on the left and sweeps 250 clockwise to -90, the bottom; the brush then returns
        // for the arrowhead at the start.
        p.setBrush(Qt::NoBrush);
        QPainterPath arc;
        arc.arcMoveTo(QRectF(3, 3, 10, 10), 160);
        arc.arcTo(QRectF(3, 3, 10, 10), 160, -250);
        p.drawPath(arc);
        p.setBrush(QColor(0, 0, 128));
        p.drawPolygon(QPolygonF{{1, 6}, {6, 6}, {3, 10}});
        break;
    }
    case Picture::Close:
        p.setPen(QPen(QColor(128, 0, 0), 2));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    }
    return pixmap;
}

} // namespace

przesuw::przesuw(QMainWindow &mainWindow, const Context &context, ActiveForm activeForm)
    : QToolBar(Caption, &mainWindow)
    , m_mainWindow(mainWindow)
    , m_context(context)
    , m_activeForm(std::move(activeForm))
{
    setObjectName(QStringLiteral("przesuw"));
    m_first = addButton(QStringLiteral("cmdFirst"), QStringLiteral("Pierwszy"), picture(Picture::First));
    m_prior = addButton(QStringLiteral("cmdPrior"), QStringLiteral("Poprzedni"), picture(Picture::Prior));
    m_next = addButton(QStringLiteral("cmdNext"), QStringLiteral("Następny"), picture(Picture::Next));
    m_last = addButton(QStringLiteral("cmdLast"), QStringLiteral("Ostatni"), picture(Picture::Last));
    m_new = addButton(QStringLiteral("cmdNew"), QStringLiteral("Nowy"), picture(Picture::New));
    m_save = addButton(QStringLiteral("cmdSave"), QStringLiteral("Zapisz"), picture(Picture::Save));
    m_restore = addButton(QStringLiteral("cmdRestore"), QStringLiteral("Przywróć"), picture(Picture::Restore));
    m_close = addButton(QStringLiteral("cmdClose"), QStringLiteral("Zamknij"), picture(Picture::Close));
    connect(m_first, &QAction::triggered, this, &przesuw::cmdFirstClick);
    connect(m_prior, &QAction::triggered, this, &przesuw::cmdPriorClick);
    connect(m_next, &QAction::triggered, this, &przesuw::cmdNextClick);
    connect(m_last, &QAction::triggered, this, &przesuw::cmdLastClick);
    connect(m_new, &QAction::triggered, this, &przesuw::cmdNewClick);
    connect(m_save, &QAction::triggered, this, &przesuw::cmdSaveClick);
    connect(m_restore, &QAction::triggered, this, &przesuw::cmdRestoreClick);
    connect(m_close, &QAction::triggered, this, &przesuw::cmdCloseClick);
    m_mainWindow.addToolBar(Qt::TopToolBarArea, this);
}

QAction *przesuw::addButton(const QString &name, const QString &tooltip, const QPixmap &pixmap)
{
    addSeparator();
    QAction *action = addAction(QIcon(pixmap), tooltip);
    action->setObjectName(name);
    action->setToolTip(tooltip);
    // The tool button exists only once the action is in the toolbar. It gets the same name, so the
    // widget can be found as well as the action.
    widgetForAction(action)->setObjectName(name);
    return action;
}

QAction *przesuw::button(const QString &name) const
{
    for (QAction *action : {m_first, m_prior, m_next, m_last, m_new, m_save, m_restore, m_close}) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

// A callback given to the constructor decides alone: when it returns null there is no fallback to
// the application's active window.
mform *przesuw::activeForm() const
{
    if (m_activeForm)
        return m_activeForm();
    return qobject_cast<mform *>(QApplication::activeWindow());
}

void przesuw::Init()
{
    if (!restorewindowpos())
        dock(DockTop);
}

void przesuw::Destroy()
{
    savewindowpos();
    hide();
}

void przesuw::savewindowpos()
{
    const QString path = m_context.iniFilePath();
    if (path.isEmpty())
        return;
    // The vertical coordinate comes first: a toolbar floating at x = 300, y = 120 is stored as
    // "120,300", one docked at the left as "1". The key is the window title, so changing the title
    // loses the stored place.
    const QString value
        = isFloating() ? QStringLiteral("%1,%2").arg(pos().y()).arg(pos().x()) : QString::number(dockPosition());
    writeIniValues(path, PositionSection, {{windowTitle(), value}});
}

bool przesuw::restorewindowpos()
{
    const QString path = m_context.iniFilePath();
    if (path.isEmpty())
        return false;
    const QString value = readIniSection(path, PositionSection).value(windowTitle()).left(PositionLength);
    if (value.isEmpty())
        return false;
    // A comma marks a floating place, its absence a docking position. "120,300" floats at top 120,
    // left 300; "2" docks at the right; "7" fails the range check, which keeps dock() from
    // throwing.
    const qsizetype comma = value.indexOf(u',');
    if (comma >= 0) {
        bool topRead = false;
        bool leftRead = false;
        const int top = value.left(comma).trimmed().toInt(&topRead);
        const int left = value.mid(comma + 1).trimmed().toInt(&leftRead);
        if (topRead && leftRead)
            floatAt(top, left);
    } else {
        bool read = false;
        const int position = value.trimmed().toInt(&read);
        if (read && position >= 0 && position < int(dockAreas.size()))
            dock(position);
    }
    // Also true when the value could not be used, so Init() does not dock at the top in that case.
    return true;
}

bool przesuw::oktosend() const
{
    const mform *form = activeForm();
    return form && !form->ctoolbar().isEmpty();
}

void przesuw::Refresh(const QString &condition)
{
    mform *form = activeForm();
    const mformModel *table = form ? form->table() : nullptr;
    // The condition can only add to what the table reports: "BOF" disables the backward moves, but
    // an empty condition does not enable them on the first row. An empty view is at both ends, so
    // all four moves are disabled.
    const bool beginning = condition == u"BOF" || (table && table->atBeginning());
    const bool end = condition == u"EOF" || (table && table->atEnd());
    m_first->setEnabled(!beginning);
    m_prior->setEnabled(!beginning);
    m_next->setEnabled(!end);
    m_last->setEnabled(!end);
    // Without a form the move buttons followed the condition alone, and the remaining buttons keep
    // their state.
    if (!form)
        return;
    if (form->lallowedits()) {
        m_new->setEnabled(form->lallownew());
        m_save->setEnabled(form->lallowedits());
        m_restore->setEnabled(form->lallowedits());
    }
    m_close->setEnabled(form->closable());
}

// position must be 0 to 3; at() throws std::out_of_range for others, including the Floating value
// that dockPosition() can return.
void przesuw::dock(int position)
{
    // A floating toolbar is a window of its own and must become a plain child again before the
    // main window lays it out. Changing the flags hides the widget, hence the show() at the end.
    if (isFloating())
        setWindowFlags(Qt::Widget);
    m_mainWindow.addToolBar(dockAreas.at(position), this);
    show();
}

void przesuw::floatAt(int top, int left)
{
    // Only a docked toolbar needs to be taken out of the layout and made a tool window; one
    // already floating is just moved. Both removeToolBar() and setParent() hide it, so show()
    // follows.
    if (!isFloating()) {
        m_mainWindow.removeToolBar(this);
        // A caption and no close box.
        setParent(&m_mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    }
    move(left, top);
    show();
}

int przesuw::dockPosition() const
{
    if (isFloating())
        return Floating;
    const auto found = std::find(dockAreas.cbegin(), dockAreas.cend(), m_mainWindow.toolBarArea(this));
    // Falls back to DockTop when the main window reports an area outside the table, as it does for
    // a toolbar it does not hold.
    return found != dockAreas.cend() ? int(found - dockAreas.cbegin()) : DockTop;
}

// Refreshes whatever the outcome: a code other than Beginning passes an empty condition, and the
// buttons then follow the table's pointer.
void przesuw::cmdFirstClick()
{
    if (mform *form = activeForm())
        Refresh(form->first() == Navigation::Beginning ? QStringLiteral("BOF") : QString());
}

void przesuw::cmdPriorClick()
{
    mform *form = activeForm();
    if (!form)
        return;
    const Navigation code = form->prior();
    // A cancelled move left the row as it was, so the buttons are not touched.
    if (code == Navigation::Beginning)
        Refresh(QStringLiteral("BOF"));
    else if (code == Navigation::Moved)
        Refresh();
}

void przesuw::cmdNextClick()
{
    mform *form = activeForm();
    if (!form)
        return;
    const Navigation code = form->next();
    if (code == Navigation::End)
        Refresh(QStringLiteral("EOF"));
    else if (code == Navigation::Moved)
        Refresh();
}

void przesuw::cmdLastClick()
{
    mform *form = activeForm();
    // Only End updates the buttons; after other codes they stay as they are.
    if (form && form->last() == Navigation::End)
        Refresh(QStringLiteral("EOF"));
}

void przesuw::cmdNewClick()
{
    if (mform *form = activeForm()) {
        Refresh(QStringLiteral("EOF"));
        form->addnew();
    }
}

void przesuw::cmdSaveClick()
{
    if (mform *form = activeForm())
        form->save();
}

void przesuw::cmdRestoreClick()
{
    if (mform *form = activeForm())
        form->restore();
}

// close() may be refused by the window, so the form can still be open afterwards.
void przesuw::cmdCloseClick()
{
    if (mform *form = activeForm())
        form->close();
}

} // namespace kalvestra::ui
