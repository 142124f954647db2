#pragma once

#include "core/fieldflow/exit.h"
#include "core/fieldflow/grid.h"
#include "core/fieldflow/input.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace kalvestra::fieldflow {

// One row of a list field: the texts its columns show and the key that is the field's value.
struct Choice
{
    QVariant key;
    QStringList columns;
};

// One control of a window: its state and the handlers that decide the focus around it.
struct Field
{
    QString name{};
    QVariant value{};
    bool enabled = true;
    bool visible = true;
    QString page{}; // the page the field is on; empty: the window's own controls below the pages
    QString caption{}; // a button's caption where the window changes it; empty: the control's own
    Input input{}; // a text field's rules
    bool exempt = false; // takes the focus in the finished state as well
    bool cancels = false; // a button that acts without the current field's exit check, as Esc does
    bool freeText = false; // a list field that takes typed text too: its value is the text then
    QList<Choice> choices{}; // a list field's rows
    QList<int> columnWidths{}; // a list field's columns in pixels, where the window gives them
    GridSource *grid = nullptr; // a grid field: the rows it shows
    std::function<bool()> guard{}; // false: the field refuses the focus (it is skipped)
    std::function<Exit::Result()> entered{}; // once it has the focus; Accept and Stay keep it here
    std::function<Exit::Result()> check{}; // when the user leaves it: Tab, Enter, Shift+Tab or a click
    std::function<void()> changed{}; // after the user changed the value (not after setValue)
    std::function<bool(int key)> key{}; // before the key's own meaning; true: the key goes no further
    std::function<void()> clicked{}; // a button's action
};

// A text of the window: a field's caption (its buddy) or one of its own. A label is marked red
// where a field is in error, and greyed where the window says so; it hides with its buddy.
struct Label
{
    QString name{};
    QString caption{};
    QString buddy{};
    bool visible = true;
};

// A page of a window with pages: its caption on the tab, whether it can be chosen, and what
// bringing it to the front by the user runs first. Accept brings it to the front with the focus
// on its first field; Stay refuses it; GoTo sends the focus to a field (of any page).
struct Page
{
    QString name{};
    QString caption{};
    bool enabled = true;
    std::function<Exit::Result()> activate{};
};

// The fields, labels and pages of a window in tab order and the flow of the focus through them.
// The user's actions (enter, leave, back, press, type, click, showPage) run the checks the way
// the window's controls do; widgets follow the signals. Handlers change state through setValue,
// setEnabled, mark... and send the focus by their result, never by calling the user's actions.
//
// Tab runs through the fields of the current page, then through the window's own fields, and
// round again. Every name (field, label or page) is the window's only one; an unknown name
// throws std::invalid_argument, or ends the program under strict names (strictnames.h). The
// model's object name names its window in that message; the controller sets it.
class FormModel : public QObject
{
    Q_OBJECT

public:
    explicit FormModel(QObject *parent = nullptr);

    void addField(Field field); // after the fields before it in tab order
    void addLabel(Label label);
    void addPage(Page page); // the first page is in front when the window opens
    QStringList fieldNames() const;
    QStringList labelNames() const;
    QStringList pageNames() const;
    bool hasField(const QString &name) const;
    const Field &field(const QString &name) const;

    QVariant value(const QString &name) const;
    QString text(const QString &name) const { return value(name).toString(); }
    // A number field's value; an empty field is 0. Blanks (a field typed with them) are left out.
    qint64 number(const QString &name) const { return text(name).remove(u' ').toLongLong(); }
    void setValue(const QString &name, const QVariant &value);
    // The field's text as its control shows it: grouped by thousands while it is not being edited.
    QString shownText(const QString &name) const;
    bool isEnabled(const QString &name) const;
    void setEnabled(const QString &name, bool enabled);
    // One option of an option group (a field whose value is the chosen option's number): a
    // disabled option cannot be chosen by the user.
    bool isOptionEnabled(const QString &name, int option) const;
    void setOptionEnabled(const QString &name, int option, bool enabled);
    // Fields and labels.
    bool isVisible(const QString &name) const;
    void setVisible(const QString &name, bool visible);

    // A list field's rows; its value stays the key it was, whether the rows still hold it or not.
    const QList<Choice> &choices(const QString &name) const;
    void setChoices(const QString &name, QList<Choice> rows);
    // The shown text of the row whose key is the field's value; empty when none is chosen.
    QString choiceText(const QString &name) const;

    // Captions of labels, pages and buttons.
    QString caption(const QString &name) const;
    void setCaption(const QString &name, const QString &caption);
    bool isGrey(const QString &label) const;
    void setGrey(const QString &label, bool grey);
    // The labels whose buddy the field is.
    QStringList labelsOf(const QString &field) const;

