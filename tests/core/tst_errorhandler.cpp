/*
 * Checks how Blad_prog turns a failure into a message and an Outcome, and how runStep acts on that
 * outcome by repeating a step, going on after it or throwing Abandoned. A ScriptedPrompter takes
 * the user's place: a test queues the expected messages with their answers, runs the code, then
 * asks done() whether the script was met, so the queueing has to come before the call. The table
 * tests call handle() directly, while the later ones throw from a lambda inside runStep and count
 * its calls. Prompter and handler are locals of each test, so no state passes from one test to the
 * next.
 */
#include "core/errorhandler.h"
#include "support/scriptedprompter.h"

#include <QTest>

using namespace kalvestra;

// QTest keeps table cells as metatypes, so a type of our own has to be declared here before
// addColumn and QFETCH can name it.
Q_DECLARE_METATYPE(kalvestra::Answer)
Q_DECLARE_METATYPE(kalvestra::Buttons)
Q_DECLARE_METATYPE(kalvestra::Icon)
Q_DECLARE_METATYPE(kalvestra::Outcome)

namespace {

// The title expected on the handler's messages, except for code 1705, where the title carries the
// advice to try later.
const QString ErrorTitle = QStringLiteral("Błąd programu");

// The failure a table layer would throw for the code: the typed one where there is one.
Failure failureFor(int code)
{
    // The rows for the typed codes expect the handler's own wording, so this text turning up in a
    // message would fail them.
    const QString text = QStringLiteral("Tabela statki");
    // The result is returned by value as a plain Failure, so the typed object's own class is lost
    // on the way out. What handle() decides in table() therefore has to follow from what Failure
    // itself carries, such as its code.
    switch (code) {
    case 3:
        return FileInUse(text);
    // Codes 3 and 108 share one class; the holder argument alone makes the difference between
    // them.
    case 108:
        return FileInUse(text, FileInUse::Holder::AnotherUser);
    case 109:
        return RecordInUse(text);
    case 110:
        return ExclusiveUseNeeded(text);
    case 1705:
        return AccessDenied(text);
    case 1707:
        return MissingIndex(text);
    case 1915:
        return CollationUnavailable(text);
    }
    // The text has a blank at both ends, and the expected message of the "other" rows has none, so
    // those rows check the trimming as well.
    return Failure(QStringLiteral(" Brak zmiennej NR_FORM "), code, QStringLiteral("ZAPISZ_FORMULARZ"), 42);
}

// Derives from nothing, so neither a handler for Failure nor one for std::exception catches it. It
// stands for a foreign error that carries no text.
struct Unrelated
{
};

} // namespace

// QTest runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for its namesake, which then runs once for each row.
class TestErrorHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void table_data();
    void table();
    void genericMessage_data();
    void genericMessage();
    void missingIndexRepeatsSilentlyOnce();
    void missingIndexThatStaysIsReported();
    void collationFallsBackToMachineOrder();
    void errorsThatAreNoFailure_data();
    void errorsThatAreNoFailure();
    void translatedError();
    void retryRepeatsBusyStepUntilItSucceeds();
    void retryAfterGenericFailureGoesOnAfterTheStep();
    void accessDeniedGoesOnAfterTheStep();
    void cancelAbandonsEveryCaller();
};

