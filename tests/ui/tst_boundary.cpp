/*
 * Checks what becomes of an exception thrown in a slot or an event handler: it turns into a
 * message with Retry and Cancel, where Retry runs the same work again and Cancel drops it while
 * the program goes on. Slots are covered by ui::guarded or ui::runAtBoundary, events by the
 * application object, which gets its handler through GuardedScope. Handlers built with
 * ui::storeFailure can also translate the store's own errors. The messages are answered by a
 * ScriptedPrompter, whose script must be used up at the end.
 */
#include "store/storeerror.h"
#include "support/scriptedprompter.h"
#include "ui/errors/boundary.h"
#include "ui/errors/guardedapplication.h"
#include "ui/errors/storefailure.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kalvestra;
using store::StoreError;

// Lets QTest carry the enum in a data column. The macro specialises a Qt template, so it stands
// outside the namespaces and uses the full name.
Q_DECLARE_METATYPE(kalvestra::store::StoreError::Kind)

namespace {

const QString ErrorTitle = QStringLiteral("Błąd programu");

// The shape shared by all the messages expected here; only the text differs from test to test.
Message retryCancel(const QString &text)
{
    return Message{text, ErrorTitle, Buttons::RetryCancel, Icon::Stop, 1};
}

// A field whose key handler fails while the store is busy, as a window's handler may.
class BusyField : public QLineEdit
{
public:
    // Counts every delivery of a key press, including those that end in an exception.
    int presses = 0;
    // How many of the coming presses fail. It is lowered before the throw, so with 1 the first
    // delivery fails and a repeated one succeeds.
    int failures = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        ++presses;
        if (failures > 0) {
            --failures;
            throw StoreError(QStringLiteral("database is locked"), StoreError::Kind::Busy);
        }
        // Reached only when nothing was thrown, so a failed press leaves the text as it was.
        QLineEdit::keyPressEvent(event);
    }
};

// Lets the application guard events for one test.
class GuardedScope
{
public:
    // Passes on the address of the handler, which therefore has to be declared before the scope
    // and outlive it.
    explicit GuardedScope(const Blad_prog &handler) { app()->setErrorHandler(&handler); }
    ~GuardedScope() { app()->setErrorHandler(nullptr); }

private:
    // The cast holds because main() creates a GuardedApplication as the one application object.
    static ui::GuardedApplication *app() { return static_cast<ui::GuardedApplication *>(qApp); }
};

} // namespace

class TestBoundary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storeErrors_data();
    void storeErrors();
    void otherErrorsAreNoStoreFailure();
    void retryRepeatsTheSlot();
    void cancelEndsTheSlotAndTheProgramGoesOn();
    void signalArgumentsReachTheSlot();
    void eventHandlerFailureIsCaughtAndRetried();
};

void TestBoundary::storeErrors_data()
{
    QTest::addColumn<StoreError::Kind>("kind");
    QTest::addColumn<QString>("text");

    // clang-format off
    QTest::newRow("busy")       << StoreError::Kind::Busy      << QStringLiteral("Zbiór w użyciu");
    // The error is thrown with blanks around its text, which the message trims before adding a
    // number that depends on the kind. The busy row differs: its message has a fixed text and
    // drops that of the error.
    QTest::newRow("duplicate")  << StoreError::Kind::Duplicate << QStringLiteral("Numer zajęty\r\r  Nr błędu: 9002\r");
    QTest::newRow("not found")  << StoreError::Kind::NotFound  << QStringLiteral("Numer zajęty\r\r  Nr błędu: 9003\r");
    QTest::newRow("invalid")    << StoreError::Kind::Invalid   << QStringLiteral("Numer zajęty\r\r  Nr błędu: 9004\r");
    QTest::newRow("general")    << StoreError::Kind::General   << QStringLiteral("Numer zajęty\r\r  Nr błędu: 9001\r");
    // clang-format on
}

