#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace kalvestra {

// The single-byte code pages of the program's texts: Windows Central European (its own tables
// and name checksums) and the DOS pages 852 and 437 met in older data folders.
enum class CodePage { Cp1250, Cp852, Cp437 };

QString codePageName(CodePage codePage); // "CP1250", ...

// Bytes to text. Bytes the code page leaves undefined become U+FFFD.
QString decode(QByteArrayView bytes, CodePage codePage);

// Text to bytes, one byte per character (a surrogate pair is one character); a character the
// code page cannot show is written as '?'. `out` must have room for text.size() bytes; returns
// the number of bytes written.
qsizetype encode(QStringView text, CodePage codePage, char *out);

// Whether the code page holds the character (no code page here holds one outside the BMP).
bool isEncodable(QChar c, CodePage codePage);

// Why the text cannot be written in the code page, as the end of a sentence: "tekst zawiera znak
// o kodzie 0." (a reader takes NUL for padding) or "znaku „Ą” w tekście „...” nie ma w stronie
// kodowej CP437." for the first character it lacks; empty when it can.
QString unencodableReason(QStringView text, CodePage codePage);

// The text as bytes of the code page.
QByteArray encoded(QStringView text, CodePage codePage);

// The number of bytes encode() writes for text.
qsizetype encodedLength(QStringView text);

} // namespace kalvestra
