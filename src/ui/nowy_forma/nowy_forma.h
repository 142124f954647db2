#pragma once

#include "core/errorhandler.h"
#include "store/sqlreportlookups.h"
#include "ui/nowy_forma/nowy_formamodel.h"

#include <QDialog>
#include <memory>

namespace kalvestra::ui {

// The report editor's window: modal, without a close box, minimise or maximise buttons; three
// pages and "Zakończ" and "Zapisz formularz" below them. New mode is `nowy_forma`; `form_aktu`
// opens a stored report in one of the update modes.
class nowy_forma : public QDialog
{
    Q_OBJECT

public:
    explicit nowy_forma(Session &session, QWidget *parent = nullptr);

    nowy_formaModel &model() { return *m_model; }
    // False when the window must not be shown (the update modes: the report is not there).
    bool isOpen() const { return m_open; }

    int exec() override;
    void reject() override;

protected:
    nowy_forma(Session &session, editor::Mode mode, QWidget *parent);

    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *page1();
    QWidget *page2();
    QWidget *page3();

    Blad_prog m_handler;
    store::SqlReportLookups m_lookups;
    std::unique_ptr<nowy_formaModel> m_model;
    bool m_open = false;
};

// A stored report of the reporting port (`pel_nrform`) in the mode `pelwyb` chooses.
class form_aktu : public nowy_forma
{
    Q_OBJECT

public:
    explicit form_aktu(Session &session, QWidget *parent = nullptr);
};

} // namespace kalvestra::ui
