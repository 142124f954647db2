/*
 * Checks ui::QtPrompter from the user's side: what its message boxes and work indicator look like,
 * and which Answer a click or key gives. ask() keeps control while its box is open, so the tests
 * act from timer callbacks that run inside that call; askAndAct() wraps this and hands the open
 * box to a lambda with the checks. initTestCase() first installs a style with a foreign button
 * order, which then applies to the tests after it. The BusyScope tests note the visible state at
 * each point of the work and once after the scope has ended, then compare the whole list.
 */
#include "ui/messages/qtprompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <stdexcept>

using namespace kalvestra;

// The macro specialises a Qt template, so it has to stand at global scope and ahead of the
// addColumn() and QFETCH calls that use these types.
Q_DECLARE_METATYPE(kalvestra::Answer)
Q_DECLARE_METATYPE(kalvestra::Buttons)
Q_DECLARE_METATYPE(kalvestra::Icon)
Q_DECLARE_METATYPE(QList<Qt::CursorShape>)

namespace {

// Captions of the box's buttons as the user sees them, left to right.
QStringList captionsLeftToRight(const QMessageBox *box)
{
    QList<QAbstractButton *> buttons = box->buttons();
    // A button's own x() counts from its parent widget, which need not be the box, so positions
    // are mapped into the box before they are compared.
    std::sort(buttons.begin(), buttons.end(), [box](const QAbstractButton *a, const QAbstractButton *b) {
        return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
    });
    QStringList captions;
    for (const QAbstractButton *button : buttons)
        captions.append(button->text());
    return captions;
}

// Compares the full text, so a caption carrying a mnemonic ampersand does not match the plain
// word. Gives null when nothing matches.
QAbstractButton *buttonCaptioned(const QMessageBox *box, const QString &caption)
{
    const QList<QAbstractButton *> buttons = box->buttons();
    const auto found = std::find_if(buttons.begin(), buttons.end(),
                                    [&caption](const QAbstractButton *b) { return b->text() == caption; });
    return found == buttons.end() ? nullptr : *found;
}

// Runs ask() and hands the box it shows to act, which must close it. Fails the test when no box
// comes up.
Answer askAndAct(ui::QtPrompter &prompter, const Message &message, const std::function<void(QMessageBox *)> &act)
{
    // Tells a box that was handled from an ask() that returned before the poll found one.
    bool acted = false;
    QTimer poll;
    poll.setInterval(10);
    // Ticks arrive through the event loop that runs while ask() waits, so this lambda runs on top
    // of ask(), which cannot return until the lambda does. poll is destroyed before acted, so no
    // tick can reach a dead local.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // A modal widget of another kind, or a box not yet visible, is passed over; the next tick
        // looks again 10 ms later.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible()) {
            // Stopped before act() is called: the checks in act() may run the event loop
            // themselves, and another tick would then call act() again on the same box.
            poll.stop();
            acted = true;
            act(box);
            // A failed check leaves the box open: close it, so that the test goes on.
            if (box->isVisible())
                box->done(0);
        }
    });
    poll.start();
    const Answer answer = prompter.ask(message);
    // qFail() records the failure but does not leave the function, so the caller still gets an
    // answer to compare.
    if (!acted)
        QTest::qFail("no message box was shown", __FILE__, __LINE__);
    return answer;
}

// A desktop that orders dialog buttons unlike Windows (Cancel before OK, Yes last).
class GnomeOrderStyle : public QProxyStyle
{
public:
    // Changes the one hint about button order and passes the others on to the wrapped style. A box
    // that left the order to the style would show its buttons rearranged, and
    // captionsLeftToRight() would return them in the wrong sequence.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_DialogButtonLayout)
            return QDialogButtonBox::GnomeLayout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot with a twin ending in _data runs once for each row that the twin adds, so the columns there
// and the QFETCH lines here must agree in name and type.
class TestQtPrompter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void buttonSets_data();
    void buttonSets();
    void keys_data();
    void keys();
    void keysTypedAheadDoNotAnswer_data();
    void keysTypedAheadDoNotAnswer();
    void longWorkShowsTheWaitCursor_data();
    void longWorkShowsTheWaitCursor();
    void longWorkShowsItsIndicator_data();
    void longWorkShowsItsIndicator();
    void titles_data();
    void titles();
    void carriageReturnsBreakLines();
    void longLinesAreNotWrapped();
};

