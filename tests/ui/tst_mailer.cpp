/*
 * Checks what ui::DesktopMailer::compose() leaves behind: the message it returns for the user, the
 * .eml draft beside the package, and the arguments that a fake xdg-email wrote down. For the
 * length of a test, PATH is one fresh temporary folder, so the programs found there are the shell
 * scripts which the test has written into it. Tests that need a given program path, opener or wait
 * hand them to the mailer's constructor instead. A draft is read back by taking it apart: the head
 * is unfolded, the boundary read from Content-Type, the parts cut out and their base64 decoded.
 */
#include "support/filebytes.h"
#include "ui/wyk_expa/mailer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace kalvestra;

namespace {

const QString Recipient = QStringLiteral("wpisz-adres-odbiorcy@kapitanat");
// The two spaces before the 4 and the Polish letters must come through unchanged;
// xdgEmailTakesTheMessage() finds this text again as one argument.
const QString Subject = QStringLiteral("Dane z miesiąca  4 (kwiecień)");
const QString Body = QStringLiteral("Brak Danych");

// A header of a draft message, its folded lines joined.
QString header(const QByteArray &head, const QByteArray &name)
{
    // A line that begins with a space continues the one before it, so "a\r\n b" becomes "a b". The
    // copy is needed because replace() works in place.
    const QByteArray unfolded = QByteArray(head).replace("\r\n ", " ");
    for (const QByteArray &line : unfolded.split('\n')) {
        // Splitting at '\n' leaves a '\r' at the end of the line, which trimmed() takes off. The
        // first header of that name wins, and the name is matched with its case.
        if (line.startsWith(name + ": "))
            return QString::fromUtf8(line.mid(name.size() + 2).trimmed());
    }
    return {};
}

// A header's encoded words decoded.
QString decodedWords(const QString &text)
{
    // Takes only base64 words in UTF-8. Text between the words is dropped, and a header without
    // such words decodes to an empty string.
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    // The bytes of the words are joined before they are read as UTF-8, so a letter whose two bytes
    // fall into different words still comes out whole.
    QByteArray bytes;
    for (const QRegularExpressionMatch &match : word.globalMatch(text))
        bytes += QByteArray::fromBase64(match.captured(1).toLatin1());
    return QString::fromUtf8(bytes);
}

// One part cut from a multipart message. The head keeps the CR LF of its last line; the body
// starts after the blank line and is still encoded.
struct Entity
{
    QByteArray head;
    QByteArray body;
};

// The body parts of a multipart message, each a MIME entity of its own.
QList<Entity> entities(const QByteArray &message, const QByteArray &boundary)
{
    QList<Entity> found;
    // The CR LF before a boundary line belongs to the boundary, not to the part, so a part's body
    // ends without it.
    const QByteArray delimiter = "\r\n--" + boundary;
    qsizetype at = message.indexOf("--" + boundary + "\r\n");
    while (at >= 0) {
        // Moves past the CR LF that ends the boundary line, to the first header of the part.
        const qsizetype start = message.indexOf("\r\n", at) + 2;
        const qsizetype end = message.indexOf(delimiter, start);
        // A part with no boundary after it is left out, so a message that was cut short gives
        // fewer entities than expected.
        if (end < 0)
            break;
        const QByteArray part = message.mid(start, end - start);
        const qsizetype blank = part.indexOf("\r\n\r\n");
        // With the blank line found at 40, the head is the first 42 bytes, its last CR LF
        // included, and the body starts at 44, after both line ends.
        found << Entity{part.left(blank + 2), part.mid(blank + 4)};
        // Two dashes right after the boundary close the message. Otherwise end + 2 steps over the
        // CR LF of the delimiter, which puts `at` on the dashes of the next boundary line, where
        // the loop expects it.
        at = message.mid(end + delimiter.size(), 2) == "--" ? -1 : end + 2;
    }
    return found;
}

// The package a test mails: every byte value, line ends among them.
QByteArray packageBytes()
{
    // 7 and 256 have no common factor, so the first 256 steps give each byte value once: 0, 7, 14
    // and so on, with 37 giving 259 % 256 = 3. The tail adds a CR LF, a lone LF and a lone CR, so
    // that any conversion of line ends on the way would change the bytes.
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += char(i * 7 % 256);
    return bytes + "\r\n\n\r";
}

// The attachment of a draft message, decoded.
QByteArray draftAttachment(const QString &draft)
{
    // A draft that is missing gives empty bytes, which cannot equal packageBytes(), so the
    // caller's comparison fails.
    QFile file(draft);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray message = file.readAll();
    static const QRegularExpression multipart(QStringLiteral("^multipart/mixed; boundary=\"([^\"]+)\"$"));
    const QRegularExpressionMatch boundary
        = multipart.match(header(message.left(message.indexOf("\r\n\r\n") + 2), "Content-Type"));
    for (const Entity &part : entities(message, boundary.captured(1).toLatin1())) {
        // fromBase64() skips characters outside its alphabet, so the line breaks within the
        // encoded body need not be removed first.
        if (header(part.head, "Content-Disposition").startsWith(QStringLiteral("attachment;")))
            return QByteArray::fromBase64(part.body);
    }
    return {};
}

// The whole text expected when a draft was saved but not opened. Lines are parted by '\r', and the
// path is in the platform's own notation.
QString draftSavedText(const QString &draft)
{
    return QStringLiteral("Nie znaleziono programu pocztowego.\rWiadomość z załączoną paczką zapisano w pliku:\r")
        + QDir::toNativeSeparators(draft) + QStringLiteral("\rMożna ją otworzyć w programie pocztowym i wysłać.");
}

} // namespace

