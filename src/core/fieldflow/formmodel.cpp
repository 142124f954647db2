/*
 * Holds the state of a form's fields, labels and pages, and announces changes to it by signals.
 * Names of the three kinds share one table, which maps each to its kind and its position in that
 * kind's list; find, indexOf and pageIndexOf resolve names through it. Pages must be added before
 * their fields, and fields before the labels that belong to them. Writing a value ends in refresh,
 * which recomputes what depends on it, while changes that can bar a field from the focus call
 * leaveIfUnheld, so the state here and the focus flow work on the same m_current.
 */
#include "core/fieldflow/formmodel.h"

#include "core/fieldflow/strictnames.h"

#include <stdexcept>

namespace kalvestra::fieldflow {

namespace {

// A refresh that keeps changing what it recomputes is cut off after this many rounds.
constexpr int MaxRefreshRounds = 8;

} // namespace

FormModel::FormModel(QObject *parent)
    : QObject(parent)
{ }

void FormModel::declare(const QString &name, Kind kind, int index)
{
    // The name must be new among fields, labels and pages together, since callers such as caption
    // look it up without saying the kind.
    if (name.isEmpty() || m_names.contains(name))
        faultOfName(QStringLiteral("a name empty or declared twice: ") + name);
    m_names.insert(name, Named{kind, index});
}

void FormModel::addField(Field field)
{
    // The size before push_back is the position the field is about to get.
    declare(field.name, Kind::Field, static_cast<int>(m_fields.size()));
    if (!field.page.isEmpty())
        pageIndexOf(field.page); // its page comes first
    m_fields.push_back(std::move(field));
}

void FormModel::addLabel(Label label)
{
    if (!label.buddy.isEmpty())
        indexOf(label.buddy); // its field comes first
    declare(label.name, Kind::Label, static_cast<int>(m_labels.size()));
    m_labels.push_back(std::move(label));
}

void FormModel::addPage(Page page)
{
    declare(page.name, Kind::Page, static_cast<int>(m_pages.size()));
    m_pages.push_back(std::move(page));
    // The first page added is in front from the outset, without a pageChanged signal.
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
    // Looks the name up directly instead of through find, so an unknown name gives false and is no
    // fault.
    const auto found = m_names.constFind(name);
    return found != m_names.cend() && found->kind == Kind::Field;
}

const Field &FormModel::field(const QString &name) const
{
    return m_fields[indexOf(name)];
}

QVariant FormModel::value(const QString &name) const
{
    return m_fields[indexOf(name)].value;
}

// The program's way to write a value: unlike input, it applies no input rules, ignores disabled
// options and does not run the field's change handler.
void FormModel::setValue(const QString &name, const QVariant &value)
{
    Field &field = m_fields[indexOf(name)];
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
    // Digits are grouped only while the focus is elsewhere; the current field shows its plain
    // value for editing.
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
    // The flag is set first because leaveIfUnheld judges by it. The focus has therefore had its
    // chance to move on before enabledChanged goes out.
    m_fields[index].enabled = enabled;
    leaveIfUnheld(index);
    Q_EMIT enabledChanged(name, enabled);
}

bool FormModel::isOptionEnabled(const QString &name, int option) const
{
    // Called only for its fault on a name that is no field; the index is not needed.
    indexOf(name);
    // Options count as enabled until they are put in this set, and the number is not compared with
    // the field's choices.
    return !m_disabledOptions.contains({name, option});
}

// Disabling the option now chosen leaves the value as it is; only input turns the option down
// afterwards.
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
        // A label belonging to a field is seen only together with it, whatever its own flag says.
        return label.visible && (label.buddy.isEmpty() || isVisible(label.buddy));
    }
    if (named.kind == Kind::Page)
        faultOfName(QStringLiteral("a page is shown by bringing it to the front: ") + name);
    return m_fields[named.index].visible;
}