void TestErrorHandler::table_data()
{
    // QFETCH in table() finds the columns by these names at run time, and a wrong name or type
    // fails there and not in the compiler, so both places must change together.
    QTest::addColumn<int>("code");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<Outcome>("outcome");

    const QString inUse = QStringLiteral("Zbiór w użyciu");
    const QString record = QStringLiteral("Blokada rekordu");
    const QString exclusive = QStringLiteral("Operacja wymaga wyłącznego dostępu do zbioru");
    const QString later = QStringLiteral("Proszę spróbować później.");
    // Both numbers are right-aligned in four places after a blank: 42 becomes two blanks and "42",
    // which makes three blanks after the colon. The lines are parted by a carriage return, not a
    // line feed.
    const QString generic
        = QStringLiteral("Brak zmiennej NR_FORM\rProgram: ZAPISZ_FORMULARZ\rNr linii:   42  Nr błędu:   12\r");
    const auto rc = Buttons::RetryCancel;

    // clang-format off
    QTest::newRow("3 retry")       << 3    << Answer::Retry  << true  << inUse     << ErrorTitle << rc          << 1 << Outcome::Repeat;
    QTest::newRow("3 cancel")      << 3    << Answer::Cancel << true  << inUse     << ErrorTitle << rc          << 1 << Outcome::Abandon;
    QTest::newRow("108 retry")     << 108  << Answer::Retry  << true  << inUse     << ErrorTitle << rc          << 1 << Outcome::Repeat;
    QTest::newRow("108 cancel")    << 108  << Answer::Cancel << true  << inUse     << ErrorTitle << rc          << 1 << Outcome::Abandon;
    QTest::newRow("109 retry")     << 109  << Answer::Retry  << true  << record    << ErrorTitle << rc          << 1 << Outcome::Repeat;
    QTest::newRow("109 cancel")    << 109  << Answer::Cancel << true  << record    << ErrorTitle << rc          << 1 << Outcome::Abandon;
    // Code 110 shows the same text as 1705 but abandons the work, whereas 1705 goes on after the
    // step.
    QTest::newRow("110 ok")        << 110  << Answer::Ok     << true  << exclusive << ErrorTitle << Buttons::Ok << 0 << Outcome::Abandon;
    QTest::newRow("1705 ok")       << 1705 << Answer::Ok     << true  << exclusive << later      << Buttons::Ok << 0 << Outcome::Continue;
    // For the silent rows the text and title cells are mere fillers: table() queues no message
    // when shown is false.
    QTest::newRow("1707 silent")   << 1707 << Answer::Ok     << false << QString() << QString()  << Buttons::Ok << 0 << Outcome::Repeat;
    QTest::newRow("1915 silent")   << 1915 << Answer::Ok     << false << QString() << QString()  << Buttons::Ok << 0 << Outcome::Continue;
    // Retry repeats the step for codes 3, 108 and 109, but for an unlisted code it means going on
    // after the step. The outcome thus depends on code and answer together.
    QTest::newRow("other retry")   << 12   << Answer::Retry  << true  << generic   << ErrorTitle << rc          << 1 << Outcome::Continue;
    QTest::newRow("other cancel")  << 12   << Answer::Cancel << true  << generic   << ErrorTitle << rc          << 1 << Outcome::Abandon;
    // clang-format on
}

void TestErrorHandler::table()
{
    QFETCH(int, code);
    QFETCH(Answer, answer);
    QFETCH(bool, shown);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(Buttons, buttons);
    QFETCH(int, defaultButton);
    QFETCH(Outcome, outcome);

    test::ScriptedPrompter prompter;
    // A silent row leaves the script empty, so done() must hold without a single question having
    // been asked.
    if (shown)
        prompter.expect(Message{text, title, buttons, Icon::Stop, defaultButton}, answer);
    const Blad_prog handler(prompter);
    const Failure failure = failureFor(code);
    // Checks failureFor() first, so that a typed failure carrying the wrong code is told apart
    // from a wrong decision by the handler.
    QCOMPARE(failure.code(), code);
    QCOMPARE(handler.handle(failure), outcome);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TestErrorHandler::genericMessage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("normal")           << QStringLiteral("  Variable not found  ") << QStringLiteral("NOWY_FORMA.ZAPISZ") << 128   << 12
                                      << QStringLiteral("Variable not found\rProgram: NOWY_FORMA.ZAPISZ\rNr linii:  128  Nr błędu:   12\r");
    // The numbers 9999 and 1234 just fill the four places, so only the fixed blank stands between
    // the colon and the number.
    QTest::newRow("four digits")      << QStringLiteral("Brak pamięci") << QStringLiteral("KONT1") << 9999 << 1234
                                      << QStringLiteral("Brak pamięci\rProgram: KONT1\rNr linii: 9999  Nr błędu: 1234\r");
    QTest::newRow("line zero")        << QStringLiteral("Brak pamięci") << QStringLiteral("KONT1") << 0 << 43
                                      << QStringLiteral("Brak pamięci\r\r  Nr błędu:   43\r");
    // The number 10000 needs five places, so four asterisks are shown instead of a cut number that
    // would mislead.
    QTest::newRow("wide line")        << QStringLiteral("Brak pamięci") << QStringLiteral("KONT1") << 10000 << 43
                                      << QStringLiteral("Brak pamięci\rProgram: KONT1\rNr linii: ****  Nr błędu:   43\r");
    QTest::newRow("wide code")        << QStringLiteral("Brak pamięci") << QStringLiteral("KONT1") << 7 << 12345
                                      << QStringLiteral("Brak pamięci\rProgram: KONT1\rNr linii:    7  Nr błędu: ****\r");
    QTest::newRow("zero, wide code")  << QStringLiteral("x") << QString() << 0 << 99999
                                      << QStringLiteral("x\r\r  Nr błędu: ****\r");
    // clang-format on
}

