#pragma once

#include "core/errorhandler.h"

#include <exception>
#include <functional>
#include <optional>

namespace kalvestra::ui {

// The program's own codes for failures of the data store that are no clash with another user.
namespace storecode {
inline constexpr int General = 9001;
inline constexpr int Duplicate = 9002;
inline constexpr int NotFound = 9003;
inline constexpr int Invalid = 9004;
inline constexpr int Exhausted = 9005;
inline constexpr int ReadOnly = 9006;
inline constexpr int Damaged = 9007;
inline constexpr int MissingTable = 9008;
inline constexpr int Unreachable = 9009;
} // namespace storecode

// The error handler's translator for the data store's errors: a store that is busy with another
// user's work is a file in use (the clash the user may retry); every other store error is reported
// with its own text and one of the codes above, without a line of the program.
std::optional<Failure> storeFailure(const std::exception_ptr &error);

// The translator the program's error handler is given: storeFailure, except for a session that
// another workstation took over while the connection to the server was down. Its message is
// shown at once (OK, stop icon), then `endSession` is called and the operation is given up with
// everything that called it (Abandoned, as when the user cancels), so that nothing more is done
// before the program ends.
Blad_prog::Translator endingTakenSession(Prompter &prompter, std::function<void()> endSession);

} // namespace kalvestra::ui