// The desktop's mail client as the dispatch window reaches it: the draft message it falls back to,
// and xdg-email run only where xdg-mime names a mail client, its failures told.
class TstMailer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs init() before and cleanup() after each test function, and again for each data
    // row, so no script or draft passes from one row to the next.
    void init();
    void cleanup();
    void draftMessage();
    void draftNotOpened();
    void noMailClient_data();
    void noMailClient();
    void xdgEmailTakesTheMessage();
    void xdgEmailFails_data();
    void xdgEmailFails();
    void xdgEmailCannotStart();
    void mailClientLeftOpen();

private:
    // A shell script of that name in the test's folder, which is first on the search path.
    QString script(const QString &name, const QByteArray &body);
    // A package in the test's folder, the path of its draft beside it.
    QString package(const QString &name);
    // The fake xdg-email: writes its arguments, one a line, and ends with `exit`.
    void recordingXdgEmail(const QByteArray &exit = "exit 0");
    QStringList recordedArguments() const;

    // Owns the test's folder; resetting it deletes the folder with its scripts, package and draft.
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_path;
};

void TstMailer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Read before PATH is overwritten below, because cleanup() puts this value back for the next
    // test.
    m_path = qgetenv("PATH");
    // Only the test's programs: a real xdg-mime of this machine must not answer.
    qputenv("PATH", QFile::encodeName(m_dir->path()));
}

void TstMailer::cleanup()
{
    qputenv("PATH", m_path);
    m_dir.reset();
}

