#pragma once

#include "core/fieldflow/formmodel.h"
#include "store/reportrepository.h"
#include "ui/nowy_forma/editorstate.h"
#include "ui/nowy_forma/kont1.h"
#include "ui/nowy_forma/page1model.h"
#include "ui/nowy_forma/page2model.h"
#include "ui/nowy_forma/page3model.h"
#include "ui/nowy_forma/portlists.h"
#include "ui/session.h"

#include <QObject>

namespace kalvestra::ui {

// The report editor: one report of three pages ("INFORMACJE WSTĘPNE", the passengers and
// ballast, "ŁADUNKI") with "Zakończ" and "Zapisz formularz" below them, in new mode (window
// `nowy_forma`, reports one after another) or in one of the update modes (window `form_aktu`:
// edit, correction, view of the report `pel_nrform` of the reporting port). The frame: opening,
// caption, page switching and activation, the dictionary language, closing, the save and what
// follows it. Page 1's own rules are Page1Model's, the whole-page checks kont1's and zapisz's.
class nowy_formaModel : public QObject
{
    Q_OBJECT

public:
    nowy_formaModel(Session &session, editor::Mode mode, const report::ReportLookups &lookups,
                    QObject *parent = nullptr);

    fieldflow::FormModel &form() { return m_form; }
    editor::EditorState &state() { return m_state; }
    editor::Page1Model &page1() { return m_page1; }
    editor::Page2Model &page2() { return m_page2; }
    editor::Page3Model &page3() { return m_page3; }

    // Opens the editor: new mode always; the update modes read the report first and show the
    // critical notice (false: the editor does not open) when it is not there.
    bool open();

    QString caption() const;

    // The window came to the front (the update modes set the captions and totals from the
    // stored report and put the focus on "polski").
    void activated();

    // "Następna strona".
    void nextPage();

    // The totals of pages 2 and 3 from the sums.
    void showTotals();

private:
    void declarePages();
    void declareButtons();
    bool openStored();
    void loadWorkRows(const store::Report &report);
    void fillLists(report::Language language);
    void switchLanguage(report::Language language);
    void directionChosen(report::Direction direction);
    fieldflow::Exit::Result activatePage(const QString &page);
    editor::Kont1Result runKont1();
    void applySetup(const editor::PagesSetup &setup);
    void apply(const editor::Outcome &outcome);
    void finish(); // `koniec`: look only
    void close();
    void save();
    void afterNewSave(const QString &number);
    void startDeparture();
    void nextReport();
    void clearWorkRows();
    void bringPage(const QString &page);

    Session &m_session;
    editor::Mode m_mode;
    editor::EditorEnv m_env;
    editor::EditorState m_state;
    fieldflow::FormModel m_form;
    editor::PortLists m_ports;
    editor::Page1Model m_page1;
    editor::Page2Model m_page2;
    editor::Page3Model m_page3;
    store::ReportRepository m_reports;
};

} // namespace kalvestra::ui
