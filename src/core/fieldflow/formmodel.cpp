#include "core/fieldflow/formmodel.h"

#include <algorithm>
#include <stdexcept>

namespace kalvestra::fieldflow {

namespace {

// Counts the handlers whose result is still to come.
class Running
{
public:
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

} // namespace

FormModel::FormModel(QObject *parent)
    : QObject(parent)
{ }

void FormModel::addField(Field field)
{
    if (field.name.isEmpty() || hasField(field.name))
        throw std::invalid_argument("field without a name or declared twice: " + field.name.toStdString());
    m_fields.push_back(std::move(field));
}

QStringList FormModel::fieldNames() const
{
    QStringList names;
    for (const Field &field : m_fields)
        names.append(field.name);
    return names;
}

bool FormModel::hasField(const QString &name) const
{
    return std::any_of(m_fields.begin(), m_fields.end(), [&](const Field &field) { return field.name == name; });
}

QVariant FormModel::value(const QString &name) const
{
    return m_fields[indexOf(name)].value;
}

void FormModel::setValue(const QString &name, const QVariant &value)
{
    Field &field = m_fields[indexOf(name)];
    if (field.value == value)
        return;
    field.value = value;
    Q_EMIT valueChanged(name, value);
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
    leaveIfUnheld(index);
    Q_EMIT enabledChanged(name, enabled);
}

bool FormModel::isVisible(const QString &name) const
{
    return m_fields[indexOf(name)].visible;
}

void FormModel::setVisible(const QString &name, bool visible)
{
    const int index = indexOf(name);
    if (m_fields[index].visible == visible)
        return;
    m_fields[index].visible = visible;
    leaveIfUnheld(index);
    Q_EMIT visibleChanged(name, visible);
}

bool FormModel::isMarked(const QString &name) const
{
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
    return QStringList(m_marks.begin(), m_marks.end());
}

QString FormModel::current() const
{
    return m_current < 0 ? QString() : m_fields[m_current].name;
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
            moveTo(target(result, m_current));
            return m_current == index;
        }
    }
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
    if (m_current < 0)
        return false;
    if (const auto handler = m_fields[m_current].key; handler && handler(key))
        return true;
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
    if (m_fields[index].value == value)
        return;
    m_fields[index].value = value;
    Q_EMIT valueChanged(name, value);
    if (const auto handler = m_fields[index].changed)
        handler();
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

int FormModel::indexOf(const QString &name) const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name == name)
            return static_cast<int>(i);
    }
    throw std::invalid_argument("no such field: " + name.toStdString());
}

bool FormModel::canHold(int index) const
{
    return m_fields[index].enabled && m_fields[index].visible;
}

bool FormModel::takesFocus(int index) const
{
    const auto guard = m_fields[index].guard;
    return canHold(index) && (!guard || guard());
}

int FormModel::nextFrom(int index, int direction) const
{
    const int count = static_cast<int>(m_fields.size());
    for (int step = 1; step <= count; ++step) {
        const int candidate = ((index + direction * step) % count + count) % count;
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
    if (std::holds_alternative<Exit::Stay>(result) && !canHold(m_current))
        result = Exit::Accept{};
    return result;
}

void FormModel::finish(int direction)
{
    if (m_current < 0)
        return;
    const Exit::Result result = runCheck();
    moveTo(isAccept(result) ? nextFrom(m_current, direction) : target(result, m_current));
}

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
    if (std::holds_alternative<Exit::Close>(result)) {
        m_closed = true;
        m_current = -1;
        Q_EMIT closeRequested();
    }
    return -1;
}

void FormModel::moveTo(int index)
{
    // An entry handler may send the focus on; a chain as long as the form is a loop and ends.
    for (std::size_t hops = 0; index >= 0 && hops <= m_fields.size(); ++hops) {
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

void FormModel::leaveIfUnheld(int index)
{
    // Inside a check or an entry handler its result moves the focus; outside, it moves on now.
    if (index == m_current && m_handlers == 0 && !canHold(index))
        moveTo(nextFrom(index, +1));
}

void FormModel::setMarked(const QString &name, bool marked)
{
    if (marked == m_marks.contains(name))
        return;
    if (marked)
        m_marks.insert(name);
    else
        m_marks.remove(name);
    Q_EMIT markChanged(name, marked);
}

} // namespace kalvestra::fieldflow
