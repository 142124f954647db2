#pragma once

#include "storeerror.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace kalvestra::store {

// How many times a transaction meeting a transient conflict is run in all.
inline constexpr int transientAttempts = 5;

// How many transactions this process has run again for a transient conflict: a figure of the
// load tests, never a rule of the program.
inline std::atomic<qint64> transientRetries{0};

// Runs `work`, a whole transaction from its beginning to its commit, again when the engine
// rolled it back for a transient conflict with another workstation (a deadlock, a serialization
// failure): the other one has gone ahead, and a second run usually passes. After the last run a
// StoreError (Transient) tells the user in Polish, the engine's own text kept as detail. `work`
// must begin from what it was given each time: nothing it changed in memory survives a run that
// failed unless it sets it anew.
template <typename Work> auto retryTransient(Work &&work) -> decltype(work())
{
    for (int attempt = 1;; ++attempt) {
        try {
            return work();
        } catch (const StoreError &e) {
            if (e.kind() != StoreError::Kind::Transient)
                throw;
            if (attempt == transientAttempts)
                throw StoreError(QStringLiteral("Operacja nie powiodła się: te same dane zmieniało w tym samym czasie "
                                                "inne stanowisko. Proszę ją powtórzyć.\rSzczegóły: ")
                                     + e.message(),
                                 StoreError::Kind::Transient);
            transientRetries.fetch_add(1, std::memory_order_relaxed);
            // A pause that grows, so that the transaction that won can finish first.
            std::this_thread::sleep_for(std::chrono::milliseconds(5 * attempt * attempt));
        }
    }
}

} // namespace kalvestra::store
