/*
 * Keeps the state of a window's fields, labels and pages and moves the focus between them without
 * touching a widget. A user action runs the current field's exit check, and the result either lets
 * the focus move on or is resolved into another field, a stay or a close. The moves end in moveTo,
 * which brings the field's page forward, announces the focus and runs the entry handler, whose
 * result may send it further. Handlers may change the state while they run, so a shared count of
 * running handlers holds back automatic moves, and code after a handler looks at the current field
 * again. Value changes lead to refresh, which folds nested requests into further rounds.
 */
#include "core/fieldflow/formmodel.h"

#include <algorithm>
#include <stdexcept>

namespace kalvestra::fieldflow {

namespace {

// Counts the handlers whose result is still to come.
class Running
{
public:
    // Counting in the constructor and destructor brings the count back down even when a handler
    // throws; otherwise leaveIfUnheld would stay switched off. A copy would count down twice,
    // hence no copying.
    explicit Running(int &count)
        : m_count(count)
    {
        ++m_count;
    }
    ~Running() { --m_count; }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

private:
    int &m_count;
};

bool isAccept(const Exit::Result &result)
{
    return std::holds_alternative<Exit::Accept>(result);
}

// A refresh that keeps changing what it recomputes is cut off after this many rounds.
constexpr int MaxRefreshRounds = 8;

} // namespace

FormModel::FormModel(QObject *parent)
    : QObject(parent)
{ }

void FormModel::declare(const QString &name, Kind kind, int index)
{
    // Fields, labels and pages share one set of names, so a label cannot have the name of a field.
    // The index is the size of the list before the item is appended: the first field gets 0.
    if (name.isEmpty() || m_names.contains(name))
        throw std::invalid_argument("a name empty or declared twice: " + name.toStdString());
    m_names.insert(name, Named{kind, index});
}

void FormModel::addField(Field field)
{
    declare(field.name, Kind::Field, static_cast<int>(m_fields.size()));
    if (!field.page.isEmpty())
        pageIndexOf(field.page); // its page comes first
    m_fields.push_back(std::move(field));
}

void FormModel::addLabel(Label label)
{
    // Called only for its exception, and before declare, so a label with an unknown buddy leaves
    // no name behind.
    if (!label.buddy.isEmpty())
        indexOf(label.buddy); // its field comes first
    declare(label.name, Kind::Label, static_cast<int>(m_labels.size()));
    m_labels.push_back(std::move(label));
}

void FormModel::addPage(Page page)
{
    declare(page.name, Kind::Page, static_cast<int>(m_pages.size()));
    m_pages.push_back(std::move(page));
    // The first page is in front from the start, with no signal and without running its
    // activation.
    if (m_page < 0)
        m_page = 0;
}

QStringList FormModel::fieldNames() const
{
    QStringList names;
    for (const Field &field : m_fields)
        names.append(field.name);
    return names;
}

QStringList FormModel::labelNames() const
{
    QStringList names;
    for (const Label &label : m_labels)
        names.append(label.name);
    return names;
}

QStringList FormModel::pageNames() const
{
    QStringList names;
    for (const Page &page : m_pages)
        names.append(page.name);
    return names;
}

bool FormModel::hasField(const QString &name) const
{
    const auto found = m_names.constFind(name);
    return found != m_names.cend() && found->kind == Kind::Field;
}

const Field &FormModel::field(const QString &name) const
{
    // The reference points into the vector, so a later addField may invalidate it.
    return m_fields[indexOf(name)];
}

QVariant FormModel::value(const QString &name) const
{
    return m_fields[indexOf(name)].value;
}

void FormModel::setValue(const QString &name, const QVariant &value)
{
    Field &field = m_fields[indexOf(name)];
    // QVariant compares numbers across types, so an int 1 equals a qint64 1. The type is compared
    // as well, and such a replacement counts as a change. The early return also lets a refresh
    // that sets the same sums again come to rest.
    if (field.value == value && field.value.typeId() == value.typeId())
        return;
    field.value = value;
    Q_EMIT valueChanged(name, value);
    refresh();
}

QString FormModel::shownText(const QString &name) const
{
    const Field &field = m_fields[indexOf(name)];
    const QString text = field.value.toString();
    return field.input.thousands && current() != name ? thousands(text) : text;
}

bool FormModel::isEnabled(const QString &name) const
{
    return m_fields[indexOf(name)].enabled;
}

void FormModel::setEnabled(const QString &name, bool enabled)
{
    const int index = indexOf(name);
    if (m_fields[index].enabled == enabled)
        return;
    m_fields[index].enabled = enabled;
    // The focus leaves before enabledChanged is sent, so followers hear of the new focus first.
    leaveIfUnheld(index);
    Q_EMIT enabledChanged(name, enabled);
}

bool FormModel::isOptionEnabled(const QString &name, int option) const
{
    // Only for the exception on a name that is not a field.
    indexOf(name);
    return !m_disabledOptions.contains({name, option});
}

void FormModel::setOptionEnabled(const QString &name, int option, bool enabled)
{
    if (isOptionEnabled(name, option) == enabled)
        return;
    if (enabled)
        m_disabledOptions.remove({name, option});
    else
        m_disabledOptions.insert({name, option});
    Q_EMIT optionEnabledChanged(name, option, enabled);
}

bool FormModel::isVisible(const QString &name) const
{
    const Named named = find(name);
    if (named.kind == Kind::Label) {
        const Label &label = m_labels[named.index];
        // A label shows only while its own flag and its buddy's are both set. For a field the flag
        // alone counts, even when its page is not in front.
        return label.visible && (label.buddy.isEmpty() || isVisible(label.buddy));
    }
    if (named.kind == Kind::Page)
        throw std::invalid_argument("a page is shown by bringing it to the front: " + name.toStdString());
    return m_fields[named.index].visible;
}

void FormModel::setVisible(const QString &name, bool visible)
{
    const Named named = find(name);
    if (named.kind == Kind::Label) {
        Label &label = m_labels[named.index];
        // The signal follows what is seen, not the flag: a label switched on while its buddy is
        // hidden changes silently and appears with the buddy.
        const bool before = isVisible(name);
        label.visible = visible;
        if (isVisible(name) != before)
            Q_EMIT visibleChanged(name, !before);
        return;
    }
    const int index = indexOf(name);
    if (m_fields[index].visible == visible)
        return;
    // Label visibility is derived from the field, so it is recorded before the change and compared
    // afterwards. A label hidden by its own flag is hidden both times and sends nothing.
    QHash<QString, bool> labelsBefore;
    for (const QString &label : labelsOf(name))
        labelsBefore.insert(label, isVisible(label));
    m_fields[index].visible = visible;
    leaveIfUnheld(index);
    Q_EMIT visibleChanged(name, visible);
    for (auto it = labelsBefore.cbegin(); it != labelsBefore.cend(); ++it) {
        if (isVisible(it.key()) != it.value())
            Q_EMIT visibleChanged(it.key(), !it.value());
    }
}

const QList<Choice> &FormModel::choices(const QString &name) const
{
    return m_fields[indexOf(name)].choices;
}

void FormModel::setChoices(const QString &name, QList<Choice> rows)
{
    m_fields[indexOf(name)].choices = std::move(rows);
    Q_EMIT choicesChanged(name);
}

QString FormModel::choiceText(const QString &name) const
{
    const Field &field = m_fields[indexOf(name)];
    // The first row with the key wins, and a row without columns gives an empty text. A value that
    // no row holds shows nothing unless the field takes free text.
    for (const Choice &choice : field.choices) {
        if (choice.key == field.value)
            return choice.columns.value(0);
    }
    return field.freeText ? field.value.toString() : QString();
}

QString FormModel::caption(const QString &name) const
{
    const Named named = find(name);
    switch (named.kind) {
    case Kind::Label:
        return m_labels[named.index].caption;
    case Kind::Page:
        return m_pages[named.index].caption;
    case Kind::Field:
        return m_fields[named.index].caption;
    }
    return {};
}

void FormModel::setCaption(const QString &name, const QString &caption)
{
    const Named named = find(name);
    // find throws for an unknown name and the switch covers the three kinds, so the pointer is set
    // by the time it is read.
    QString *held = nullptr;
    switch (named.kind) {
    case Kind::Label:
        held = &m_labels[named.index].caption;
        break;
    case Kind::Page:
        held = &m_pages[named.index].caption;
        break;
    case Kind::Field:
        held = &m_fields[named.index].caption;
        break;
    }
    if (*held == caption)
        return;
    *held = caption;
    Q_EMIT captionChanged(name, caption);
}

bool FormModel::isGrey(const QString &label) const
{
    if (find(label).kind != Kind::Label)
        throw std::invalid_argument("only a label is greyed: " + label.toStdString());
    return m_grey.contains(label);
}

void FormModel::setGrey(const QString &label, bool grey)
{
    // isGrey also throws for a name that is not a label, so nothing else gets into the set.
    if (isGrey(label) == grey)
        return;
    if (grey)
        m_grey.insert(label);
    else
        m_grey.remove(label);
    Q_EMIT greyChanged(label, grey);
}

QStringList FormModel::labelsOf(const QString &field) const
{
    QStringList names;
    for (const Label &label : m_labels) {
        if (label.buddy == field)
            names.append(label.name);
    }
    return names;
}

bool FormModel::isMarked(const QString &name) const
{
    // An unknown name is simply unmarked here. A field's mark is stored under the field's name, so
    // asking for its label gives false unless the label was marked itself.
    return m_marks.contains(name);
}

void FormModel::mark(const QString &name)
{
    setMarked(name, true);
}

void FormModel::clearMark(const QString &name)
{
    setMarked(name, false);
}

QStringList FormModel::marks() const
{
    // The order is that of a hash set, not the tab order.
    return QStringList(m_marks.begin(), m_marks.end());
}

QString FormModel::currentPage() const
{
    return m_page < 0 ? QString() : m_pages[m_page].name;
}

bool FormModel::isPageEnabled(const QString &page) const
{
    return m_pages[pageIndexOf(page)].enabled;
}

void FormModel::setPageEnabled(const QString &page, bool enabled)
{
    const int index = pageIndexOf(page);
    if (m_pages[index].enabled == enabled)
        return;
    m_pages[index].enabled = enabled;
    Q_EMIT pageEnabledChanged(page, enabled);
    // Disabling the front page does not by itself bring another one forward. Its fields are
    // skipped in the search, which leaves the window's own fields to take the focus.
    if (m_current >= 0)
        leaveIfUnheld(m_current);
}

QString FormModel::current() const
{
    return m_current < 0 ? QString() : m_fields[m_current].name;
}

void FormModel::close(bool accepted)
{
    // The first call decides: a later close cannot change whether the window was accepted. The
    // state is set before the signal, so slots already see a closed window without a current
    // field.
    if (m_closed)
        return;
    m_closed = true;
    m_accepted = accepted;
    m_current = -1;
    Q_EMIT closeRequested(accepted);
}

void FormModel::setFinished(bool finished)
{
    m_finished = finished;
    if (m_current >= 0)
        leaveIfUnheld(m_current);
}

void FormModel::setRefresh(std::function<void()> refresh)
{
    m_refresh = std::move(refresh);
}

void FormModel::refresh()
{
    if (!m_refresh)
        return;
    // The refresh function itself calls setValue, which lands here again; the nested call only
    // asks for another round. If round one changes a sum, round two sets the same sum, nothing
    // changes and the loop ends. The counter allows eight runs in all.
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;
    int rounds = 0;
    do {
        m_refreshAgain = false;
        m_refresh();
    } while (m_refreshAgain && ++rounds < MaxRefreshRounds);
    m_refreshing = false;
    m_refreshAgain = false;
}

void FormModel::start()
{
    if (!m_closed && m_current < 0)
        moveTo(nextFrom(-1, +1));
}

bool FormModel::enter(const QString &name)
{
    const int index = indexOf(name);
    // A disabled or hidden control takes no click, and the current field is not left for it.
    if (m_closed || !canHold(index))
        return false;
    if (index == m_current)
        return true;
    if (m_current >= 0) {
        const Exit::Result result = runCheck();
        if (!isAccept(result)) {
            refused(result);
            // A refusing check may itself have sent the focus to the clicked field, so the result
            // is compared rather than assumed false.
            return m_current == index;
        }
    }
    // The guard is asked after the exit check, which may have changed what the guard looks at. The
    // entry handler can then send the focus on, so the return value looks at where it ended.
    if (takesFocus(index))
        moveTo(index);
    return m_current == index;
}

void FormModel::leave()
{
    finish(+1);
}

void FormModel::back()
{
    finish(-1);
}

bool FormModel::press(int key)
{
    if (m_current >= 0) {
        if (const auto handler = m_fields[m_current].key; handler && handler(key))
            return true;
    }
    // Esc is handled before the test for a current field, so it works without one. The first
    // cancelling button that is enabled, visible and on an enabled page is taken.
    if (key == Qt::Key_Escape) {
        const auto cancelling = std::find_if(m_fields.begin(), m_fields.end(), [this](const Field &field) {
            return field.cancels && canHold(static_cast<int>(&field - m_fields.data()));
        });
        if (cancelling == m_fields.end())
            return false;
        click(cancelling->name);
        return true;
    }
    if (m_current < 0)
        return false;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        leave();
        return true;
    case Qt::Key_Backtab:
        back();
        return true;
    default:
        return false;
    }
}

