#pragma once

#include "core/error.h"

namespace kalvestra::dbf {

// A table file that cannot be read or written, or a value that does not fit its field; the
// message is Polish and fit to be shown to the user.
class Error : public kalvestra::Error
{
public:
    using kalvestra::Error::Error;
};

} // namespace kalvestra::dbf
