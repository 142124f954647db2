/*
 * Prepares a mail with the package attached, either by running xdg-email or by writing a draft
 * file. compose() chooses: with xdg-email present and a mail client named by the desktop it hands
 * over the texts and the attachment's path; otherwise it reads the attachment, has mailDraft()
 * build the message and saves that beside the attachment. The helpers at the top encode the parts
 * of the draft. Failures to read or write are thrown as Error, while a failed xdg-email comes back
 * as a Message for the caller to show.
 */
#include "ui/wyk_expa/mailer.h"

#include "core/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace kalvestra::ui {

namespace {

const QByteArray Crlf = QByteArrayLiteral("\r\n");
// Never met in base64 lines, which have no '_' and no '-' in them.
const QByteArray Boundary = QByteArrayLiteral("=_kalvestra_package_=");
// UTF-8 bytes per encoded word: "=?UTF-8?B?" + 48 base64 characters + "?=" stays within a line
// after "Subject: ".
constexpr int WordBytes = 36;
// The longest base64 line MIME allows, not counting its line end.
constexpr int Base64Line = 76;

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray lines;
    // Room for a line end per full line and one more for the rest: 100 bytes give 136 characters,
    // in lines of 76 and 60, and 140 bytes are reserved.
    lines.reserve(encoded.size() + encoded.size() / Base64Line * 2 + 2);
    for (qsizetype at = 0; at < encoded.size(); at += Base64Line)
        lines += encoded.mid(at, Base64Line) + Crlf;
    return lines;
}

// The text as encoded words, none splitting a character, folded onto lines of their own.
QByteArray encodedWords(const QString &text)
{
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype at = 0; at < text.size();) {
        // A surrogate pair is taken as one character; its halves converted one by one would not
        // give valid UTF-8.
        const qsizetype length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QByteArray character = text.mid(at, length).toUtf8();
        // A character that no longer fits starts the next word: after 35 ASCII letters a two-byte
        // "ż" would make 37 bytes, so the word closes at 35.
        if (chunk.size() + character.size() > WordBytes) {
            words << chunk;
            chunk.clear();
        }
        chunk += character;
        at += length;
    }
    // An empty text still gives one word, so that the header is not left without a value.
    if (!chunk.isEmpty() || words.isEmpty())
        words << chunk;
    QByteArrayList encoded;
    for (const QByteArray &word : std::as_const(words))
        encoded << QByteArrayLiteral("=?UTF-8?B?") + word.toBase64() + QByteArrayLiteral("?=");
    // The space after the line end marks a continued header line; readers drop it between two
    // encoded words, so the text joins up without a gap.
    return encoded.join(Crlf + ' ');
}

// A parameter of a MIME header for a file name: quoted where it is plain ASCII, otherwise in the
// extended form for any letters.
QByteArray fileParameter(const QByteArray &parameter, const QString &name)
{
    // A quote or a backslash would need escaping inside the quotes, so such names take the
    // extended form too, as does an empty one.
    bool plain = !name.isEmpty();
    for (const QChar c : name)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7f && c != u'"' && c != u'\\';
    if (plain)
        return parameter + QByteArrayLiteral("=\"") + name.toLatin1() + '"';
    // The characters listed may stand unescaped in this form; a space or a Polish letter becomes
    // percent codes, "ż.pak" giving "%C5%BC.pak".
    return parameter + QByteArrayLiteral("*=UTF-8''") + QUrl::toPercentEncoding(name, "!#$&+^`|");
}

} // namespace

Mailer::~Mailer() = default;

// With an empty `xdgEmail` compose() calls `open`, so it must hold a function then.
DesktopMailer::DesktopMailer(const QString &xdgEmail, const QString &xdgMime, Open open, int waitMs)
    : m_xdgEmail(xdgEmail)
    , m_xdgMime(xdgMime)
    , m_open(std::move(open))
    , m_waitMs(waitMs)
{ }

QString DesktopMailer::draftPath(const QString &attachment)
{
    const QFileInfo file(attachment);
    const QString name = file.fileName();
    // A dot in first place does not start an extension: "a.b.pak" gives "a.b.eml", but ".pak"
    // gives ".pak.eml".
    const qsizetype dot = name.lastIndexOf(u'.');
    return QDir(file.path()).filePath((dot > 0 ? name.left(dot) : name) + QStringLiteral(".eml"));
}

Message draftSavedMessage(const QString &path)
{
    return Message{QStringLiteral("Nie znaleziono programu pocztowego.\rWiadomość z załączoną paczką zapisano w "
                                  "pliku:\r%1\rMożna ją otworzyć w programie pocztowym i wysłać.")
                       .arg(QDir::toNativeSeparators(path)),
                   {},
                   Buttons::Ok,
                   Icon::Information,
                   0};
}