void TestQtPrompter::initTestCase()
{
    // QApplication takes ownership of the style. It has to be in place before the first box is
    // laid out.
    QApplication::setStyle(new GnomeOrderStyle);
}

void TestQtPrompter::buttonSets_data()
{
    QTest::addColumn<Buttons>("buttons");
    // Counted from zero within captions: 1 means Nie in a yes/no box but Ponów próbę in
    // abort/retry/ignore.
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("defaultCaption");
    QTest::addColumn<QString>("click");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<int>("boxIcon");

    const QString ok = QStringLiteral("OK");
    const QString yes = QStringLiteral("Tak");
    const QString no = QStringLiteral("Nie");
    const QString cancel = QStringLiteral("Anuluj");
    const QString retry = QStringLiteral("Ponów próbę");
    const QString abort = QStringLiteral("Przerwij");
    const QString ignore = QStringLiteral("Ignoruj");
    const QStringList yn{yes, no};
    const QStringList ync{yes, no, cancel};
    const QStringList ari{abort, retry, ignore};

    // clang-format off
    QTest::newRow("ok")                  << Buttons::Ok               << 0 << Icon::Information << QStringList{ok}        << ok     << ok     << Answer::Ok     << int(QMessageBox::Information);
    // The button clicked differs from the default here, so an answer taken from the default
    // instead of from the click would fail the row.
    QTest::newRow("yes no")              << Buttons::YesNo            << 0 << Icon::Question    << yn                     << yes    << no     << Answer::No     << int(QMessageBox::Question);
    QTest::newRow("yes no, no default")  << Buttons::YesNo            << 1 << Icon::Question    << yn                     << no     << yes    << Answer::Yes    << int(QMessageBox::Question);
    QTest::newRow("yes no cancel")       << Buttons::YesNoCancel      << 0 << Icon::Question    << ync                    << yes    << cancel << Answer::Cancel << int(QMessageBox::Question);
    QTest::newRow("yes no cancel, 3rd")  << Buttons::YesNoCancel      << 2 << Icon::None        << ync                    << cancel << no     << Answer::No     << int(QMessageBox::NoIcon);
    QTest::newRow("ok cancel")           << Buttons::OkCancel         << 0 << Icon::Exclamation << QStringList{ok, cancel} << ok    << ok     << Answer::Ok     << int(QMessageBox::Warning);
    QTest::newRow("retry cancel")        << Buttons::RetryCancel      << 1 << Icon::Stop        << QStringList{retry, cancel} << cancel << retry << Answer::Retry << int(QMessageBox::Critical);
    QTest::newRow("abort retry ignore")  << Buttons::AbortRetryIgnore << 0 << Icon::Exclamation << ari                    << abort  << ignore << Answer::Ignore << int(QMessageBox::Warning);
    QTest::newRow("abort, retry default")<< Buttons::AbortRetryIgnore << 1 << Icon::Stop        << ari                    << retry  << abort  << Answer::Abort  << int(QMessageBox::Critical);
    // Index 5 lies beyond the two buttons, and the first one, OK, is expected to become the
    // default.
    QTest::newRow("default out of set")  << Buttons::OkCancel         << 5 << Icon::None        << QStringList{ok, cancel} << ok    << cancel << Answer::Cancel << int(QMessageBox::NoIcon);
    // clang-format on
}

