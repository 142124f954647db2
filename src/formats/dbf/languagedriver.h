#pragma once

#include "core/codepage.h"

#include <optional>

namespace kalvestra::dbf {

using kalvestra::CodePage;

// The language driver byte at offset 29 of a table header.
unsigned char languageDriver(CodePage codePage);
// The code page of a language driver byte; none for a byte this program does not know. A zero
// byte (no driver recorded) is not mapped here: the reader decides what it means.
std::optional<CodePage> codePageOfDriver(unsigned char driver);

} // namespace kalvestra::dbf
