#include "qtprompter.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace kalvestra::ui {
namespace {

using Choice = std::pair<Answer, QString>;

QList<Choice> choicesOf(Buttons buttons)
{
    const Choice ok{Answer::Ok, QStringLiteral("OK")};
    const Choice yes{Answer::Yes, QStringLiteral("Tak")};
    const Choice no{Answer::No, QStringLiteral("Nie")};
    const Choice cancel{Answer::Cancel, QStringLiteral("Anuluj")};
    const Choice retry{Answer::Retry, QStringLiteral("Ponów próbę")};
    const Choice abort{Answer::Abort, QStringLiteral("Przerwij")};
    const Choice ignore{Answer::Ignore, QStringLiteral("Ignoruj")};
    switch (buttons) {
    case Buttons::Ok:
        return {ok};
    case Buttons::YesNo:
        return {yes, no};
    case Buttons::YesNoCancel:
        return {yes, no, cancel};
    case Buttons::OkCancel:
        return {ok, cancel};
    case Buttons::RetryCancel:
        return {retry, cancel};
    case Buttons::AbortRetryIgnore:
        return {abort, retry, ignore};
    }
    return {ok};
}

QMessageBox::Icon iconOf(Icon icon)
{
    switch (icon) {
    case Icon::None:
        return QMessageBox::NoIcon;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Stop:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

QString withLineBreaks(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
}

// The texts break their lines where they mean to: the box is as wide as its longest line, and
// wraps only when a line would not fit on the screen.
bool keepLines(QMessageBox &box)
{
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!label || !label->wordWrap())
        return false;
    const QFontMetrics metrics(label->font());
    int longest = 0;
    for (const QString &line : box.text().split(u'\n'))
        longest = std::max(longest, metrics.horizontalAdvance(line));
    const QScreen *screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().width() * 9 / 10 : 1000;
    if (longest + box.width() - label->width() >= room)
        return false;
    label->setWordWrap(false);
    box.setMinimumSize(0, 0);
    box.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    box.layout()->activate();
    box.setFixedSize(box.layout()->totalSizeHint());
    return true;
}

// A message box that keeps the lines of its text. Qt's box wraps them at about half the screen
// whenever it lays itself out; once the lines are kept, its own sizing is left out.
class MessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest && m_kept)
            return QDialog::event(event);
        const bool result = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest)
            m_kept = keepLines(*this);
        return result;
    }
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        m_kept = keepLines(*this);
    }

private:
    bool m_kept = false;
};

// Keys the window system queued before a box was on screen were meant for the window under it:
// an Enter typed ahead of a second warning would answer it unread. While it is alive, every key
// from the window system (one with a timestamp) is dropped; keys the program itself sends have none.
class TypedAheadKeys : public QObject
{
public:
    TypedAheadKeys() { qApp->installEventFilter(this); }

    // Takes in what the window system has queued until now, and drops its keys.
    void drop()
    {
        QGuiApplication::sync(); // a round trip to an X server: what it holds comes in
        QCoreApplication::processEvents();
        qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return static_cast<QKeyEvent *>(event)->timestamp() != 0;
        default:
            return false;
        }
    }
};

} // namespace

// The indicator of long work: the work ends it, never the user.
class QtPrompter::ProgressWindow : public QDialog
{
public:
    ProgressWindow()
        : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
        , m_bar(new QProgressBar(this))
    {
        setObjectName(QStringLiteral("PostepPracy"));
        setWindowModality(Qt::ApplicationModal);
        m_bar->setObjectName(QStringLiteral("postep"));
        m_bar->setRange(0, 100);
        m_bar->setMinimumWidth(m_bar->fontMetrics().averageCharWidth() * 48);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(m_bar);
    }

    void display(const QString &title, int percent)
    {
        setWindowTitle(title);
        m_bar->setValue(percent);
        if (!isVisible()) {
            const QWidget *anchor = QApplication::activeWindow();
            adjustSize();
            const QRect area = anchor ? anchor->frameGeometry() : screen()->availableGeometry();
            move(area.center() - rect().center());
            QDialog::show();
        }
        // The work goes on in this thread: the window is painted now or not at all.
        m_bar->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    // Esc and the window's closing would reject it: the work is not to be cancelled.
    void reject() override { }

private:
    QProgressBar *m_bar;
};

QtPrompter::QtPrompter() = default;

QtPrompter::~QtPrompter() = default;

Answer QtPrompter::ask(const Message &message)
{
    // A message right after another finds no active window while the one under them is still
    // being activated again: the modal window waiting for the answers is the one to go back to.
    QWidget *active = QApplication::activeWindow();
    if (!active)
        active = QApplication::activeModalWidget();
    const QPointer<QWidget> window = active;
    const QPointer<QWidget> focus = QApplication::focusWidget() ? QApplication::focusWidget()
        : active                                                ? active->focusWidget()
                                                                : nullptr;
    MessageBox box(window);
    box.setWindowTitle(message.title.isEmpty() ? ProgramTitle : message.title);
    box.setTextFormat(Qt::PlainText);
    box.setText(withLineBreaks(message.text));
    box.setIcon(iconOf(message.icon));
    // A reader of the screen says the title and then the whole text.
    box.setAccessibleName(box.windowTitle());
    box.setAccessibleDescription(box.text());

    // One role for every button keeps them in the order added on every desktop.
    const QList<Choice> choices = choicesOf(message.buttons);
    QList<QPushButton *> buttons;
    for (const Choice &choice : choices)
        buttons.append(box.addButton(choice.second, QMessageBox::ActionRole));
    const qsizetype defaultIndex
        = message.defaultButton >= 0 && message.defaultButton < buttons.size() ? message.defaultButton : 0;
    box.setDefaultButton(buttons.at(defaultIndex));
    // Esc and the close button answer Cancel where the set has it and OK when OK stands alone;
    // the other sets have to be answered by a button.
    for (qsizetype i = 0; i < choices.size(); ++i) {
        if (choices.at(i).first == Answer::Cancel || message.buttons == Buttons::Ok)
            box.setEscapeButton(buttons.at(i));
    }

    // The keys typed before the box showed are dropped once it is shown, within its own loop.
    TypedAheadKeys typedAhead;
    QTimer::singleShot(0, &box, [&typedAhead] { typedAhead.drop(); });
    // A question in the middle of long work waits for the user: the ordinary cursor over it.
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy)
        QGuiApplication::restoreOverrideCursor();
    // The keyboard goes back where it was, also where no window manager hands it back.
    if (window && window->isVisible())
        window->activateWindow();
    if (focus && focus->isVisible())
        focus->setFocus(Qt::OtherFocusReason);
    const qsizetype clicked = buttons.indexOf(box.clickedButton());
    return clicked >= 0 ? choices.at(clicked).first : choices.at(defaultIndex).first;
}

void QtPrompter::setBusy(bool busy)
{
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void QtPrompter::showProgress(const QString &title, int percent)
{
    if (percent < 0) {
        m_progress.reset();
        return;
    }
    if (!m_progress)
        m_progress = std::make_unique<ProgressWindow>();
    m_progress->display(title, percent);
}

void QtPrompter::notify(const QString &text, int timeoutMs)
{
    if (timeoutMs > 0)
        m_notice.showAndWait(text, timeoutMs);
    else
        m_notice.showText(text);
}

} // namespace kalvestra::ui