void TestQtPrompter::buttonSets()
{
    QFETCH(Buttons, buttons);
    QFETCH(int, defaultButton);
    QFETCH(Icon, icon);
    QFETCH(QStringList, captions);
    QFETCH(QString, defaultCaption);
    QFETCH(QString, click);
    QFETCH(Answer, answer);
    QFETCH(int, boxIcon);

    ui::QtPrompter prompter;
    const Message message{QStringLiteral("Czy chcesz dopisać 12345"), QStringLiteral("DORVENTA"), buttons, icon,
                          defaultButton};
    // A failed check in the lambda returns from the lambda alone; askAndAct() then closes the box,
    // and the comparison after it still runs.
    const Answer given = askAndAct(prompter, message, [&](QMessageBox *box) {
        QCOMPARE(captionsLeftToRight(box), captions);
        QVERIFY(box->defaultButton());
        QCOMPARE(box->defaultButton()->text(), defaultCaption);
        QCOMPARE(int(box->icon()), boxIcon);
        QCOMPARE(box->text(), QStringLiteral("Czy chcesz dopisać 12345"));
        QCOMPARE(box->windowTitle(), QStringLiteral("DORVENTA"));
        QAbstractButton *button = buttonCaptioned(box, click);
        // Must come before the click, since buttonCaptioned() gives null for a caption that is not
        // there.
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    });
    QCOMPARE(given, answer);
}

void TestQtPrompter::keys_data()
{
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("key");
    // Whether the key alone ends the question. Where it is false, keys() clicks the default button
    // afterwards, so the answer column then holds the default's answer.
    QTest::addColumn<bool>("closes");
    QTest::addColumn<Answer>("answer");

    // clang-format off
    QTest::newRow("enter: default retry")   << Buttons::RetryCancel      << 0 << int(Qt::Key_Return) << true  << Answer::Retry;
    QTest::newRow("enter: default cancel")  << Buttons::RetryCancel      << 1 << int(Qt::Key_Return) << true  << Answer::Cancel;
    QTest::newRow("enter: default no")      << Buttons::YesNo            << 1 << int(Qt::Key_Return) << true  << Answer::No;
    QTest::newRow("enter: default ignore")  << Buttons::AbortRetryIgnore << 2 << int(Qt::Key_Return) << true  << Answer::Ignore;
    QTest::newRow("esc: cancel")            << Buttons::YesNoCancel      << 0 << int(Qt::Key_Escape) << true  << Answer::Cancel;
    // With a single button, Esc counts as pressing it.
    QTest::newRow("esc: ok alone")          << Buttons::Ok               << 0 << int(Qt::Key_Escape) << true  << Answer::Ok;
    // No button here means cancel, so Esc has to leave the question open. Answer::Yes comes from
    // the later click on default 0, not from the key.
    QTest::newRow("esc: yes no stays")      << Buttons::YesNo            << 0 << int(Qt::Key_Escape) << false << Answer::Yes;
    QTest::newRow("esc: abort stays")       << Buttons::AbortRetryIgnore << 0 << int(Qt::Key_Escape) << false << Answer::Abort;
    // clang-format on
}

void TestQtPrompter::keys()
{
    QFETCH(Buttons, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, key);
    QFETCH(bool, closes);
    QFETCH(Answer, answer);

    ui::QtPrompter prompter;
    bool stayed = false;
    const Answer given
        = askAndAct(prompter, Message{QStringLiteral("Pytanie"), {}, buttons, Icon::Question, defaultButton},
                    [&](QMessageBox *box) {
                        QTest::keyClick(box, Qt::Key(key));
                        // Read straight after the key and before the click below, which closes the
                        // box as well and would hide the difference.
                        stayed = box->isVisible();
                        if (stayed)
                            box->defaultButton()->click();
                    });
    QCOMPARE(stayed, !closes);
    QCOMPARE(given, answer);
}

