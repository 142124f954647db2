/*
 * Checks the two kinds of notice that QtPrompter::notify() shows. With time 0 the call returns at
 * once and the notice stays until the next key or click, which still reaches its widget. With a
 * time above 0 the call waits, and a key ends the wait and is swallowed. The input goes to a plain
 * window the prompter was never told about, so the notice has to notice events anywhere in the
 * application.
 */
#include "ui/messages/qtprompter.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

using namespace kalvestra;

class TestTransientNotice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void noticeGoesAtKeyAndTheKeyGoesOn();
    void noticeGoesAtClickAndTheClickGoesOn();
    void laterNoticeReplacesTheShownOne();
    void timedNoticeWaitsAndGoesAfterItsTime();
    void keyEndsTheWaitAndIsTaken();

private:
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window, like the button, so both pointers are stale after cleanup().
    QLineEdit *m_edit = nullptr;
    QPushButton *m_button = nullptr;
};

void TestTransientNotice::init()
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_edit = new QLineEdit(m_window.get());
    m_button = new QPushButton(QStringLiteral("Zapisz"), m_window.get());
    layout->addWidget(m_edit);
    layout->addWidget(m_button);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestTransientNotice::cleanup()
{
    m_window.reset();
}

void TestTransientNotice::noticeGoesAtKeyAndTheKeyGoesOn()
{
    ui::QtPrompter prompter;
    prompter.notify(QStringLiteral("Informacje zostały zapisane"), 0);
    QVERIFY(prompter.notice().isVisible());
    QCOMPARE(prompter.notice().text(), QStringLiteral("Informacje zostały zapisane"));

    // The key goes to the edit field, not to the notice; the field's text then shows that hiding
    // the notice did not consume it.
    QTest::keyClick(m_edit, Qt::Key_A);
    QVERIFY(!prompter.notice().isVisible());
    QCOMPARE(m_edit->text(), QStringLiteral("a"));

    // Gone for good: the next key is the user's alone.
    QTest::keyClick(m_edit, Qt::Key_B);
    QVERIFY(!prompter.notice().isVisible());
    QCOMPARE(m_edit->text(), QStringLiteral("ab"));
}

void TestTransientNotice::noticeGoesAtClickAndTheClickGoesOn()
{
    ui::QtPrompter prompter;
    int clicks = 0;
    // Counts real clicks, so a click used up by the notice would leave the count at 0.
    connect(m_button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
    prompter.notify(QStringLiteral("Niewłaściwy Miesiąc"), 0);
    QVERIFY(prompter.notice().isVisible());
    QTest::mouseClick(m_button, Qt::LeftButton);
    QVERIFY(!prompter.notice().isVisible());
    QCOMPARE(clicks, 1);
}

void TestTransientNotice::laterNoticeReplacesTheShownOne()
{
    ui::QtPrompter prompter;
    prompter.notify(QStringLiteral("Proszę czekać!!! Trwa indeksowanie bazy"), 0);
    prompter.notify(QStringLiteral("Proszę czekać!!! Aktualizacja bazy"), 0);
    QVERIFY(prompter.notice().isVisible());
    QCOMPARE(prompter.notice().text(), QStringLiteral("Proszę czekać!!! Aktualizacja bazy"));
    // One key is enough after two calls: the second text took the place of the first and did not
    // queue behind it.
    QTest::keyClick(m_edit, Qt::Key_Space);
    QVERIFY(!prompter.notice().isVisible());
}

void TestTransientNotice::timedNoticeWaitsAndGoesAfterItsTime()
{
    ui::QtPrompter prompter;
    bool shownWhileWaiting = false;
    // Has to be set up before notify(), which does not return until the time is over. It fires 20
    // ms into the wait, which also shows that events are processed meanwhile.
    QTimer::singleShot(20, this, [&] {
        shownWhileWaiting = prompter.notice().isVisible()
            && prompter.notice().text() == QStringLiteral("Pliki zostały poindeksowane !!! ");
    });
    prompter.notify(QStringLiteral("Pliki zostały poindeksowane !!! "), 300);
    QVERIFY(shownWhileWaiting);
    QVERIFY(!prompter.notice().isVisible());
    QCOMPARE(m_edit->text(), QString());
}

void TestTransientNotice::keyEndsTheWaitAndIsTaken()
{
    ui::QtPrompter prompter;
    // Starts as true so that the test fails if the timer never fires during the wait.
    bool shownAfterKey = true;
    QTimer::singleShot(20, this, [&] {
        QTest::keyClick(m_edit, Qt::Key_X);
        shownAfterKey = prompter.notice().isVisible();
    });
    // The time is only a bound for a broken notice, which would still be shown after the key.
    prompter.notify(QStringLiteral("Proszę czekać - trwa sprawdzenie wybranego pliku archiwum."), 10000);
    QVERIFY(!shownAfterKey);
    QVERIFY(!prompter.notice().isVisible());
    // The X was sent to the field but ended the wait instead, so the field stays empty.
    QCOMPARE(m_edit->text(), QString());
}

QTEST_MAIN(TestTransientNotice)
#include "tst_transientnotice.moc"