void TestErrorHandler::genericMessage()
{
    QFETCH(QString, text);
    QFETCH(QString, unit);
    QFETCH(int, line);
    QFETCH(int, code);
    QFETCH(QString, expected);
    // The namespace is needed: inside this slot the bare name finds the slot itself, which hides
    // the free function. Line and code are both int, so swapping them would compile and show up
    // only in the compared text.
    QCOMPARE(kalvestra::genericMessage(text, unit, line, code), expected);

    // The handler shows exactly these lines for a failure of an unlisted code.
    test::ScriptedPrompter prompter;
    prompter.expect(Message{expected, ErrorTitle, Buttons::RetryCancel, Icon::Stop, 1}, Answer::Cancel);
    QCOMPARE(Blad_prog(prompter).handle(Failure(text, code, unit, line)), Outcome::Abandon);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TestErrorHandler::missingIndexRepeatsSilentlyOnce()
{
    test::ScriptedPrompter prompter;
    const Blad_prog handler(prompter);
    int calls = 0;
    runStep(
        [&] {
            // The counter goes up before the test, so the failing call is counted too: call 1
            // throws, call 2 passes, which makes 2.
            if (++calls == 1)
                throw MissingIndex(QStringLiteral("statki.cdx"));
        },
        handler);
    QCOMPARE(calls, 2);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TestErrorHandler::missingIndexThatStaysIsReported()
{
    test::ScriptedPrompter prompter;
    // Once the silent repeats are used up, the failure is reported in the generic form with its
    // own text and code 1707. It names no line, so the program part is empty.
    prompter.expect(Message{QStringLiteral("Brak indeksu statki\r\r  Nr błędu: 1707\r"), ErrorTitle,
                            Buttons::RetryCancel, Icon::Stop, 1},
                    Answer::Retry);
    const Blad_prog handler(prompter);
    int calls = 0;
    bool after = false;
    runStep(
        [&] {
            ++calls;
            throw MissingIndex(QStringLiteral("Brak indeksu statki"));
        },
        handler);
    after = true;
    // The first call plus the silent repeats. Retry on the generic message adds no call, since it
    // goes on after the step; a repeat would throw again and need a second message.
    QCOMPARE(calls, 1 + Blad_prog::SilentIndexRepeats);
    QVERIFY(after);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TestErrorHandler::collationFallsBackToMachineOrder()
{
    test::ScriptedPrompter prompter;
    int switched = 0;
    // The empty second argument leaves out the translator of foreign errors. The third is the
    // action that the handler runs for a missing collation.
    const Blad_prog handler(prompter, {}, [&] { ++switched; });
    int calls = 0;
    bool restOfStep = false;
    runStep(
        [&] {
            ++calls;
            // Going on means going on after the whole step. The throw has already left the lambda,
            // so the rest of it is lost and must not be counted on.
            throw CollationUnavailable(QStringLiteral("POLISH"));
            restOfStep = true;
        },
        handler);
    QCOMPARE(switched, 1);
    QCOMPARE(calls, 1);
    QVERIFY(!restOfStep);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TestErrorHandler::errorsThatAreNoFailure_data()
{
    // Picks what the test's lambda throws: 0 an Error, 1 a standard exception, 2 a type with no
    // text at all. Each is reported under code 9000 and without a place, hence the empty middle
    // line.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("program error")  << 0 << QStringLiteral("Błędny rok przetwarzania: 20x4\r\r  Nr błędu: 9000\r");
    QTest::newRow("std exception")  << 1 << QStringLiteral("vector::_M_range_check\r\r  Nr błędu: 9000\r");
    // Unrelated offers no text to show, so a fixed wording takes its place.
    QTest::newRow("anything else")  << 2 << QStringLiteral("Nieznany błąd programu\r\r  Nr błędu: 9000\r");
    // clang-format on
}

void TestErrorHandler::errorsThatAreNoFailure()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);

    test::ScriptedPrompter prompter;
    prompter.expect(Message{expected, ErrorTitle, Buttons::RetryCancel, Icon::Stop, 1}, Answer::Cancel);
    const Blad_prog handler(prompter);
    // Cancel makes runStep throw Abandoned, so the macro has to wrap the whole call; left
    // uncaught, the exception would end the test before the script is checked.
    QVERIFY_THROWS_EXCEPTION(Abandoned,
                             runStep(
                                 [kind] {
                                     if (kind == 0)
                                         throw Error(QStringLiteral("Błędny rok przetwarzania: 20x4"));
                                     if (kind == 1)
                                         throw std::out_of_range("vector::_M_range_check");
                                     throw Unrelated{};
                                 },
                                 handler));
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TestErrorHandler::translatedError()
{
    test::ScriptedPrompter prompter;
    prompter.expect(Message{QStringLiteral("Blokada rekordu"), ErrorTitle, Buttons::RetryCancel, Icon::Stop, 1},
                    Answer::Retry);
    // An exception_ptr shows its type only when it is rethrown, hence the try block. An empty
    // optional says that the translator does not know the error, and the last catch keeps such an
    // error from escaping out of the translator.
    const Blad_prog handler(prompter, [](const std::exception_ptr &error) -> std::optional<Failure> {
        try {
            std::rethrow_exception(error);
        } catch (const Unrelated &) {
            // As a RecordInUse the error takes the path of code 109: a question, and a repeat on
            // Retry. Untranslated, the same throw is reported under code 9000, as
            // errorsThatAreNoFailure() shows.
            return RecordInUse(QStringLiteral("statki"));
        } catch (...) {
            return std::nullopt;
        }
    });
    int calls = 0;
    runStep(
        [&] {
            if (++calls == 1)
                throw Unrelated{};
        },
        handler);
    QCOMPARE(calls, 2);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TestErrorHandler::retryRepeatsBusyStepUntilItSucceeds()
{
    const Message inUse{QStringLiteral("Zbiór w użyciu"), ErrorTitle, Buttons::RetryCancel, Icon::Stop, 1};
    test::ScriptedPrompter prompter;
    prompter.expect(inUse, Answer::Retry);
    // One message for each failing call: calls 1 and 2 throw, call 3 succeeds without a question.
    prompter.expect(inUse, Answer::Retry);
    const Blad_prog handler(prompter);
    int calls = 0;
    int written = 0;
    runStep(
        [&] {
            if (++calls <= 2)
                throw FileInUse(QStringLiteral("statki"), FileInUse::Holder::AnotherUser);
            // Stands after the throw, so the two failed calls do not reach it and the work is done
            // once, however often the step is repeated.
            ++written;
        },
        handler);
    QCOMPARE(calls, 3);
    QCOMPARE(written, 1);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TestErrorHandler::retryAfterGenericFailureGoesOnAfterTheStep()
{
    test::ScriptedPrompter prompter;
    prompter.expect(Message{QStringLiteral("Zła wartość\rProgram: KONT1\rNr linii:    5  Nr błędu:   11\r"), ErrorTitle,
                            Buttons::RetryCancel, Icon::Stop, 1},
                    Answer::Retry);
    const Blad_prog handler(prompter);
    // Records what ran and in which order, which a mere counter could not show.
    QStringList done;
    runStep([&] { done << QStringLiteral("first"); }, handler);
    runStep(
        [&] {
            done << QStringLiteral("second");
            throw Failure(QStringLiteral("Zła wartość"), 11, QStringLiteral("KONT1"), 5);
            done << QStringLiteral("rest of second");
        },
        handler);
    runStep([&] { done << QStringLiteral("third"); }, handler);
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // between its own arguments.
    QCOMPARE(done, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TestErrorHandler::accessDeniedGoesOnAfterTheStep()
{
    test::ScriptedPrompter prompter;
    // Ok is the one button here, so the script names no answer.
    prompter.expect(Message{QStringLiteral("Operacja wymaga wyłącznego dostępu do zbioru"),
                            QStringLiteral("Proszę spróbować później."), Buttons::Ok, Icon::Stop, 0});
    const Blad_prog handler(prompter);
    int calls = 0;
    bool next = false;
    runStep(
        [&] {
            ++calls;
            throw AccessDenied(QStringLiteral("konfigur"));
        },
        handler);
    // The same handler serves the next step: the failure before it leaves nothing behind that
    // would stop the work.
    runStep([&] { next = true; }, handler);
    QCOMPARE(calls, 1);
    QVERIFY(next);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

void TestErrorHandler::cancelAbandonsEveryCaller()
{
    // One message only: the outer step must not report the abandonment as a failure of its own.
    test::ScriptedPrompter prompter;
    prompter.expect(Message{QStringLiteral("Blokada rekordu"), ErrorTitle, Buttons::RetryCancel, Icon::Stop, 1},
                    Answer::Cancel);
    const Blad_prog handler(prompter);
    int innerCalls = 0;
    bool outerRest = false;
    QVERIFY_THROWS_EXCEPTION(Abandoned,
                             runStep(
                                 [&] {
                                     // The inner runStep throws Abandoned through the outer
                                     // lambda, and the outer runStep has to pass it on unhandled.
                                     runStep(
                                         [&] {
                                             ++innerCalls;
                                             throw RecordInUse(QStringLiteral("statki"));
                                         },
                                         handler);
                                     outerRest = true;
                                 },
                                 handler));
    // A second inner call would mean that the outer step had treated the abandonment as a failure
    // to be repeated.
    QCOMPARE(innerCalls, 1);
    QVERIFY(!outerRest);
    QVERIFY2(prompter.done(), qPrintable(prompter.problems()));
}

// Runs the tests with a core application, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestErrorHandler)
#include "tst_errorhandler.moc"
