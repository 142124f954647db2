/*
 * Maps code pages to driver bytes and back; the two switches must stay inverse, so a new code page
 * goes into both.
 */
#include "languagedriver.h"

namespace kalvestra::dbf {

unsigned char languageDriver(CodePage codePage)
{
    switch (codePage) {
    case CodePage::Cp852:
        return 0x64;
    case CodePage::Cp437:
        return 0x01;
    // Leaves for the return below.
    case CodePage::Cp1250:
        break;
    }
    return 0xC8;
}

std::optional<CodePage> codePageOfDriver(unsigned char driver)
{
    switch (driver) {
    case 0xC8:
        return CodePage::Cp1250;
    case 0x64:
        return CodePage::Cp852;
    case 0x01:
        return CodePage::Cp437;
    default:
        return std::nullopt;
    }
}

} // namespace kalvestra::dbf