void FormModel::type(const QVariant &value)
{
    if (m_current >= 0)
        input(m_fields[m_current].name, value);
}

void FormModel::input(const QString &name, const QVariant &value)
{
    const int index = indexOf(name);
    Field &field = m_fields[index];
    if (value.typeId() == QMetaType::Int && m_disabledOptions.contains({name, value.toInt()})) {
        Q_EMIT valueChanged(name, field.value); // the control shows the option still chosen
        return;
    }
    QVariant kept = value;
    // The typing rules apply to text only, in plain text fields and lists with free text. The key
    // of a list without free text and a grid's value are kept as given.
    if (value.typeId() == QMetaType::QString && (field.choices.isEmpty() || field.freeText) && !field.grid)
        kept = applied(field.input, value.toString());
    if (field.value == kept && field.value.typeId() == kept.typeId()) {
        if (kept != value)
            Q_EMIT valueChanged(name, kept); // the control shows what the field refused taken out
        return;
    }
    field.value = kept;
    Q_EMIT valueChanged(name, kept);
    // The field's handler runs before the refresh, so the recomputation sees what the handler
    // changed.
    if (const auto handler = field.changed)
        handler();
    refresh();
}

void FormModel::click(const QString &name)
{
    const int index = indexOf(name);
    if (m_closed || !canHold(index))
        return;
    const Field &button = m_fields[index];
    // An ordinary button must first get the focus, which runs the current field's check and the
    // button's guard. A button that already has it goes straight to its action.
    if (!button.cancels && index != m_current && !enter(name))
        return;
    // A cancelling button acts while the focus stays where it was, yet the finished state and its
    // guard can still refuse it.
    if (button.cancels && !takesFocus(index))
        return;
    if (const auto action = m_fields[index].clicked) {
        // An action that shuts its own button moves the focus when it is done, not half-way.
        {
            const Running running(m_handlers);
            action();
        }
        // Must stay outside the block above: the count has to be down again, or leaveIfUnheld
        // would do nothing.
        if (m_current >= 0)
            leaveIfUnheld(m_current);
    }
}