std::optional<Message> DesktopMailer::compose(const QString &to, const QString &subject, const QString &body,
                                              const QString &attachment)
{
    if (!m_xdgEmail.isEmpty() && mailClientNamed()) {
        // No draft is written on this way, not even when xdg-email fails; the user is then pointed
        // to the attachment itself.
        return runXdgEmail({QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--body"),
                            body, QStringLiteral("--attach"), attachment, to},
                           attachment);
    }
    QFile package(attachment);
    if (!package.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Nie można odczytać pliku ") + QDir::toNativeSeparators(attachment));
    const QByteArray draft = mailDraft(to, subject, body, QFileInfo(attachment).fileName(), package.readAll(),
                                       QDateTime::currentDateTime());
    // Made absolute for the file URL and so that the user is told the full place.
    const QString path = QFileInfo(draftPath(attachment)).absoluteFilePath();
    // The draft replaces an earlier one only at commit(); a failed write leaves that one as it
    // was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(draft) != draft.size() || !file.commit())
        throw Error(QStringLiteral("Nie można zapisać pliku ") + QDir::toNativeSeparators(path));
    // Where xdg-email is, the desktop named no mail client, and its handler for the draft would not be one either.
    if (m_xdgEmail.isEmpty() && m_open(QUrl::fromLocalFile(path)))
        return std::nullopt;
    return draftSavedMessage(path);
}

bool DesktopMailer::mailClientNamed() const
{
    if (m_xdgMime.isEmpty())
        return false;
    QProcess query;
    query.setStandardErrorFile(QProcess::nullDevice());
    query.start(m_xdgMime,
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
    // False also when the program could not be started. The second wait lets a killed process end
    // before `query` is destroyed.
    if (!query.waitForFinished(m_waitMs)) {
        query.kill();
        query.waitForFinished();
        return false;
    }
    // A clean exit is not enough: with no client set xdg-mime may succeed and print nothing.
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0
        && !query.readAllStandardOutput().trimmed().isEmpty();
}

std::optional<Message> DesktopMailer::runXdgEmail(const QStringList &arguments, const QString &attachment) const
{
    // Left running past the wait, the process must outlive this call and is freed when it ends.
    // Its output goes nowhere, so that a client writing much to it is never stopped by a full pipe.
    auto process = std::make_unique<QProcess>();
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(m_xdgEmail, arguments);
    QString reason;
    if (!process->waitForStarted(m_waitMs)) {
        reason = QStringLiteral("nie można go uruchomić");
    } else if (!process->waitForFinished(m_waitMs)) {
        // Connected before the pointer is released, so that the process has an owner throughout;
        // the deletion itself needs this thread's event loop.
        QObject::connect(process.get(), &QProcess::finished, process.get(), &QObject::deleteLater);
        process.release();
        return std::nullopt;
    } else if (process->exitStatus() != QProcess::NormalExit) {
        reason = QStringLiteral("przerwał pracę");
    } else if (process->exitCode() == 0) {
        return std::nullopt;
    } else {
        // The exit codes xdg-email documents.
        static const QStringList reasons{
            QStringLiteral("błędne polecenie"),
            QStringLiteral("nie znaleziono załączonego pliku"),
            QStringLiteral("brak programu potrzebnego do otwarcia wiadomości"),
            QStringLiteral("program pocztowy nie wykonał polecenia"),
            QStringLiteral("brak prawa odczytu załączonego pliku"),
        };
        const int code = process->exitCode();
        reason = QStringLiteral("kod %1").arg(code);
        // The list starts at code 1, so code 3 reads entry 2; a code outside the list is shown as
        // its number alone.
        if (code >= 1 && code <= reasons.size())
            reason += QStringLiteral(" – ") + reasons.at(code - 1);
    }
    return Message{QStringLiteral("Nie udało się otworzyć nowej wiadomości w programie pocztowym (xdg-email: %1).\r"
                                  "Paczkę można dołączyć do wiadomości samodzielnie. Jest w pliku:\r%2")
                       .arg(reason, QDir::toNativeSeparators(attachment)),
                   {},
                   Buttons::Ok,
                   Icon::Exclamation,
                   0};
}

// Builds the headers, then the text part, then the file part. `to` goes in unencoded and must be a
// single line.
QByteArray mailDraft(const QString &to, const QString &subject, const QString &body, const QString &fileName,
                     const QByteArray &file, const QDateTime &date)
{
    QByteArray message;
    message += QByteArrayLiteral("To: ") + to.toUtf8() + Crlf;
    message += QByteArrayLiteral("Subject: ") + encodedWords(subject) + Crlf;
    message += QByteArrayLiteral("Date: ") + date.toString(Qt::RFC2822Date).toLatin1() + Crlf;
    message += QByteArrayLiteral("MIME-Version: 1.0") + Crlf;
    // The mail client opens the message for sending, not as one received.
    message += QByteArrayLiteral("X-Unsent: 1") + Crlf;
    message += QByteArrayLiteral("Content-Type: multipart/mixed;") + Crlf + QByteArrayLiteral(" boundary=\"") + Boundary
        + '"' + Crlf;
    // The empty line ends the headers; each part below has one of its own for the same reason.
    message += Crlf;

    message += "--" + Boundary + Crlf;
    message += QByteArrayLiteral("Content-Type: text/plain; charset=UTF-8") + Crlf;
    message += QByteArrayLiteral("Content-Transfer-Encoding: base64") + Crlf;
    message += Crlf;
    message += base64Lines(body.toUtf8());

    message += "--" + Boundary + Crlf;
    // The name is given here and again as "filename" below, as mail clients differ in which they
    // read.
    message += QByteArrayLiteral("Content-Type: application/octet-stream;") + Crlf + ' '
        + fileParameter("name", fileName) + Crlf;
    message += QByteArrayLiteral("Content-Transfer-Encoding: base64") + Crlf;
    message += QByteArrayLiteral("Content-Disposition: attachment;") + Crlf + ' ' + fileParameter("filename", fileName)
        + Crlf;
    message += Crlf;
    message += base64Lines(file);

    // The trailing "--" marks the end of the last part.
    message += "--" + Boundary + "--" + Crlf;
    return message;
}

} // namespace kalvestra::ui
