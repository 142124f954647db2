#pragma once

#include <QTimer>
#include <QWidget>

class QEventLoop;
class QLabel;

namespace kalvestra::ui {

// A short notice in a small frameless window at the top right of the active window, gone at the
// next key press or mouse click anywhere in the application. One notice at a time: showing a
// text replaces the one shown.
class TransientNotice : public QWidget
{
    Q_OBJECT

public:
    explicit TransientNotice(QWidget *parent = nullptr);
    ~TransientNotice() override;

    // Shows the text and returns at once; the key or click that ends the notice goes on to its
    // target, so the user works on as if the notice were not there.
    void showText(const QString &text);
    // Shows the text and waits until a key is pressed or the mouse is clicked, or until timeoutMs
    // have passed (0: no time limit). The key or click that ends the wait is taken by the notice.
    void showAndWait(const QString &text, int timeoutMs);
    void dismiss();

    QString text() const;

Q_SIGNALS:
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void present(const QString &text);

    QLabel *m_label;
    QTimer m_timer;
    QEventLoop *m_wait = nullptr;
};

} // namespace kalvestra::ui