bool FormModel::showPage(const QString &page)
{
    const int index = pageIndexOf(page);
    if (m_closed || !m_pages[index].enabled)
        return false;
    if (index == m_page)
        return true;
    if (m_current >= 0) {
        const Exit::Result result = runCheck();
        if (!isAccept(result)) {
            refused(result);
            return m_page == index;
        }
    }
    // The activation runs after the old field has agreed to be left and before the page comes
    // forward, so a Stay leaves both page and focus untouched.
    Exit::Result activation = Exit::Accept{};
    if (const auto activate = m_pages[index].activate) {
        const Running running(m_handlers);
        activation = activate();
    }
    if (isAccept(activation)) {
        bringForward(index);
        moveTo(nextFrom(-1, +1));
    } else if (!std::holds_alternative<Exit::Stay>(activation)) {
        // A GoTo to a field of the requested page brings that page forward through moveTo, and the
        // return value is then true. Back counts from the field being left.
        moveTo(target(activation, m_current));
    }
    return m_page == index;
}

bool FormModel::focus(const QString &name)
{
    const int index = indexOf(name);
    if (index == m_current)
        return true;
    if (!m_closed && takesFocus(index))
        moveTo(index);
    return m_current == index;
}

void FormModel::bringPage(const QString &page)
{
    const int index = pageIndexOf(page);
    if (m_closed || !m_pages[index].enabled || index == m_page)
        return;
    // Has to come before the search, because the ring is built from the page in front.
    bringForward(index);
    moveTo(nextFrom(-1, +1));
}

