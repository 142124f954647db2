#include "ui/indeks/indeks.h"

#include "core/errorhandler.h"
#include "store/reindex.h"

#include <chrono>

namespace kalvestra::ui {
namespace {

// How long the exclusive use of every table is waited for.
constexpr std::chrono::milliseconds LockRetry = std::chrono::seconds(1);

} // namespace

bool indeks(Session &session)
{
    session.prompter.notify(QStringLiteral("Proszę czekać!!! Trwa indeksowanie bazy"), 0);
    const BusyScope busy(session.prompter);
    store::GroupLock exclusive;
    try {
        exclusive = session.locks.acquire(store::TableGroup::Wszystkie, store::LockMode::Exclusive, LockRetry,
                                          store::LockRefusal::Reindexing);
    } catch (const LockRefused &refused) {
        // The refused exclusive open is the shared error handler's to report first; the reindexing
        // then ends with its own word instead of abandoning silently.
        Blad_prog(session.prompter).handle(refused);
        session.prompter.ask(
            dorventa(QStringLiteral("Proszę spróbować później, po wylogowaniu pozostałych użytkowników."), Buttons::Ok,
                     Icon::Stop));
        return false;
    }
    {
        // The notice stays while the tables are rebuilt; the indicator moves a step per table.
        BusyScope rebuilding(session.prompter, QStringLiteral("Indeksowanie tabel"));
        store::reindex(session.db, [&rebuilding](int done, int total) { rebuilding.progress(done, total); });
    }
    // The others may come back while the notice is shown.
    exclusive.release();
    session.prompter.notify(QStringLiteral("Pliki zostały poindeksowane !!! "), 4000);
    return true;
}

} // namespace kalvestra::ui
