/*
 * Compares the menu that installMainMenu builds with the expected texts, triggers some of its
 * items, and checks which picture the main window shows. The menu tests need only a bare QMenuBar:
 * the first reads texts, the second passes callbacks that log their names, so the log shows which
 * callback an item reached. The last one needs a real MainWindow and a folder with a picture.
 */
#include "app/mainmenu.h"
#include "app/mainwindow.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

using namespace kalvestra;
using namespace kalvestra::app;

// The main menu's pads and items as the user sees them, and the main window's background.
class TstMainMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void padsAndItems();
    void itemsRunTheirActions();
    void backgroundFromTheSearchPathOrBuiltIn();
};

void TstMainMenu::padsAndItems()
{
    QMenuBar bar;
    installMainMenu(bar, {});
    QStringList pads;
    for (QAction *a : bar.actions())
        pads << a->text();
    // The leading blanks and the & access keys are part of the text and are compared too.
    QCOMPARE(pads, (QStringList{"  &Formularz", "&Dane", "   &Administracja", "   Po&moc", "   K&oniec"}));

    QMap<QString, QStringList> items;
    for (QAction *pad : bar.actions()) {
        // A pad without a popup has no items to collect, and its null menu() must not be
        // dereferenced.
        if (!pad->menu())
            continue;
        // Separators are written as - so that their places are compared along with the items.
        for (QAction *a : pad->menu()->actions())
            items[pad->text()] << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    QCOMPARE(items.value(QStringLiteral("  &Formularz")), (QStringList{"&Nowy", "&Aktualizacje", "-", "&Zestawienie"}));
    QCOMPARE(items.value(QStringLiteral("&Dane")), (QStringList{"&Kontrola wejść\\wyjść", "&Wysyłka"}));
    QCOMPARE(items.value(QStringLiteral("   &Administracja")),
             (QStringList{"&Przetwarzane porty", "&Zmiana hasła", "Przetwarzany &miesiąc", "&Nowi użytkownicy",
                          "&Reorganizacja roku"}));
    QCOMPARE(items.value(QStringLiteral("   Po&moc")),
             (QStringList{"&Opis programu", "-", "&Informacja o programie", "-",
                          "&Listowanie statków z wybranego pliku do wysyłki", "-", "In&deksowanie tabel"}));
    QVERIFY(!bar.actions().last()->menu()); // "Koniec" acts at once, without a popup
}

void TstMainMenu::itemsRunTheirActions()
{
    QStringList ran;
    MenuActions actions;
    actions.wysylka = [&ran] { ran << QStringLiteral("wysylka"); };
    actions.withoutAction = [&ran] { ran << QStringLiteral("bez akcji"); };
    actions.koniec = [&ran] { ran << QStringLiteral("koniec"); };
    QMenuBar bar;
    installMainMenu(bar, actions);
    // Items are found by object name, which carries no &, unlike the text.
    bar.findChild<QAction *>(QStringLiteral("Wysyłka"))->trigger();
    // This item is expected to end in the shared withoutAction callback.
    bar.findChild<QAction *>(QStringLiteral("Opis programu"))->trigger();
    bar.findChild<QAction *>(QStringLiteral("Nowy"))->trigger(); // no window yet: nothing happens
    bar.findChild<QAction *>(QStringLiteral("Koniec"))->trigger();
    QCOMPARE(ran, (QStringList{"wysylka", "bez akcji", "koniec"}));
}

void TstMainMenu::backgroundFromTheSearchPathOrBuiltIn()
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath(QStringLiteral("PROG")));
    // GRAPHICS lies beside PROG, while the context is given only PROG; the window has to find the
    // picture from there.
    QDir().mkpath(root.filePath(QStringLiteral("GRAPHICS")));
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(root.filePath(QStringLiteral("GRAPHICS/statek.jpg")), "JPG"));
    const Context context(root.filePath(QStringLiteral("PROG")));
    MainWindow window(context);
    window.resize(400, 300);
    window.show();
    auto *picture = window.findChild<QLabel *>(QStringLiteral("background"));

    window.setBackground(QStringLiteral("statek.jpg"));
    QCOMPARE(window.background(), QStringLiteral("statek.jpg"));
    const QImage installed = picture->pixmap().toImage();
    QVERIFY(!installed.isNull());
    // JPEG is lossy, so the middle pixel is asked to be nearly full red instead of exactly 255.
    QVERIFY(qRed(installed.pixel(installed.width() / 2, installed.height() / 2)) > 200);

    window.setBackground(QStringLiteral("winieta.bmp")); // not installed: the program's own
    QVERIFY(!picture->pixmap().isNull());
    QVERIFY(picture->pixmap().toImage() != installed);
}

QTEST_MAIN(TstMainMenu)
#include "tst_mainmenu.moc"
