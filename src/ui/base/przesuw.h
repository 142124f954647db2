#pragma once

#include <QToolBar>
#include <functional>

class QMainWindow;

namespace kalvestra {
struct Context;
}

namespace kalvestra::ui {

class mform;

// The navigation toolbar: moves through the rows of the active window's table with its
// record-handling protocol and keeps its own place (docked at an edge of the main window, or
// floating at a point) in section "WindowPositions" of the user's INI file.
class przesuw : public QToolBar
{
    Q_OBJECT

public:
    static inline const QString Caption = QStringLiteral("Nawigacja");
    static inline const QString PositionSection = QStringLiteral("WindowPositions");
    // Only this many characters of a stored position are read.
    static constexpr int PositionLength = 10;
    // Docking positions as stored: the edges of the main window.
    static constexpr int DockTop = 0;
    static constexpr int DockLeft = 1;
    static constexpr int DockRight = 2;
    static constexpr int DockBottom = 3;
    static constexpr int Floating = -1;

    // The window the buttons act on; by default the application's active window when it is a
    // mform.
    using ActiveForm = std::function<mform *()>;

    przesuw(QMainWindow &mainWindow, const Context &context, ActiveForm activeForm = {});

    // The button of that name: "cmdFirst", "cmdPrior", "cmdNext", "cmdLast", "cmdNew", "cmdSave",
    // "cmdRestore" or "cmdClose".
    QAction *button(const QString &name) const;

    // Restores the stored place; docks at the top when none is stored.
    void Init();
    // Stores the place and hides the toolbar.
    void Destroy();
    // Writes the docking position, or "top,left" of the floating toolbar; nothing while the
    // context names no INI file. Throws IniFileError when the file cannot be written.
    void savewindowpos();
    // Takes the stored place; false when none is stored. A value that is not a place ("abc", an
    // unknown edge) leaves the toolbar where it is.
    bool restorewindowpos();
    bool oktosend() const;
    // condition "BOF" or "EOF" counts the table as at its beginning or end whatever its pointer.
    void Refresh(const QString &condition = {});

    void dock(int position); // one of the Dock... positions
    void floatAt(int top, int left);
    int dockPosition() const; // Floating while floating

private:
    QAction *addButton(const QString &name, const QString &tooltip, const QPixmap &picture);
    mform *activeForm() const;
    void cmdFirstClick();
    void cmdPriorClick();
    void cmdNextClick();
    void cmdLastClick();
    void cmdNewClick();
    void cmdSaveClick();
    void cmdRestoreClick();
    void cmdCloseClick();

    QMainWindow &m_mainWindow;
    const Context &m_context;
    ActiveForm m_activeForm;
    QAction *m_first;
    QAction *m_prior;
    QAction *m_next;
    QAction *m_last;
    QAction *m_new;
    QAction *m_save;
    QAction *m_restore;
    QAction *m_close;
};

} // namespace kalvestra::ui
