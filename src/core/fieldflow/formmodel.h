#pragma once

#include "core/fieldflow/exit.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace kalvestra::fieldflow {

// One control of a window: its state and the handlers that decide the focus around it.
struct Field
{
    QString name{};
    QVariant value{};
    bool enabled = true;
    bool visible = true;
    std::function<bool()> guard{}; // false: the field refuses the focus (it is skipped)
    std::function<Exit::Result()> entered{}; // once it has the focus; Accept and Stay keep it here
    std::function<Exit::Result()> check{}; // when the user leaves it: Tab, Enter, Shift+Tab or a click
    std::function<void()> changed{}; // after the user changed the value (not after setValue)
    std::function<bool(int key)> key{}; // before the key's own meaning; true: the key goes no further
};

// The fields of a window in tab order and the flow of the focus through them. The user's
// actions (enter, leave, back, press, type) run the checks the way the window's controls do;
// widgets follow the signals. Handlers change state through setValue, setEnabled, mark... and
// send the focus by their result, never by calling the user's actions themselves.
class FormModel : public QObject
{
    Q_OBJECT

public:
    explicit FormModel(QObject *parent = nullptr);

    void addField(Field field); // after the fields before it in tab order
    QStringList fieldNames() const;
    bool hasField(const QString &name) const;

    QVariant value(const QString &name) const;
    void setValue(const QString &name, const QVariant &value);
    bool isEnabled(const QString &name) const;
    void setEnabled(const QString &name, bool enabled);
    bool isVisible(const QString &name) const;
    void setVisible(const QString &name, bool visible);

    // A mark (the label in red) belongs to a field or to any label of the window by its name.
    bool isMarked(const QString &name) const;
    void mark(const QString &name);
    void clearMark(const QString &name);
    QStringList marks() const;

    QString current() const; // empty: no field has the focus
    bool isClosed() const { return m_closed; }

    // The user's actions.
    void start(); // the focus on the first field that takes it
    // A click: the current field's exit check first, then the clicked field's guard; a refusal
    // leaves the focus where it was. True when the focus is on the field.
    bool enter(const QString &name);
    void leave(); // Tab, Enter
    void back(); // Shift+Tab
    bool press(int key); // a Qt::Key; true when the key was used
    void type(const QVariant &value); // into the current field
    void input(const QString &name, const QVariant &value); // the user's edit of a field

    // The program's own move (a whole-form check): no exit check; the guard still decides.
    bool focus(const QString &name);

Q_SIGNALS:
    void valueChanged(const QString &name, const QVariant &value);
    void enabledChanged(const QString &name, bool enabled);
    void visibleChanged(const QString &name, bool visible);
    void markChanged(const QString &name, bool marked);
    void focusChanged(const QString &name);
    void closeRequested();

private:
    int indexOf(const QString &name) const; // throws std::invalid_argument for an unknown name
    bool canHold(int index) const; // enabled and visible
    bool takesFocus(int index) const; // and its guard agrees
    int nextFrom(int index, int direction) const;
    Exit::Result runCheck(); // the current field's exit check
    void finish(int direction);
    int target(const Exit::Result &result, int from);
    void moveTo(int index);
    void leaveIfUnheld(int index);
    void setMarked(const QString &name, bool marked);

    std::vector<Field> m_fields;
    QSet<QString> m_marks;
    int m_current = -1;
    int m_handlers = 0; // checks and entry handlers running: their result moves the focus
    bool m_closed = false;
};

} // namespace kalvestra::fieldflow
