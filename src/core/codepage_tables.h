#pragma once

// Tables written by make_codepages.py into codepages_generated.cpp; used by codepage.cpp only.

namespace kalvestra::detail {

struct EncodeEntry
{
    char16_t unicode;
    unsigned char byte;
};

// Each decode table maps the bytes 0x80-0xFF to UTF-16 (U+FFFD where the code page has no
// character); each encode table lists the same pairs sorted by character for binary search.
extern const char16_t kCp1250Decode[128];
extern const EncodeEntry kCp1250Encode[];
extern const int kCp1250EncodeSize;
extern const char16_t kCp852Decode[128];
extern const EncodeEntry kCp852Encode[];
extern const int kCp852EncodeSize;
extern const char16_t kCp437Decode[128];
extern const EncodeEntry kCp437Encode[];
extern const int kCp437EncodeSize;

} // namespace kalvestra::detail
