// The flow of the focus through a FormModel: the user's actions and the program's moves, the
// exit checks, guards and entry handlers they run, and where their results send the focus. The
// fields, labels and pages themselves and their state are in formmodel.cpp.
#include "core/fieldflow/formmodel.h"

#include <algorithm>

namespace kalvestra::fieldflow {

namespace {

// Counts the handlers whose result is still to come.
class Running
{
public:
    explicit Running(int &count)
        : m_count(count)
    {
        // The count drops again in the destructor, so it stays right when a handler throws.
        // Copying is deleted because a second destructor would count the same handler down twice.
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

} // namespace

void FormModel::start()
{
    // Index -1 lies outside the ring, so the search begins at its first field. A call while some
    // field already has the focus changes nothing.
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
    // The exit check of the field being left runs before the guard of the field clicked, so the
    // guard sees whatever the check changed.
    if (m_current >= 0) {
        const Exit::Result result = runCheck();
        if (!isAccept(result)) {
            refused(result);
            // The refusal may itself have sent the focus to the clicked field, through a GoTo, and
            // that counts as entered.
            return m_current == index;
        }
    }
    if (takesFocus(index))
        moveTo(index);
    // Compared afresh, because the entry handler run by moveTo may have sent the focus on to
    // another field.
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
        // The current field's own handler sees the key first; when it returns true, neither Escape
        // nor the focus keys below act on it.
        if (const auto handler = m_fields[m_current].key; handler && handler(key))
            return true;
    }
    if (key == Qt::Key_Escape) {
        // The first cancelling field in order of declaration that is enabled and visible answers
        // Escape. This comes before the test of m_current, so Escape works while no field has the
        // focus.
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
    // Only typed text passes through the field's input rules. A value picked from a list without
    // free text, or one belonging to a grid, is kept as it came.
    if (value.typeId() == QMetaType::QString && (field.choices.isEmpty() || field.freeText) && !field.grid)
        kept = applied(field.input, value.toString());
    // The type is compared too, since QVariant finds the integer 1 and the double 1.0 equal.
    if (field.value == kept && field.value.typeId() == kept.typeId()) {
        if (kept != value)
            Q_EMIT valueChanged(name, kept); // the control shows what the field refused taken out
        return;
    }
    // The new value is stored before the signal and the change handler, so both read it from the
    // model; the refresh follows once the handler is done.
    field.value = kept;
    Q_EMIT valueChanged(name, kept);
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
    // A cancelling button skips enter, so the exit check of the current field cannot hold the user
    // back and the focus stays where it was. Other buttons take the focus first, and a refused
    // check stops the click.
    if (!button.cancels && index != m_current && !enter(name))
        return;
    if (button.cancels && !takesFocus(index))
        return;
    if (const auto action = m_fields[index].clicked) {
        // An action that shuts its own button moves the focus when it is done, not half-way.
        {
            const Running running(m_handlers);
            action();
        }
        // Asked after the inner block has ended, because leaveIfUnheld does nothing while a
        // handler is counted. An action that closed the form leaves m_current at -1.
        if (m_current >= 0)
            leaveIfUnheld(m_current);
    }
}

// Shows a page at the user's wish: the current field's exit check comes first, then the page's
// activation handler, and either can keep the page from changing.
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
    Exit::Result activation = Exit::Accept{};
    if (const auto activate = m_pages[index].activate) {
        const Running running(m_handlers);
        activation = activate();
    }
    if (isAccept(activation)) {
        // The page must be in front before nextFrom is asked, as the ring is built from the
        // current page.
        bringForward(index);
        moveTo(nextFrom(-1, +1));
    } else if (!std::holds_alternative<Exit::Stay>(activation)) {
        // Back counts from the field still current; Close shuts the form in target and yields -1,
        // which moveTo ignores.
        moveTo(target(activation, m_current));
    }
    return m_page == index;
}

// The program's own move: no exit check runs for the field left, but the guard and the entry
// handler of the new one do.
bool FormModel::focus(const QString &name)
{
    const int index = indexOf(name);
    if (index == m_current)
        return true;
    if (!m_closed && takesFocus(index))
        moveTo(index);
    return m_current == index;
}

// Unlike showPage, this runs neither the exit check nor the page's activation handler.
void FormModel::bringPage(const QString &page)
{
    const int index = pageIndexOf(page);
    if (m_closed || !m_pages[index].enabled || index == m_page)
        return;
    bringForward(index);
    moveTo(nextFrom(-1, +1));
}

bool FormModel::canHold(int index) const
{
    const Field &field = m_fields[index];
    return field.enabled && field.visible && (field.page.isEmpty() || isPageEnabled(field.page));
}

bool FormModel::holds(int index) const
{
    return canHold(index) && (!m_finished || m_fields[index].exempt);
}

bool FormModel::takesFocus(int index) const
{
    // The guard is called last, and only for a field that could hold the focus anyway.
    const auto guard = m_fields[index].guard;
    return holds(index) && (!guard || guard());
}

QList<int> FormModel::ring() const
{
    // The fields of the front page come first, then those belonging to no page, each group in
    // order of declaration.
    const QString page = currentPage();
    QList<int> order;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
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
    // The last step reaches the starting field itself, so it is returned when no other field takes
    // the focus.
    for (int step = 1; step <= count; ++step) {
        // The added count keeps the remainder from being negative: with 5 fields, one step back
        // from position 0 gives -1, then 4, the last field.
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
    // The check may have closed the form, and then m_current is -1 and no longer a valid index.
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
    const int to = target(result, m_current);
    // A GoTo whose field refuses the focus gives -1 and ends in focusKept; after a Close m_current
    // has changed, so no signal follows.
    if (to >= 0 && to != kept)
        moveTo(to);
    else if (kept >= 0 && kept == m_current)
        Q_EMIT focusKept(m_fields[kept].name);
}

// Turns a result into the index to move to, or -1 for no move. Close takes effect here, as a side
// effect.
int FormModel::target(const Exit::Result &result, int from)
{
    if (const auto *back = std::get_if<Exit::Back>(&result)) {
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
        // The page comes to the front first, so focusChanged names a field of the page then shown.
        if (const QString &page = m_fields[index].page; !page.isEmpty())
            bringForward(pageIndexOf(page));
        if (index != m_current) {
            m_current = index;
            Q_EMIT focusChanged(m_fields[index].name);
        }
        // The entry handler runs even when the field already had the focus, though focusChanged is
        // not repeated.
        const auto entered = m_fields[index].entered;
        if (!entered)
            return;
        Exit::Result result;
        {
            const Running running(m_handlers);
            result = entered();
        }
        // Accept and Stay give -1 and end the loop with the focus here; Back counts from the field
        // just entered.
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

// Expects the state that may bar the field to be changed already. When no field takes the focus,
// nextFrom gives -1 and the focus stays put.
void FormModel::leaveIfUnheld(int index)
{
    // Inside a check or an entry handler its result moves the focus; outside, it moves on now.
    if (index == m_current && m_handlers == 0 && !holds(index))
        moveTo(nextFrom(index, +1));
}

} // namespace kalvestra::fieldflow
