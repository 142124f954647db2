#pragma once

#include "core/errorhandler.h"

#include <concepts>
#include <functional>
#include <utility>

namespace kalvestra::ui {

// Runs what the program does for one event under the error handler, where the event loop
// called it: a failure never escapes into Qt. Retry repeats the whole call where the handler
// repeats a step, Cancel ends it; either way the event loop goes on.
template <typename Call> void runAtBoundary(const Blad_prog &handler, Call &&call) noexcept
{
    try {
        runStep(call, handler);
    } catch (const Abandoned &) {
        // The user gave the operation up: back to the event loop.
    }
}

// A slot wrapped by guarded(): takes as many of the signal's arguments as the slot does.
template <typename Slot> class Guarded
{
public:
    Guarded(const Blad_prog &handler, Slot slot)
        : m_handler(&handler)
        , m_slot(std::move(slot))
    { }

    template <typename... Args>
    requires std::invocable<const Slot &, Args...>
    void operator()(Args &&...args) const
    {
        runAtBoundary(*m_handler, [&] { std::invoke(m_slot, std::forward<Args>(args)...); });
    }

private:
    const Blad_prog *m_handler;
    Slot m_slot;
};

// Wraps a slot for connect(), so that a failure thrown out of it goes to the handler, which must
// outlive the connection:
//     connect(button, &QPushButton::clicked, this, guarded(handler, [this] { save(); }));
template <typename Slot> Guarded<Slot> guarded(const Blad_prog &handler, Slot slot)
{
    return Guarded<Slot>(handler, std::move(slot));
}

} // namespace kalvestra::ui
