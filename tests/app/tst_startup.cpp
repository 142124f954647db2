/*
 * Points start-up at program folders it cannot work with and checks what the user sees before
 * start() gives up and returns false. Each case builds its folder under a temporary root, arms an
 * Answerer and only then calls start(). That order matters: the message is answered from a timer
 * while start() is still running, and the recorded text is read as soon as it returns.
 */
#include "app/application.h"
#include "store/installer.h"
#include "ui/errors/guardedapplication.h"
#include "ui/messages/transientnotice.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kalvestra;

namespace {

// Answers what start-up shows with a key press once it is on screen, and remembers its text.
class Answerer : public QObject
{
public:
    QString seen;

    void arm()
    {
        // Owned by the Answerer, so polling ends with the test that armed it, even if nothing ever
        // appeared.
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // The text is taken and the timer stopped before the key goes out, because the key
                // may close the widget and further ticks must not answer a second one.
                seen = box->text();
                timer->stop();
                QTest::keyClick(box, Qt::Key_Return);
                return;
            }
            // A notice is looked for among all top-level widgets, and one that exists but is still
            // hidden is left for a later tick.
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *notice = qobject_cast<ui::TransientNotice *>(w);
                if (notice && notice->isVisible()) {
                    seen = notice->text();
                    timer->stop();
                    QTest::keyClick(notice, Qt::Key_Space);
                    return;
                }
            }
        });
        timer->start(20);
    }
};

} // namespace

// Start-up that cannot reach the users table ends the program after its message.
class TstStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noInstallationShowsTheMissingFileNotice();
    void damagedDatabaseNamesTheDatabase();
    void windowsCarryTheDesktopEntrysIconAndName();
};

void TstStartup::noInstallationShowsTheMissingFileNotice()
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath(QStringLiteral("PROG")));
    app::Application application(*qobject_cast<ui::GuardedApplication *>(qApp), root.filePath(QStringLiteral("PROG")));
    Answerer answerer;
    answerer.arm();
    QVERIFY(!application.start());
    QCOMPARE(answerer.seen, QStringLiteral("Brak zbioru \"nr 1\". Przetwarzanie nie może być zrealizowane."));
}

void TstStartup::damagedDatabaseNamesTheDatabase()
{
    QTemporaryDir root;
    const store::Installation installation(root.path());
    store::createInstallation(installation, {}, QStringLiteral("kalvestra1"), {});
    // The file stays in place but loses its SQLite header: 4096 bytes of 'x' replace the whole
    // content, so start-up meets an unreadable database and not an absent one.
    QFile db(installation.sqliteFile());
    QVERIFY(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
    db.write(QByteArray(4096, 'x'));
    db.close();
    app::Application application(*qobject_cast<ui::GuardedApplication *>(qApp), installation.programFolder());
    Answerer answerer;
    answerer.arm();
    QVERIFY(!application.start());
    QVERIFY2(answerer.seen.startsWith(QStringLiteral("Nie można otworzyć bazy danych veldoran.")),
             qPrintable(answerer.seen));
}

// Whatever start-up comes to, the program's windows carry the icon of its desktop entry, and the
// desktop knows them by the entry's name.
void TstStartup::windowsCarryTheDesktopEntrysIconAndName()
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath(QStringLiteral("PROG")));
    app::Application application(*qobject_cast<ui::GuardedApplication *>(qApp), root.filePath(QStringLiteral("PROG")));
    Answerer answerer;
    answerer.arm();
    QVERIFY(!application.start());
    const QIcon icon = QGuiApplication::windowIcon();
    QVERIFY(!icon.isNull());
    // A QIcon built from a file name is non-null even when the file cannot be loaded, so only a
    // rendered pixmap proves the image is there.
    QVERIFY(!icon.pixmap(QSize(48, 48)).isNull());
    QCOMPARE(QGuiApplication::desktopFileName(), QFileInfo(QStringLiteral(KALVESTRA_DESKTOP_ENTRY)).completeBaseName());
}

int main(int argc, char **argv)
{
    // The tests cast qApp to GuardedApplication and dereference the result, so the application
    // object has to be of this type.
    ui::GuardedApplication qapp(argc, argv);
    TstStartup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