// With PATH cut down to the test's folder, a script body can use the shell's own commands, such as
// echo and printf, but needs the full path for any other program. The execute bit is what lets the
// file be started. A failed write marks the test as failed, yet the path is still returned.
QString TstMailer::script(const QString &name, const QByteArray &body)
{
    const QString path = m_dir->filePath(name);
    if (!test::writeFile(path, "#!/bin/sh\n" + body + "\n")
        || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        QTest::qFail("the script could not be written", __FILE__, __LINE__);
    return path;
}

QString TstMailer::package(const QString &name)
{
    const QString path = m_dir->filePath(name);
    if (!test::writeFile(path, packageBytes()))
        QTest::qFail("the package could not be written", __FILE__, __LINE__);
    return path;
}

// "$@" in quotes keeps an argument with spaces on one line. The recording comes before `exit`, so
// the arguments are there even when the script then fails or kills itself.
void TstMailer::recordingXdgEmail(const QByteArray &exit)
{
    script(QStringLiteral("xdg-email"),
           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
               + QFile::encodeName(m_dir->filePath(QStringLiteral("arguments"))) + "\"\n" + exit);
}

// An empty list means that xdg-email was never run.
QStringList TstMailer::recordedArguments() const
{
    QFile file(m_dir->filePath(QStringLiteral("arguments")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The newline after the last argument leaves an empty string at the end: "a\nb\n" gives "a",
    // "b" and "". Expected lists must count it in.
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

void TstMailer::draftMessage()
{
    QTemporaryDir dir;
    const QString attachment = dir.filePath(QStringLiteral("5860001234_plgdy_20270430_10-11-12.pak"));
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += char(i * 7 % 256);
    QVERIFY(test::writeFile(attachment, bytes));
    QList<QUrl> opened;
    // With both program paths empty the mailer goes straight to the draft. The opener notes the
    // address and returns true, so compose() has nothing to tell.
    ui::DesktopMailer mailer(QString(), QString(), [&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    // Longer than 78 characters and with Polish letters, so the header must be both encoded and
    // folded to meet the checks below.
    const QString subject = QStringLiteral(
        "Agent (5860001234). Dane z systemu QUIRANDE z miesiąca  4 (kwiecień 2027) dla portu Świnoujście.");
    const QString body = QStringLiteral("Agent (5860001234). Brak Danych z systemu QUIRANDE z miesiąca  4.");
    QVERIFY(!mailer.compose(QStringLiteral("wpisz-adres-odbiorcy@kapitanat"), subject, body, attachment));

    // The draft takes the package's folder and name, with .eml in place of .pak.
    const QString draft = dir.filePath(QStringLiteral("5860001234_plgdy_20270430_10-11-12.eml"));
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(draft)});
    QFile file(draft);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray message = file.readAll();
    // Lines end in CR LF and stay within 78 characters.
    QVERIFY(message.endsWith("\r\n"));
    // Equal counts in both comparisons mean that each '\n' and each '\r' is half of a CR LF pair,
    // with none standing alone.
    QCOMPARE(message.count('\n'), message.count("\r\n"));
    QCOMPARE(message.count('\r'), message.count("\r\n"));
    for (const QByteArray &line : QByteArray(message).replace("\r\n", "\n").split('\n'))
        QVERIFY2(line.size() <= 78, line.constData());

    const QByteArray head = message.left(message.indexOf("\r\n\r\n") + 2);
    QCOMPARE(header(head, "To"), QStringLiteral("wpisz-adres-odbiorcy@kapitanat"));
    QCOMPARE(decodedWords(header(head, "Subject")), subject);
    QCOMPARE(header(head, "X-Unsent"), QStringLiteral("1"));
    QCOMPARE(header(head, "MIME-Version"), QStringLiteral("1.0"));
    QVERIFY(!header(head, "Date").isEmpty());
    const QString type = header(head, "Content-Type");
    static const QRegularExpression multipart(QStringLiteral("^multipart/mixed; boundary=\"([^\"]+)\"$"));
    const QRegularExpressionMatch boundary = multipart.match(type);
    QVERIFY2(boundary.hasMatch(), qPrintable(type));

    const QList<Entity> found = entities(message, boundary.captured(1).toLatin1());
    // The text comes first and the package second. A wrong count ends the test here, before at(0)
    // and at(1) are used.
    QCOMPARE(found.size(), 2);
    QCOMPARE(header(found.at(0).head, "Content-Type"), QStringLiteral("text/plain; charset=UTF-8"));
    QCOMPARE(header(found.at(0).head, "Content-Transfer-Encoding"), QStringLiteral("base64"));
    QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(found.at(0).body)), body);
    QCOMPARE(header(found.at(1).head, "Content-Type"),
             QStringLiteral("application/octet-stream; name=\"5860001234_plgdy_20270430_10-11-12.pak\""));
    QCOMPARE(header(found.at(1).head, "Content-Disposition"),
             QStringLiteral("attachment; filename=\"5860001234_plgdy_20270430_10-11-12.pak\""));
    QCOMPARE(header(found.at(1).head, "Content-Transfer-Encoding"), QStringLiteral("base64"));
    QCOMPARE(QByteArray::fromBase64(found.at(1).body), bytes);
}

// Where the desktop's handler takes nothing either, the draft stays and the user is told where.
void TstMailer::draftNotOpened()
{
    const QString attachment = package(QStringLiteral("paczka.pak"));
    ui::DesktopMailer mailer(QString(), QString(), [](const QUrl &) { return false; });
    const std::optional<Message> told = mailer.compose(Recipient, Subject, Body, attachment);
    // Ends the test if nothing was told, since told is dereferenced below.
    QVERIFY(told);
    const QString draft = m_dir->filePath(QStringLiteral("paczka.eml"));
    QCOMPARE(told->text, draftSavedText(draft));
    QCOMPARE(told->title, QString());
    QCOMPARE(int(told->buttons), int(Buttons::Ok));
    QCOMPARE(int(told->icon), int(Icon::Information));
    QCOMPARE(draftAttachment(draft), packageBytes());
}

void TstMailer::noMailClient_data()
{
    QTest::addColumn<QByteArray>("xdgMime"); // the script's body; empty: no xdg-mime at all

    // clang-format off
    QTest::newRow("no handler named") << QByteArray("exit 0");
    QTest::newRow("a blank answer") << QByteArray("printf '\\n  \\n'");
    // The name is printed as if it were an answer, but exit code 4 means that it must not count.
    QTest::newRow("xdg-mime fails") << QByteArray("echo x-scheme-handler/mailto; exit 4");
    // $$ is the script's own process number. It prints a good answer and then dies by a signal, so
    // the output alone would mislead.
    QTest::newRow("xdg-mime killed") << QByteArray("echo thunderbird.desktop; kill -9 $$");
    QTest::newRow("no xdg-mime") << QByteArray();
    // clang-format on
}

// Without a mail client for mailto addresses, xdg-email is not run: the message with the package
// goes into a draft beside it, and the user is told where it is.
void TstMailer::noMailClient()
{
    QFETCH(QByteArray, xdgMime);
    // The empty row writes no script at all, which leaves no xdg-mime on the search path.
    if (!xdgMime.isEmpty())
        script(QStringLiteral("xdg-mime"), xdgMime);
    // A working xdg-email is in place, so the empty record at the end shows that it was passed
    // over, not that it was absent.
    recordingXdgEmail();
    const QString attachment = package(QStringLiteral("5860001234_plgdy_20270430_10-11-12.pak"));
    ui::DesktopMailer mailer;
    const std::optional<Message> told = mailer.compose(Recipient, Subject, Body, attachment);

    const QString draft = m_dir->filePath(QStringLiteral("5860001234_plgdy_20270430_10-11-12.eml"));
    QVERIFY(told);
    QCOMPARE(told->text, draftSavedText(draft));
    QCOMPARE(int(told->icon), int(Icon::Information));
    QCOMPARE(draftAttachment(draft), packageBytes());
    QCOMPARE(recordedArguments(), QStringList());
}

void TstMailer::xdgEmailTakesTheMessage()
{
    // Answers only the exact query for the mailto handler. With other arguments it exits with 1,
    // as in a failed look-up, and the mailer would write a draft.
    script(QStringLiteral("xdg-mime"),
           "test \"$*\" = 'query default x-scheme-handler/mailto' || exit 1\n"
           "echo thunderbird.desktop");
    recordingXdgEmail();
    const QString attachment = package(QStringLiteral("paczka.pak"));
    ui::DesktopMailer mailer;
    QVERIFY(!mailer.compose(Recipient, Subject, Body, attachment));
    // The receiver comes last; the empty string after it is from recordedArguments().
    QCOMPARE(recordedArguments(),
             (QStringList{"--utf8", "--subject", Subject, "--body", Body, "--attach", attachment, Recipient, ""}));
    // No draft where the mail client takes the message.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("paczka.eml"))));
}

void TstMailer::xdgEmailFails_data()
{
    QTest::addColumn<QByteArray>("exit");
    // A plain char literal streamed into a row is stored by QtTest as a QString, which fits this
    // column.
    QTest::addColumn<QString>("reason");

    // clang-format off
    QTest::newRow("syntax") << QByteArray("exit 1") << "kod 1 – błędne polecenie";
    QTest::newRow("file missing") << QByteArray("exit 2") << "kod 2 – nie znaleziono załączonego pliku";
    QTest::newRow("tool missing") << QByteArray("exit 3") << "kod 3 – brak programu potrzebnego do otwarcia wiadomości";
    QTest::newRow("action failed") << QByteArray("exit 4") << "kod 4 – program pocztowy nie wykonał polecenia";
    QTest::newRow("no permission") << QByteArray("exit 5") << "kod 5 – brak prawa odczytu załączonego pliku";
    // A code without a wording of its own is told by its number alone.
    QTest::newRow("another code") << QByteArray("exit 9") << "kod 9";
    // A process ended by a signal has no exit code to tell, so the message has other words for it.
    QTest::newRow("killed") << QByteArray("kill -9 $$") << "przerwał pracę";
    // clang-format on
}

// A mail client that fails is told, never passed over in silence; no draft is made for it.
void TstMailer::xdgEmailFails()
{
    QFETCH(QByteArray, exit);
    QFETCH(QString, reason);
    script(QStringLiteral("xdg-mime"), "echo thunderbird.desktop");
    recordingXdgEmail(exit);
    const QString attachment = package(QStringLiteral("paczka.pak"));
    ui::DesktopMailer mailer;
    const std::optional<Message> told = mailer.compose(Recipient, Subject, Body, attachment);
    QVERIFY(told);
    QCOMPARE(told->text,
             QStringLiteral("Nie udało się otworzyć nowej wiadomości w programie pocztowym (xdg-email: ") + reason
                 + QStringLiteral(").\rPaczkę można dołączyć do wiadomości samodzielnie. Jest w pliku:\r")
                 + QDir::toNativeSeparators(attachment));
    QCOMPARE(told->title, QString());
    QCOMPARE(int(told->icon), int(Icon::Exclamation));
    // Counting from 0, the package's path follows "--attach" at 5. value() gives an empty string
    // when nothing was recorded, where at() would assert.
    QCOMPARE(recordedArguments().value(6), attachment);
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("paczka.eml"))));
}