void TestBoundary::storeErrors()
{
    QFETCH(StoreError::Kind, kind);
    QFETCH(QString, text);

    test::ScriptedPrompter prompter;
    prompter.expect(retryCancel(text), Answer::Cancel);
    const Blad_prog handler(prompter, &ui::storeFailure);
    int calls = 0;
    ui::runAtBoundary(handler, [&] {
        ++calls;
        throw StoreError(QStringLiteral(" Numer zajęty "), kind);
    });
    QCOMPARE(calls, 1);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TestBoundary::otherErrorsAreNoStoreFailure()
{
    // An error of another type yields no failure, which is how the translator says that it does
    // not know it.
    QVERIFY(!ui::storeFailure(std::make_exception_ptr(Error(QStringLiteral("x")))));
    const std::optional<Failure> busy
        = ui::storeFailure(std::make_exception_ptr(StoreError(QStringLiteral("x"), StoreError::Kind::Busy)));
    QVERIFY(busy);
    QCOMPARE(busy->code(), failurecode::FileInUseByAnotherUser);
}

void TestBoundary::retryRepeatsTheSlot()
{
    test::ScriptedPrompter prompter;
    prompter.expect(retryCancel(QStringLiteral("Blokada rekordu")), Answer::Retry);
    prompter.expect(retryCancel(QStringLiteral("Blokada rekordu")), Answer::Retry);
    const Blad_prog handler(prompter);
    QPushButton button;
    int calls = 0;
    int saved = 0;
    // Calls 1 and 2 throw and the two Retry answers lead to call 3, which saves: 3 calls, 1 save.
    connect(&button, &QPushButton::clicked, this, ui::guarded(handler, [&] {
        if (++calls <= 2)
            throw RecordInUse(QStringLiteral("statki"));
        ++saved;
    }));
    button.click();
    QCOMPARE(calls, 3);
    QCOMPARE(saved, 1);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TestBoundary::cancelEndsTheSlotAndTheProgramGoesOn()
{
    test::ScriptedPrompter prompter;
    prompter.expect(retryCancel(QStringLiteral("Zbiór w użyciu")), Answer::Cancel);
    const Blad_prog handler(prompter);
    QPushButton button;
    int calls = 0;
    bool restOfSlot = false;
    connect(&button, &QPushButton::clicked, this, ui::guarded(handler, [&] {
        ++calls;
        // The step and the slot around it share one handler. Cancel in the step ends the whole
        // slot, and the outer boundary shows no second message for the same failure.
        runStep([] { throw FileInUse(QStringLiteral("pasazero")); }, handler);
        restOfSlot = true;
    }));
    button.click();
    QCOMPARE(calls, 1);
    QVERIFY(!restOfSlot);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));

    // The button works again afterwards, and without a failure nothing is shown.
    prompter.expect(retryCancel(QStringLiteral("Zbiór w użyciu")), Answer::Cancel);
    button.click();
    QCOMPARE(calls, 2);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TestBoundary::signalArgumentsReachTheSlot()
{
    test::ScriptedPrompter prompter;
    const Blad_prog handler(prompter);
    QLineEdit edit;
    QString typed;
    int changes = 0;
    // The wrapper takes slots with the signal's argument and slots without it; both are tried on
    // the same signal.
    connect(&edit, &QLineEdit::textChanged, this, ui::guarded(handler, [&](const QString &text) { typed = text; }));
    connect(&edit, &QLineEdit::textChanged, this, ui::guarded(handler, [&] { ++changes; }));
    edit.setText(QStringLiteral("SZCZECIN"));
    QCOMPARE(typed, QStringLiteral("SZCZECIN"));
    QCOMPARE(changes, 1);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TestBoundary::eventHandlerFailureIsCaughtAndRetried()
{
    test::ScriptedPrompter prompter;
    prompter.expect(retryCancel(QStringLiteral("Zbiór w użyciu")), Answer::Retry);
    prompter.expect(retryCancel(QStringLiteral("Zbiór w użyciu")), Answer::Cancel);
    const Blad_prog handler(prompter, &ui::storeFailure);
    const GuardedScope guard(handler);
    BusyField field;

    // Retry delivers the key again, and this time it lands.
    field.failures = 1;
    QTest::keyClick(&field, Qt::Key_A);
    // The failed delivery and the repeated one make 2 presses, but only the second enters a
    // letter.
    QCOMPARE(field.presses, 2);
    QCOMPARE(field.text(), QStringLiteral("a"));

    // Cancel drops the key; the field takes the next one.
    field.failures = 1;
    QTest::keyClick(&field, Qt::Key_B);
    // Cancel brings no second delivery, so the count rises by one only, from 2 to 3, and the
    // letter b is lost.
    QCOMPARE(field.presses, 3);
    QTest::keyClick(&field, Qt::Key_C);
    QCOMPARE(field.text(), QStringLiteral("ac"));
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

// Written by hand because QTest's ready-made main macros would create a plain Qt application,
// without the guarding of events.
int main(int argc, char **argv)
{
    ui::GuardedApplication app(argc, argv);
    TestBoundary test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_boundary.moc"
