#pragma once

#include "store/reportrepository.h"

#include <optional>

namespace kalvestra::test {

// Why a write of a report was refused; none when it was not.
template <typename Write> std::optional<store::ReportChanged::Reason> refusalOf(Write &&write)
{
    try {
        write();
    } catch (const store::ReportChanged &e) {
        return e.reason();
    }
    return std::nullopt;
}

} // namespace kalvestra::test