FormModel::Named FormModel::find(const QString &name) const
{
    const auto found = m_names.constFind(name);
    if (found == m_names.cend())
        throw std::invalid_argument("no such field, label or page: " + name.toStdString());
    return *found;
}

int FormModel::indexOf(const QString &name) const
{
    const Named named = find(name);
    if (named.kind != Kind::Field)
        throw std::invalid_argument("not a field: " + name.toStdString());
    return named.index;
}

int FormModel::pageIndexOf(const QString &name) const
{
    const Named named = find(name);
    if (named.kind != Kind::Page)
        throw std::invalid_argument("not a page: " + name.toStdString());
    return named.index;
}

bool FormModel::canHold(int index) const
{
    const Field &field = m_fields[index];
    return field.enabled && field.visible && (field.page.isEmpty() || isPageEnabled(field.page));
}

bool FormModel::holds(int index) const
{
    // leaveIfUnheld uses this test and not takesFocus, so a guard that turns false keeps others
    // out but does not drive the focus from a field that already has it.
    return canHold(index) && (!m_finished || m_fields[index].exempt);
}

bool FormModel::takesFocus(int index) const
{
    const auto guard = m_fields[index].guard;
    return holds(index) && (!guard || guard());
}

QList<int> FormModel::ring() const
{
    const QString page = currentPage();
    QList<int> order;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        // In a window without pages the current page is empty and would match each field without a
        // page; the second test stops those fields being listed twice. With A on no page and B and
        // C on the front page, the order is B, C, A.
        if (m_fields[i].page == page && !page.isEmpty())
            order.append(static_cast<int>(i));
    }
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].page.isEmpty())
            order.append(static_cast<int>(i));
    }
    return order;
}

