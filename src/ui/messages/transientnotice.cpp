#include "transientnotice.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

namespace kalvestra::ui {

TransientNotice::TransientNotice(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("TransientNotice"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setForegroundRole(QPalette::ToolTipText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(m_label);

    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TransientNotice::dismiss);
}

TransientNotice::~TransientNotice()
{
    qApp->removeEventFilter(this);
    if (m_wait)
        m_wait->quit();
}

void TransientNotice::showText(const QString &text)
{
    present(text);
    // The caller often goes on with long work at once ("Proszę czekać"): let the notice paint first.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TransientNotice::showAndWait(const QString &text, int timeoutMs)
{
    present(text);
    // With no window of the program active (at start-up) the notice itself takes the keys.
    if (!QApplication::activeWindow())
        activateWindow();
    if (timeoutMs > 0)
        m_timer.start(timeoutMs);
    QEventLoop *const outer = m_wait;
    QEventLoop wait;
    m_wait = &wait;
    wait.exec();
    // A wait begun while another one ran ends both: it is the same notice.
    m_wait = outer;
    if (outer)
        outer->quit();
}

void TransientNotice::dismiss()
{
    m_timer.stop();
    qApp->removeEventFilter(this);
    hide();
    if (m_wait)
        m_wait->quit();
    Q_EMIT dismissed();
}

QString TransientNotice::text() const
{
    return m_label->text();
}

bool TransientNotice::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        if (m_wait) {
            // Claimed, so that no shortcut fires: the key press that follows ends the wait.
            event->accept();
            return true;
        }
        dismiss();
        return false;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress: {
        const bool taken = m_wait != nullptr;
        dismiss();
        return taken;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void TransientNotice::present(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    m_label->setText(shown);
    m_timer.stop();
    adjustSize();
    const QWidget *anchor = QApplication::activeWindow();
    const QRect area = anchor && anchor != this ? anchor->frameGeometry() : screen()->availableGeometry();
    move(area.right() - width() - 16, area.top() + 16);
    qApp->installEventFilter(this);
    show();
    raise();
}

} // namespace kalvestra::ui
