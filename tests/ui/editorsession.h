#pragma once

#include "fakereportlookups.h"
#include "store/database.h"
#include "store/schemasql.h"
#include "testsession.h"

// What a test of the report editor works with: a fresh database holding every table, the
// working context of Gdynia's processed month December 2026 (a valid control), the clock at
// 22 December 2026, and the editor's look-ups as the test states them.
class EditorSession
{
public:
    EditorSession()
    {
        kalvestra::store::Transaction t(session.db());
        kalvestra::store::createAllTables(session.db());
        t.commit();
        kalvestra::Context &c = session.context;
        c.pelport = QStringLiteral("PLGDY");
        c.pelport_naz = QStringLiteral("Gdynia");
        c.pelrok = QStringLiteral("2026");
        c.pelmies = QStringLiteral("12");
        c.pel_nipag = QStringLiteral("123-456-78-90");
        c.pel_kontr = kalvestra::ControlVerdict::Clean;
    }

    TestSession session{QDateTime(QDate(2026, 12, 22), QTime(10, 0))};
    FakeReportLookups lookups;
};