void TestQtPrompter::keysTypedAheadDoNotAnswer_data()
{
    // The route by which the key reaches the box: through its native window, through the event
    // queue, or by a direct call to the widget.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("key");

    // clang-format off
    QTest::newRow("enter from the window system") << "window system" << int(Qt::Key_Return);
    QTest::newRow("enter queued")                 << "queued"        << int(Qt::Key_Return);
    QTest::newRow("enter delivered")              << "delivered"     << int(Qt::Key_Return);
    QTest::newRow("space queued")                 << "queued"        << int(Qt::Key_Space);
    QTest::newRow("enter on the keypad queued")   << "queued"        << int(Qt::Key_Enter);
    // clang-format on
}

void TestQtPrompter::keysTypedAheadDoNotAnswer()
{
    QFETCH(QString, how);
    QFETCH(int, key);

    // A key typed while the window under the box was still at work reaches the box as it comes
    // up, with the time it was typed: before the box was there.
    QTimer::singleShot(0, [how, key] {
        // The zero delay makes this due before the first poll of askAndAct() at 10 ms, so the key
        // arrives before the test's own click. The timer is set before ask() is called but fires
        // only once an event loop runs.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        // Keys normally go to the widget with the focus, often a button; the box itself stands in
        // when none has it.
        QWidget *target = box->focusWidget() ? box->focusWidget() : box;
        if (how == u"window system") {
            QTest::keyClick(box->windowHandle(), Qt::Key(key));
            return;
        }
        // Both halves are needed: a button reacts to Space on release, while Enter already acts on
        // the press.
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            auto *typed
                = new QKeyEvent(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
            // A time stamp of 1 ms lies far before the box came up, which marks the key as typed
            // earlier.
            typed->setTimestamp(1);
            if (how == u"queued") {
                // The event queue takes ownership of a posted event, so it must not be deleted
                // here.
                QCoreApplication::postEvent(target, typed);
            } else {
                // sendEvent() delivers at once and leaves ownership with the caller, hence the
                // delete after it.
                QApplication::sendEvent(target, typed);
                delete typed;
            }
        }
    });
    ui::QtPrompter prompter;
    bool open = false;
    const Answer given = askAndAct(
        prompter, dorventa(QStringLiteral("Przekroczona nośność"), Buttons::AbortRetryIgnore), [&](QMessageBox *box) {
            open = box->isVisible();
            QTest::mouseClick(buttonCaptioned(box, QStringLiteral("Ponów próbę")), Qt::LeftButton);
        });
    // Had the key answered the box, ask() would have returned before the poll could act, and open
    // would still be false.
    QVERIFY2(open, "a key typed ahead answered the box");
    QCOMPARE(given, Answer::Retry);
}

void TestQtPrompter::longWorkShowsTheWaitCursor_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<QList<Qt::CursorShape>>("cursors"); // at each point of the work, then after it

    // Qt::BitmapCursor stands for none of the program's own: each window's cursor.
    const Qt::CursorShape wait = Qt::WaitCursor;
    const Qt::CursorShape none = Qt::BitmapCursor;
    // clang-format off
    QTest::newRow("ends")                   << "ends"   << QList{wait, wait, none};
    // One entry fewer than the row above, because the exception skips the reading at the end of
    // the work.
    QTest::newRow("fails")                  << "fails"  << QList{wait, none};
    QTest::newRow("asks on the way")        << "asks"   << QList{wait, Qt::ArrowCursor, wait, none};
    // The third wait is read after the inner scope has ended: the inner end must not take away the
    // outer scope's cursor.
    QTest::newRow("runs a step of its own") << "nested" << QList{wait, wait, wait, none};
    // clang-format on
}

