#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

class QUrl;

namespace kalvestra::ui {

// A new message in the user's mail client, with one file attached, shown for the user to complete
// and send; nothing is sent by the program itself.
class Mailer
{
public:
    virtual ~Mailer();

    // Throws Error when no mail client could be reached.
    virtual void compose(const QString &to, const QString &subject, const QString &body, const QString &attachment) = 0;
};

// The desktop's mail client: through `xdg-email` where the system has it; otherwise a draft
// message written beside the attachment (draftPath) and opened with the desktop's handler for
// such files, which shows it ready to be sent.
class DesktopMailer : public Mailer
{
public:
    // Opens a file or address with the desktop's handler; false when nothing took it.
    using Open = std::function<bool(const QUrl &)>;

    // `xdg-email` from the search path and the desktop's own handler.
    DesktopMailer();
    // The program given (empty: none, the draft then) and the handler given.
    DesktopMailer(const QString &xdgEmail, Open open);

    void compose(const QString &to, const QString &subject, const QString &body, const QString &attachment) override;

    // The draft of a message with the attachment `attachment`: its name with ".eml" in place of
    // its extension, in its folder.
    static QString draftPath(const QString &attachment);

private:
    QString m_xdgEmail;
    Open m_open;
};

// A message as a mail client opens it to be sent (RFC 5322, MIME): the subject encoded for any
// letters, the body as UTF-8 text, the file as an attachment under its name, marked unsent.
QByteArray mailDraft(const QString &to, const QString &subject, const QString &body, const QString &fileName,
                     const QByteArray &file, const QDateTime &date);

} // namespace kalvestra::ui