void FormModel::setVisible(const QString &name, bool visible)
{
    const Named named = find(name);
    if (named.kind == Kind::Label) {
        Label &label = m_labels[named.index];
        // What counts for the signal is the visibility that results, not the flag: showing a label
        // whose field is hidden stores the flag but emits nothing.
        const bool before = isVisible(name);
        label.visible = visible;
        if (isVisible(name) != before)
            Q_EMIT visibleChanged(name, !before);
        return;
    }
    const int index = indexOf(name);
    if (m_fields[index].visible == visible)
        return;
    // Taken before the field's flag changes, because the visibility of its labels is derived from
    // that flag and could not be told afterwards.
    QHash<QString, bool> labelsBefore;
    for (const QString &label : labelsOf(name))
        labelsBefore.insert(label, isVisible(label));
    m_fields[index].visible = visible;
    leaveIfUnheld(index);
    Q_EMIT visibleChanged(name, visible);
    for (auto it = labelsBefore.cbegin(); it != labelsBefore.cend(); ++it) {
        // A label hidden by its own flag was unseen before and still is, so it gets no signal.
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
    // The field's value is left alone, even when no new row has it as a key; choiceText is then
    // empty unless the field takes free text. The signal goes out without comparing the rows.
    m_fields[indexOf(name)].choices = std::move(rows);
    Q_EMIT choicesChanged(name);
}

QString FormModel::choiceText(const QString &name) const
{
    const Field &field = m_fields[indexOf(name)];
    for (const Choice &choice : field.choices) {
        // The first row with the key wins if several share it.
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
    // Points at the caption of whichever kind the name has, so that the comparison and the store
    // below are written once.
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
        faultOfName(QStringLiteral("only a label is greyed: ") + label);
    return m_grey.contains(label);
}

void FormModel::setGrey(const QString &label, bool grey)
{
    // isGrey also rejects a name that is not a label, before anything is changed.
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
    // No throw follows here, unlike in faultOfName: where endOnNameFault returns, the unknown name
    // simply matches no label.
    if (!m_names.contains(field))
        endOnNameFault(windowName(), QStringLiteral("no field or label named ") + field); // in use: none
    QStringList names;
    for (const Label &label : m_labels) {
        if (label.buddy == field)
            names.append(label.name);
    }
    return names;
}

bool FormModel::isMarked(const QString &name) const
{
    if (!m_names.contains(name))
        endOnNameFault(windowName(), QStringLiteral("no field or label named ") + name); // in use: not marked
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

QString FormModel::currentPage() const
{
    // The empty text stands for a form without pages; ring tests for it so as not to list the
    // fields without a page twice.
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
    // Fields keep their own flags; canHold asks for the page's as well, so enabling the page again
    // restores them as they were.
    m_pages[index].enabled = enabled;
    Q_EMIT pageEnabledChanged(page, enabled);
    // The current field may lie on this page and must then give up the focus.
    if (m_current >= 0)
        leaveIfUnheld(m_current);
}

QString FormModel::current() const
{
    return m_current < 0 ? QString() : m_fields[m_current].name;
}

void FormModel::close(bool accepted)
{
    // The first call decides: a later one cannot change m_accepted or send the signal again.
    if (m_closed)
        return;
    m_closed = true;
    m_accepted = accepted;
    // No focusChanged is sent for this. With m_current at -1, leave, back and type do nothing from
    // here on.
    m_current = -1;
    Q_EMIT closeRequested(accepted);
}

void FormModel::setFinished(bool finished)
{
    // Once the form is finished only exempt fields can hold the focus, so it moves off any other
    // field, if there is one to take it.
    m_finished = finished;
    if (m_current >= 0)
        leaveIfUnheld(m_current);
}

void FormModel::setRefresh(std::function<void()> refresh)
{
    // Only stores the function; it first runs at the next call of refresh, for instance after a
    // value changes.
    m_refresh = std::move(refresh);
}

void FormModel::refresh()
{
    if (!m_refresh)
        return;
    // The function usually writes values through setValue, which calls refresh again. Such a
    // nested call only asks for another round, so the function is not entered twice at once.
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;
    int rounds = 0;
    // A function that settles runs twice: the first round changes values, the second finds them
    // equal and asks for nothing. One that changes something each time stops after its 8th run.
    do {
        m_refreshAgain = false;
        m_refresh();
    } while (m_refreshAgain && ++rounds < MaxRefreshRounds);
    m_refreshing = false;
    m_refreshAgain = false;
}

QString FormModel::windowName() const
{
    // Used to tell in a fault message which form is meant; a form without an object name goes by
    // its first field.
    if (!objectName().isEmpty())
        return objectName();
    return m_fields.empty() ? QStringLiteral("a form without fields")
                            : QStringLiteral("the form of ") + m_fields.front().name;
}

void FormModel::faultOfName(const QString &fault) const
{
    endOnNameFault(windowName(), fault);
    // Callers rely on this not returning: find, for one, dereferences its iterator right after the
    // test.
    throw std::invalid_argument(fault.toStdString());
}

FormModel::Named FormModel::find(const QString &name) const
{
    const auto found = m_names.constFind(name);
    if (found == m_names.cend())
        faultOfName(QStringLiteral("no such field, label or page: ") + name);
    return *found;
}

int FormModel::indexOf(const QString &name) const
{
    const Named named = find(name);
    if (named.kind != Kind::Field)
        faultOfName(QStringLiteral("not a field: ") + name);
    return named.index;
}

int FormModel::pageIndexOf(const QString &name) const
{
    const Named named = find(name);
    if (named.kind != Kind::Page)
        faultOfName(QStringLiteral("not a page: ") + name);
    return named.index;
}

void FormModel::setMarked(const QString &name, bool marked)
{
    const Named named = find(name);
    if (named.kind == Kind::Page)
        faultOfName(QStringLiteral("a page takes no mark: ") + name);
    // The mark of a field is seen on its labels, so a field without one is refused, for clearing
    // as well as for setting.
    if (named.kind == Kind::Field && labelsOf(name).isEmpty())
        faultOfName(QStringLiteral("no label shows the mark of field ") + name);
    // Tested after the name has been checked, so a wrong name is a fault even when the mark would
    // not change.
    if (marked == m_marks.contains(name))
        return;
    if (marked)
        m_marks.insert(name);
    else
        m_marks.remove(name);
    Q_EMIT markChanged(name, marked);
}

} // namespace kalvestra::fieldflow
