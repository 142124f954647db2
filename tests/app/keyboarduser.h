#pragma once

#include "store/installer.h"
#include "store/reportrepository.h"
#include "store/table.h"
#include "support/screenshot.h"
#include "ui/logow/logow.h"
#include "ui/wyb_rap/wyb_rap.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <functional>

// A user at the keyboard of the real program, for the tests that drive its windows.
namespace kalvestra::test {

// Keys as a user types them: to the widget that has the keyboard focus.
inline QWidget *keyboard()
{
    if (QWidget *w = QApplication::activePopupWidget())
        return w;
    if (QWidget *w = QApplication::focusWidget())
        return w;
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

inline void type(const QString &text)
{
    QTest::keyClicks(keyboard(), text);
}
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(keyboard(), key, modifiers);
}

inline QMessageBox *messageBox()
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

// The window in front as the user sees it before a step acts on it, saved as "<test>-<n>-<step>.png"
// when KALVESTRA_SCREENSHOTS names a folder, so that a run can be looked at afterwards.
inline void screenshot(int number, const QString &step)
{
    const QString folder = qEnvironmentVariable("KALVESTRA_SCREENSHOTS");
    QWidget *window
        = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    if (folder.isEmpty() || !window)
        return;
    QString name = QString::fromLatin1(QTest::currentTestFunction()) + u'-' + QString::number(number) + u'-' + step;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
    test::saveScreenshot(window, name, 0);
}

// A user at the keyboard: each step waits until its window is on screen, then acts. Modal
// windows run event loops of their own, so the steps run from a timer rather than in line.
class User : public QObject
{
public:
    struct Step
    {
        QString what;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    QStringList done;
    QStringList messages;

    void play(QList<Step> steps)
    {
        m_steps = std::move(steps);
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            if (m_steps.isEmpty()) {
                timer->stop();
                return;
            }
            // Under a real X server the keyboard arrives a moment after the window.
            if (!m_steps.first().ready() || !keyboard())
                return;
            const Step step = m_steps.takeFirst();
            if (QMessageBox *box = messageBox())
                messages << box->text();
            screenshot(int(done.size()), step.what);
            done << step.what;
            // Outside this timer's slot: a key may open a modal window, whose event loop must
            // still let the next steps run.
            QTimer::singleShot(0, this, step.act);
        });
        timer->start(30);
    }

private:
    QList<Step> m_steps;
};

template <typename W> bool shown()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<W *>(w) && w->isVisible() && w->isActiveWindow() && !messageBox())
            return true;
    }
    return false;
}

inline bool boxSays(const QString &beginning)
{
    QMessageBox *box = messageBox();
    return box && box->isActiveWindow() && box->text().startsWith(beginning);
}

inline QList<store::DictionarySource> demoDictionaries()
{
    QList<store::DictionarySource> all;
    const QDir data(QStringLiteral(KALVESTRA_DATA_DIR));
    for (const QString &name : data.entryList({QStringLiteral("*.csv")}, QDir::Files)) {
        QFile f(data.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            all.append({name.chopped(4), f.readAll()});
    }
    return all;
}

// The report layouts delivered with the program.
inline QList<store::InstalledFile> demoLayouts()
{
    QList<store::InstalledFile> all;
    const QDir reports(QStringLiteral(KALVESTRA_DATA_DIR "/reports"));
    for (const QString &name : reports.entryList({QStringLiteral("*.kvr")}, QDir::Files)) {
        QFile f(reports.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            all.append({name, f.readAll()});
    }
    return all;
}

// A new installation of the demonstration dictionaries and layouts (password "kalvestra1") whose
// user `admin` is JAN KOWALSKI of Gdynia, agent 123-456-32-18, processing December 2026.
inline void makeDemoInstallation(const store::Installation &installation)
{
    QList<store::DictionarySource> dictionaries = demoDictionaries();
    dictionaries.append({QStringLiteral("agenci"),
                         "id_a,imie_a,nazwisko_a,email,nip_a\n"
                         "12345678500000,JAN,KOWALSKI,JAN@PORT.PL,123-456-32-18\n"});
    dictionaries.append(
        {QStringLiteral("konfigur"), "rok,mc,kapitanat,kod_portu\n2026,12,Urząd Morski w Gdyni,PLGDY\n"});
    store::createInstallation(installation, {}, QStringLiteral("kalvestra1"), dictionaries, demoLayouts());
    auto db = installation.openDatabase();
    store::Table(*db, u"uzyt")
        .setFields(store::Query().eq(QStringLiteral("id"), QStringLiteral("admin")),
                   {{QStringLiteral("imie"), QStringLiteral("JAN")},
                    {QStringLiteral("nazwisko"), QStringLiteral("KOWALSKI")},
                    {QStringLiteral("kod_portu"), QStringLiteral("PLGDY")}});
}

// The login of the demonstration installation's `admin` and the port notice after it.
inline QList<User::Step> loginSteps()
{
    return {
        {QStringLiteral("login"), [] { return shown<ui::logow>(); },
         [] {
             type(QStringLiteral("admin"));
             press(Qt::Key_Tab);
             type(QStringLiteral("kalvestra1"));
             press(Qt::Key_Return);
         }},
        {QStringLiteral("port message"), [] { return boxSays(QStringLiteral("P")); }, [] { press(Qt::Key_Return); }},
    };
}

// The output dialog: "Do pliku", the file name, the kind of file (1 text in UTF-8, 3 PDF), Enter.
inline void printToFile(const QString &path, int kind)
{
    auto *dialog = qobject_cast<ui::wyb_rap *>(QApplication::activeModalWidget());
    dialog->findChild<QWidget *>(QStringLiteral("wyjscie1"))->setFocus(); // where the dialog opens
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Tab);
    type(path);
    press(Qt::Key_Tab); // "..."
    press(Qt::Key_Tab);
    for (int i = 1; i < kind; ++i)
        press(Qt::Key_Down);
    press(Qt::Key_Return);
}

// A call report of the demonstration agent at Gdynia in December 2026: ship 9074729 of type 32
// under the Polish flag, one kind "ładunek / ładunek" with `calls` calls, and one cargo row.
inline store::Report demoReport(const QString &ship, const QString &sign, const QString &direction, int calls = 1,
                                const QString &country = QStringLiteral("PL"))
{
    store::Report r;
    r.statki.set(u"kod_portu", QStringLiteral("PLGDY"))
        .set(u"rok", QStringLiteral("2026"))
        .set(u"mc", QStringLiteral("12"))
        .set(u"nip_a", QStringLiteral("123-456-32-18"))
        .set(u"nr_statku", QStringLiteral("9074729"))
        .set(u"nr_wywolaw", sign)
        .set(u"nazwa_stat", ship)
        .set(u"kod_ban4", QStringLiteral("PL"))
        .set(u"typ_statku", QStringLiteral("32"))
        .set(u"nosnosc", 1500)
        .set(u"poj_brutto", 1000)
        .set(u"poj_netto", 800)
        .set(u"kod_ban2", country)
        .set(u"kierunek", direction)
        .set(u"lad_lad", true)
        .set(u"liczba_lad", calls)
        .set(u"slownik", QStringLiteral("1"))
        .set(u"data_r", QDate(2026, 12, 3));
    store::Record cargo(store::schema::table(u"przewozy"));
    cargo.set(u"id_kod_por", QStringLiteral("DEHAM0000"))
        .set(u"kod_tow", QStringLiteral("011"))
        .set(u"waga_tow", 700)
        .set(u"kod_lad", QStringLiteral("12"));
    r.przewozy = {cargo};
    return r;
}

} // namespace kalvestra::test
