#pragma once

#include "core/failure.h"

#include <exception>
#include <optional>

namespace kalvestra::ui {

// The program's own codes for failures of the data store that are no clash with another user.
namespace storecode {
inline constexpr int General = 9001;
inline constexpr int Duplicate = 9002;
inline constexpr int NotFound = 9003;
inline constexpr int Invalid = 9004;
} // namespace storecode

// The error handler's translator for the data store's errors: a store that is busy with another
// user's work is a file in use (the clash the user may retry); every other store error is reported
// with its own text and one of the codes above, without a line of the program.
std::optional<Failure> storeFailure(const std::exception_ptr &error);

} // namespace kalvestra::ui