int FormModel::nextFrom(int index, int direction) const
{
    const QList<int> order = ring();
    const int count = static_cast<int>(order.size());
    if (count == 0)
        return -1;
    int at = static_cast<int>(order.indexOf(index));
    if (at < 0)
        at = direction > 0 ? -1 : count; // from outside the ring: its first field, or its last
    for (int step = 1; step <= count; ++step) {
        // Adding count makes a negative remainder positive: from place 0 of 5 going back, -1
        // becomes 4. The last step comes back to the starting field, so a field that alone takes
        // the focus finds itself.
        const int candidate = order[((at + direction * step) % count + count) % count];
        if (takesFocus(candidate))
            return candidate;
    }
    return -1;
}

Exit::Result FormModel::runCheck()
{
    const auto check = m_fields[m_current].check;
    Exit::Result result = Exit::Accept{};
    if (check) {
        const Running running(m_handlers);
        result = check();
    }
    // A check that disabled or hid its own field cannot keep the focus there.
    if (m_current >= 0 && std::holds_alternative<Exit::Stay>(result) && !holds(m_current))
        result = Exit::Accept{};
    return result;
}

void FormModel::finish(int direction)
{
    if (m_current < 0)
        return;
    const Exit::Result result = runCheck();
    if (m_closed)
        return;
    if (isAccept(result))
        moveTo(nextFrom(m_current, direction));
    else
        refused(result);
}

