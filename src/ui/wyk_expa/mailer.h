#pragma once

#include "core/prompter.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class QUrl;

namespace kalvestra::ui {

// A new message in the user's mail client, with one file attached, shown for the user to complete
// and send; nothing is sent by the program itself.
class Mailer
{
public:
    virtual ~Mailer();

    // What the user is to be told, for the caller to show: where the message was saved when no
    // mail client took it, or why the mail client failed; nothing when the message is open in the
    // mail client. Throws Error when the attachment cannot be read or the draft cannot be written.
    virtual std::optional<Message> compose(const QString &to, const QString &subject, const QString &body,
                                           const QString &attachment)
        = 0;
};

// The desktop's mail client through `xdg-email`, when the desktop names a mail client for mailto
// addresses (`xdg-mime`): without one xdg-email would hand the message to a web browser, which
// drops the attachment. With no mail client named, a draft message is written beside the
// attachment (draftPath) and the user told where it is. Where the system has no xdg-email, the
// draft is opened with the desktop's handler for such files, which shows it ready to be sent.
class DesktopMailer : public Mailer
{
public:
    // Opens a file or address with the desktop's handler; false when nothing took it.
    using Open = std::function<bool(const QUrl &)>;

    // How long xdg-email is waited for. A mail client it starts may keep it running for as long as
    // the client is open: still running then, it is left to run, as the message is on its way.
    static constexpr int DefaultWaitMs = 5000;

    // `xdg-email` and `xdg-mime` from the search path and the desktop's own handler.
    DesktopMailer();
    // The programs given (empty: not on this system) and the handler given.
    DesktopMailer(const QString &xdgEmail, const QString &xdgMime, Open open, int waitMs = DefaultWaitMs);

    std::optional<Message> compose(const QString &to, const QString &subject, const QString &body,
                                   const QString &attachment) override;

    // The draft of a message with the attachment `attachment`: its name with ".eml" in place of
    // its extension, in its folder.
    static QString draftPath(const QString &attachment);

private:
    bool mailClientNamed() const;
    std::optional<Message> runXdgEmail(const QStringList &arguments, const QString &attachment) const;

    QString m_xdgEmail;
    QString m_xdgMime;
    Open m_open;
    int m_waitMs;
};

// What the user is told when the message went into a draft file at `path` instead of a mail client.
Message draftSavedMessage(const QString &path);

// A message as a mail client opens it to be sent (RFC 5322, MIME): the subject encoded for any
// letters, the body as UTF-8 text, the file as an attachment under its name, marked unsent.
QByteArray mailDraft(const QString &to, const QString &subject, const QString &body, const QString &fileName,
                     const QByteArray &file, const QDateTime &date);

} // namespace kalvestra::ui