void TestQtPrompter::longWorkShowsTheWaitCursor()
{
    QFETCH(QString, work);
    QFETCH(QList<Qt::CursorShape>, cursors);

    // overrideCursor() is null when no override is set; BitmapCursor then stands in so that the
    // list can hold that state too.
    const auto cursor = [] {
        const QCursor *shown = QGuiApplication::overrideCursor();
        return shown ? shown->shape() : Qt::BitmapCursor;
    };
    ui::QtPrompter prompter;
    QList<Qt::CursorShape> seen;
    try {
        // Declared inside the try block, so unwinding destroys it before the handler is entered,
        // and the last reading sees the state after the work in the failing row too.
        const BusyScope busy(prompter);
        seen << cursor();
        if (work == u"fails")
            throw std::runtime_error("the work failed");
        if (work == u"asks") {
            // The question waits for the user: the ordinary cursor over it.
            askAndAct(prompter, plainMessage(QStringLiteral("Powstało archiwum")), [&](QMessageBox *box) {
                seen << cursor();
                box->defaultButton()->click();
            });
        }
        if (work == u"nested") {
            const BusyScope step(prompter);
            seen << cursor();
        }
        seen << cursor();
    } catch (const std::runtime_error &) { }
    seen << cursor();
    QCOMPARE(seen, cursors);
}

void TestQtPrompter::longWorkShowsItsIndicator_data()
{
    QTest::addColumn<bool>("fails"); // after its second step
    QTest::newRow("the work done") << false;
    QTest::newRow("the work failed") << true;
}

// A small modal window with the bar alone, moving with the work, that the user cannot close and
// that is gone when the work ends, however it ends.
void TestQtPrompter::longWorkShowsItsIndicator()
{
    QFETCH(bool, fails);
    // Searched anew on each call, because the window appears and vanishes with the scope and a
    // kept pointer could dangle.
    const auto window = [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == u"PostepPracy" && widget->isVisible())
                return widget;
        }
        // The cast gives both returns the same type, without which the lambda's return type could
        // not be deduced.
        return static_cast<QWidget *>(nullptr);
    };
    ui::QtPrompter prompter;
    // Each look becomes one line of text, so a single comparison covers the order and number of
    // states as well as their content.
    QStringList seen; // title, modality, per cent, buttons, cursor
    const auto look = [&] {
        QWidget *shown = window();
        if (!shown) {
            seen << QStringLiteral("none");
            return;
        }
        const auto *bar = shown->findChild<QProgressBar *>(QStringLiteral("postep"));
        const QCursor *cursor = QGuiApplication::overrideCursor();
        seen << QStringLiteral("%1 modal %2 %3% buttons %4 wait %5")
                    .arg(shown->windowTitle())
                    .arg(shown->windowModality() == Qt::ApplicationModal)
                    .arg(bar ? bar->value() : -1)
                    .arg(shown->findChildren<QAbstractButton *>().size())
                    .arg(cursor && cursor->shape() == Qt::WaitCursor);
    };
    try {
        BusyScope busy(prompter, QStringLiteral("Indeksowanie tabel"));
        look();
        for (int done = 1; done <= 3; ++done) {
            // The bar is expected to show whole per cent rounded down: 1 of 3 gives 33, 2 of 3
            // gives 66, 3 of 3 gives 100.
            busy.progress(done, 3);
            look();
            if (done == 2) {
                // Esc and a request to close leave it open.
                QTest::keyClick(window(), Qt::Key_Escape);
                window()->close();
                look();
                // Pictures are saved only when the variable names a folder. The bar then stands at
                // 66, and the flag in the file name keeps the two rows apart as indicator-0.png
                // and indicator-1.png.
                if (const QString folder = qEnvironmentVariable("KALVESTRA_SCREENSHOTS"); !folder.isEmpty()) {
                    QDir().mkpath(folder);
                    // The whole screen where there is one, what lies around the window included.
                    const QPixmap picture = QGuiApplication::platformName() == u"xcb"
                        ? window()->screen()->grabWindow(0)
                        : window()->grab();
                    picture.save(QDir(folder).filePath(QStringLiteral("indicator-%1.png").arg(fails)));
                }
                if (fails)
                    throw std::runtime_error("the work failed");
            }
        }
    } catch (const std::runtime_error &) { }
    look();

    const QString step = QStringLiteral("Indeksowanie tabel modal 1 %1% buttons 0 wait 1");
    // The readings are the start, step one, step two, and step two again after Esc and close().
    // Only the row that does not fail gets to 100.
    QStringList expected{step.arg(0), step.arg(33), step.arg(66), step.arg(66)};
    if (!fails)
        expected << step.arg(100);
    expected << QStringLiteral("none");
    QCOMPARE(seen, expected);
    // The wait cursor has to go together with the window, after a failure too.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestQtPrompter::titles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");

    // clang-format off
    QTest::newRow("none of its own") << QString()                        << QStringLiteral("KALVESTRA");
    // A lone blank counts as a title and is shown unchanged, so a fallback to the program's name
    // must not trim before it decides.
    QTest::newRow("single blank")    << QStringLiteral(" ")              << QStringLiteral(" ");
    QTest::newRow("window's own")    << QStringLiteral("L O G O W A N I E ") << QStringLiteral("L O G O W A N I E ");
    // clang-format on
}

