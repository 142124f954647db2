#pragma once

#include "ui/base/mformmodel.h"

#include <QDialog>
#include <QList>
#include <QPointer>

namespace kalvestra::ui {

// The base window: centred on the window it opens from, captioned "KALVESTRA" until a window
// names itself, and carrying the record-handling protocol over the table current in it. The
// protocol's rules live in mformModel; the window refreshes its controls when the model asks and
// closes when the model's table runs out of rows.
class mform : public QDialog
{
    Q_OBJECT

public:
    static inline const QString DefaultCaption = QStringLiteral("KALVESTRA");
    static inline const QString DefaultToolbar = QStringLiteral("przesuw");

    explicit mform(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    bool lallownew() const { return m_allowNew; }
    void setLallownew(bool allow) { m_allowNew = allow; }
    bool lallowedits() const { return m_allowEdits; }
    void setLallowedits(bool allow) { m_allowEdits = allow; }
    const QString &ctoolbar() const { return m_toolbar; }
    void setCtoolbar(const QString &toolbar) { m_toolbar = toolbar; }
    // Whether the user may close the window from its frame or the toolbar.
    bool closable() const { return m_closable; }
    void setClosable(bool closable);

    // Makes the table current in the window, adding it to the window's tables the first time;
    // the window does not own it. nullptr: no table is current.
    void setTable(mformModel *table);
    // The current table for an empty name, else the window's table of that name; nullptr when
    // there is none.
    mformModel *table(const QString &name = {}) const;
    // Makes the window's table of that name current; false when the window has none.
    bool selectTable(const QString &name);

    // The exit check of the active control, run first by every operation of the protocol.
    void setWriteBuffer(std::function<bool()> check) { m_writeBuffer = std::move(check); }

    // The protocol on the current table; without one no move is made (Cancelled, false).
    Navigation last();
    Navigation next();
    Navigation prior();
    Navigation first();
    bool addnew();
    bool save();
    bool writebuffer();
    bool datachanged() const;
    Answer asktosave();
    bool isnewandempty() const;
    void restore();
    // Refreshes every control with drawing stopped, then draws the window in one step.
    void refreshform();

    // Reports a failed write of the protocol; by default a message with the error's text.
    virtual void Error(const std::exception_ptr &error);

protected:
    // Shows the current row's values in the window's controls.
    virtual void refreshControls() { }
    void showEvent(QShowEvent *event) override;

private:
    void centre();

    bool m_allowNew = true;
    bool m_allowEdits = true;
    bool m_closable = true;
    bool m_centred = false;
    QString m_toolbar = DefaultToolbar;
    QList<QPointer<mformModel>> m_tables;
    QPointer<mformModel> m_current;
    std::function<bool()> m_writeBuffer;
};

} // namespace kalvestra::ui
