#pragma once
// The Windows wide texts of the exported interfaces are UTF-16 here:
// `jov_wchar` is char16_t, and lengths stay counted in UTF-16 code units.
#ifdef __cplusplus
#include <string>
#include <string_view>

using jov_wchar = char16_t;

namespace jov {

/// Length in code units of a zero-terminated UTF-16 text; 0 for null.
std::size_t WideLength(const char16_t* text);

/// The text as a u16string; empty for null.
std::u16string WideString(const char16_t* text);

/// UTF-8 to UTF-16; invalid bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);

/// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

/// Copies text into dst of capacity dstLen code units: at most dstLen - 1
/// units and a terminating zero. Does nothing when dst is null or dstLen < 1.
void CopyToBuffer(std::u16string_view text, char16_t* dst, int dstLen);
void CopyToBuffer(std::string_view text, char* dst, int dstLen);

}  // namespace jov
#else
typedef unsigned short jov_wchar;
#endif