void TestQtPrompter::titles()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);

    ui::QtPrompter prompter;
    askAndAct(prompter, Message{QStringLiteral("Błędny login"), title, Buttons::Ok, Icon::Exclamation, 0},
              [&](QMessageBox *box) {
                  QCOMPARE(box->windowTitle(), shown);
                  box->defaultButton()->click();
              });
}

void TestQtPrompter::carriageReturnsBreakLines()
{
    ui::QtPrompter prompter;
    askAndAct(
        prompter,
        Message{
            QStringLiteral("\r  WYBIERZ  PORT  DOMYŚLNY  , \rPORT  TEN\r\n<b>x</b>"), {}, Buttons::Ok, Icon::None, 0},
        [&](QMessageBox *box) {
            // A lone carriage return and a CR LF pair each give one line break, so the pair must
            // not be turned into two. Doubled blanks and those at line ends stay.
            QCOMPARE(box->text(), QStringLiteral("\n  WYBIERZ  PORT  DOMYŚLNY  , \nPORT  TEN\n<b>x</b>"));
            // With automatic format detection the <b> tags could be taken for markup and disappear
            // from view.
            QCOMPARE(box->textFormat(), Qt::PlainText);
            box->defaultButton()->click();
        });
}

void TestQtPrompter::longLinesAreNotWrapped()
{
    const QString longest
        = QStringLiteral("  Jeżeli Agent wprowadza zestawienia wejścia/wyjścia na kilku stanowiskach,");
    ui::QtPrompter prompter;
    askAndAct(prompter,
              Message{QStringLiteral("UWAGA:\r") + longest
                          + QStringLiteral("\r  na każdym z nich MUSI MIEĆ INNY numer NIS !!! "),
                      QStringLiteral("Dorventa"), Buttons::Ok, Icon::Information, 0},
              [&](QMessageBox *box) {
                  // This is the object name Qt itself gives the label holding the box's text.
                  auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
                  QVERIFY(label);
                  // Retries while running the event loop, so word wrap may also be switched off
                  // shortly after the box is shown.
                  QTRY_VERIFY(!label->wordWrap());
                  // Every line whole on one line of the box.
                  QVERIFY(label->width() >= QFontMetrics(label->font()).horizontalAdvance(longest));
                  // Assistive tools get the title as the name and the text as shown, line breaks
                  // already converted, as the description.
                  QCOMPARE(box->accessibleName(), QStringLiteral("Dorventa"));
                  QCOMPARE(box->accessibleDescription(), box->text());
                  box->defaultButton()->click();
              });
}

// Creates the QApplication that widgets need and runs the slots. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestQtPrompter)
#include "tst_qtprompter.moc"