void FormModel::refused(const Exit::Result &result)
{
    const int kept = m_current;
    // Resolving the result may close the window, so the current field is compared again before
    // focusKept is sent. That signal also covers a GoTo whose field refuses and a Back that ends
    // where it began.
    const int to = target(result, m_current);
    if (to >= 0 && to != kept)
        moveTo(to);
    else if (kept >= 0 && kept == m_current)
        Q_EMIT focusKept(m_fields[kept].name);
}

int FormModel::target(const Exit::Result &result, int from)
{
    if (const auto *back = std::get_if<Exit::Back>(&result)) {
        // Each step skips fields that refuse and wraps round the ring. With fields 0 to 3 and
        // field 1 refusing, two steps back from 3 go to 2 and then 0.
        int index = from;
        for (int i = 0; i < back->n && index >= 0; ++i)
            index = nextFrom(index, -1);
        return index;
    }
    if (const auto *goTo = std::get_if<Exit::GoTo>(&result)) {
        const int index = indexOf(goTo->name);
        return takesFocus(index) ? index : -1;
    }
    if (std::holds_alternative<Exit::Close>(result))
        close();
    return -1;
}

void FormModel::moveTo(int index)
{
    // An entry handler may send the focus on; a chain as long as the form is a loop and ends.
    for (std::size_t hops = 0; index >= 0 && !m_closed && hops <= m_fields.size(); ++hops) {
        if (const QString &page = m_fields[index].page; !page.isEmpty())
            bringForward(pageIndexOf(page));
        // Moving to the field that already has the focus sends no signal but still runs its entry
        // handler, as when Tab finds no other field. The current field is set first, so slots and
        // the handler see the new one.
        if (index != m_current) {
            m_current = index;
            Q_EMIT focusChanged(m_fields[index].name);
        }
        const auto entered = m_fields[index].entered;
        if (!entered)
            return;
        Exit::Result result;
        {
            const Running running(m_handlers);
            result = entered();
        }
        index = target(result, index);
    }
}

void FormModel::bringForward(int page)
{
    if (page == m_page)
        return;
    m_page = page;
    Q_EMIT pageChanged(m_pages[page].name);
}

void FormModel::leaveIfUnheld(int index)
{
    // Inside a check or an entry handler its result moves the focus; outside, it moves on now.
    if (index == m_current && m_handlers == 0 && !holds(index))
        moveTo(nextFrom(index, +1));
}

void FormModel::setMarked(const QString &name, bool marked)
{
    const Named named = find(name);
    if (named.kind == Kind::Page)
        throw std::invalid_argument("a page takes no mark: " + name.toStdString());
    // A field shows its mark through its labels, so at least one label must name it as buddy
    // before it can be marked or cleared.
    if (named.kind == Kind::Field && labelsOf(name).isEmpty())
        throw std::invalid_argument("no label shows the mark of field " + name.toStdString());
    if (marked == m_marks.contains(name))
        return;
    if (marked)
        m_marks.insert(name);
    else
        m_marks.remove(name);
    Q_EMIT markChanged(name, marked);
}

} // namespace kalvestra::fieldflow