void TstMailer::xdgEmailCannotStart()
{
    const QString xdgMime = script(QStringLiteral("xdg-mime"), "echo thunderbird.desktop");
    const QString xdgEmail = m_dir->filePath(QStringLiteral("xdg-email"));
    // Written without script(), so it is not made executable and the start itself fails. That
    // differs from a program which runs and returns an error code.
    QVERIFY(test::writeFile(xdgEmail, "not a program"));
    const QString attachment = package(QStringLiteral("paczka.pak"));
    ui::DesktopMailer mailer(xdgEmail, xdgMime, [](const QUrl &) { return false; });
    const std::optional<Message> told = mailer.compose(Recipient, Subject, Body, attachment);
    QVERIFY(told);
    QCOMPARE(told->text,
             QStringLiteral("Nie udało się otworzyć nowej wiadomości w programie pocztowym (xdg-email: nie "
                            "można go uruchomić).\rPaczkę można dołączyć do wiadomości samodzielnie. Jest "
                            "w pliku:\r")
                 + QDir::toNativeSeparators(attachment));
}

// A mail client that keeps xdg-email running past the wait is left to run, not stopped.
void TstMailer::mailClientLeftOpen()
{
    const QString xdgMime = script(QStringLiteral("xdg-mime"), "echo thunderbird.desktop");
    const QString done = m_dir->filePath(QStringLiteral("done"));
    // sleep needs its full path because PATH holds only the test's folder. The file `done` appears
    // only if the script lives through its two seconds.
    const QString xdgEmail
        = script(QStringLiteral("xdg-email"), "/bin/sleep 2\necho closed > \"" + QFile::encodeName(done) + "\"");
    const QString attachment = package(QStringLiteral("paczka.pak"));
    // The wait of 300 milliseconds is far shorter than the script's two seconds, so compose() must
    // return while the script still runs.
    ui::DesktopMailer mailer(
        xdgEmail, xdgMime, [](const QUrl &) { return false; }, 300);
    QVERIFY(!mailer.compose(Recipient, Subject, Body, attachment));
    // Not there yet: compose() came back before the script was through.
    QVERIFY(!QFileInfo::exists(done));
    // The file's arrival proves that the script was not killed. Waiting for it also keeps the
    // folder in place until the script has written there.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(done), 10000);
}

// No window is shown, so an application object without a GUI is enough and the tests need no
// display.
QTEST_GUILESS_MAIN(TstMailer)
#include "tst_mailer.moc"