    // A mark (red) on a label, or on a field, shown on the labels of that field.
    bool isMarked(const QString &name) const;
    void mark(const QString &name);
    void clearMark(const QString &name);
    QStringList marks() const;

    QString currentPage() const; // empty: a window without pages
    bool isPageEnabled(const QString &page) const;
    void setPageEnabled(const QString &page, bool enabled);

    QString current() const; // empty: no field has the focus
    bool isClosed() const { return m_closed; }
    bool isAccepted() const { return m_accepted; }
    // The window closes; `accepted` says it ended by doing what it is for.
    void close(bool accepted = false);

    // Finished: every field refuses the focus but the exempt ones.
    bool isFinished() const { return m_finished; }
    void setFinished(bool finished);

    // What recomputes enabled states, captions and sums; run after every change of a value,
    // by the user or by the program, and whenever the window asks for it.
    void setRefresh(std::function<void()> refresh);
    void refresh();

    // The user's actions.
    void start(); // the focus on the first field that takes it
    // A click: the current field's exit check first, then the clicked field's guard; a refusal
    // leaves the focus where it was. True when the focus is on the field.
    bool enter(const QString &name);
    void leave(); // Tab, Enter
    void back(); // Shift+Tab
    bool press(int key); // a Qt::Key; true when the key was used. Esc clicks the cancelling button.
    void type(const QVariant &value); // into the current field
    void input(const QString &name, const QVariant &value); // the user's edit of a field
    // A button pressed by mouse, Space, Enter or its shortcut: entered first (its exit check
    // run, unless it cancels), then its action.
    void click(const QString &name);
    // The user chose a page's tab. True when that page is in front afterwards.
    bool showPage(const QString &page);

    // The program's own move (a whole-form check): no exit check; the guard still decides. A
    // field of another page brings that page to the front.
    bool focus(const QString &name);
    // The program brings an enabled page to the front without its activation (to be looked at):
    // the focus on its first field that takes it, else on the window's own fields.
    void bringPage(const QString &page);

Q_SIGNALS:
    void valueChanged(const QString &name, const QVariant &value);
    void choicesChanged(const QString &name);
    void enabledChanged(const QString &name, bool enabled);
    void optionEnabledChanged(const QString &name, int option, bool enabled);
    void visibleChanged(const QString &name, bool visible);
    void captionChanged(const QString &name, const QString &caption);
    void greyChanged(const QString &label, bool grey);
    void markChanged(const QString &name, bool marked);
    void pageChanged(const QString &page);
    void pageEnabledChanged(const QString &page, bool enabled);
    void focusChanged(const QString &name);
    // An exit check refused: the focus stays in the field, to be typed again.
    void focusKept(const QString &name);
    void closeRequested(bool accepted);

private:
    enum class Kind { Field, Label, Page };
    struct Named
    {
        Kind kind;
        int index;
    };

    QString windowName() const;
    [[noreturn]] void faultOfName(const QString &fault) const; // a name misused by the window
    Named find(const QString &name) const; // throws std::invalid_argument for an unknown name
    void declare(const QString &name, Kind kind, int index);
    int indexOf(const QString &name) const; // a field's
    int pageIndexOf(const QString &name) const;
    bool canHold(int index) const; // enabled, visible, on an enabled page
    bool holds(int index) const; // and the finished state spares it
    bool takesFocus(int index) const; // and its guard agrees
    QList<int> ring() const; // the fields Tab runs through, in order
    int nextFrom(int index, int direction) const;
    Exit::Result runCheck(); // the current field's exit check
    void finish(int direction);
    void refused(const Exit::Result &result); // where a refused exit check leaves the focus
    int target(const Exit::Result &result, int from);
    void moveTo(int index);
    void bringForward(int page);
    void leaveIfUnheld(int index);
    void setMarked(const QString &name, bool marked);

    std::vector<Field> m_fields;
    std::vector<Label> m_labels;
    std::vector<Page> m_pages;
    QHash<QString, Named> m_names;
    QSet<QString> m_marks;
    QSet<QString> m_grey;
    QSet<std::pair<QString, int>> m_disabledOptions;
    std::function<void()> m_refresh;
    int m_page = -1;
    int m_current = -1;
    int m_handlers = 0; // checks and entry handlers running: their result moves the focus
    bool m_refreshing = false;
    bool m_refreshAgain = false;
    bool m_closed = false;
    bool m_accepted = false;
    bool m_finished = false;
};

} // namespace kalvestra::fieldflow
