/*
 * Converts text between UTF-8 and UTF-16 and copies it into fixed buffers with a terminating zero.
 * Malformed input does not stop a conversion: each bad part becomes U+FFFD, so such text does not
 * survive a round trip. Null text pointers are read as empty text.
 */
#include "platform/WideChar.h"

#include <algorithm>

namespace jov {

std::size_t WideLength(const char16_t* text) {
    if (!text) return 0;
    std::size_t n = 0;
    while (text[n]) ++n;
    return n;
}

std::u16string WideString(const char16_t* text) {
    return text ? std::u16string(text, WideLength(text)) : std::u16string();
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    // A sequence never yields more UTF-16 units than it has bytes, so this room is enough.
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // These defaults stand for a stray continuation byte or an invalid lead byte. A broken
        // sequence also falls back to a length of 1, so the bytes after its lead are read afresh:
        // E2 82 at the end of the text gives two U+FFFD.
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6) {
            len = 2;
        } else if ((c >> 4) == 0xE) {
            len = 3;
        } else if ((c >> 3) == 0x1E) {
            len = 4;
        }
        if (len > 1) {
            if (i + len > s.size()) {
                len = 1;
            } else {
                // The mask keeps the lead byte's payload, 0x0F for three bytes. E2 82 AC thus goes
                // from 0x2 through 0x82 to 0x20AC.
                char32_t v = c & (0xFF >> (len + 1));
                bool ok = true;
                for (std::size_t k = 1; k < len; ++k) {
                    unsigned char cc = static_cast<unsigned char>(s[i + k]);
                    if ((cc >> 6) != 0x2) {
                        ok = false;
                        break;
                    }
                    v = (v << 6) | (cc & 0x3F);
                }
                // The smallest value that needs each length, which rejects overlong forms: C0 80
                // decodes to 0, below the 0x80 required of two bytes.
                static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
                if (ok && v >= kMin[len] && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) {
                    cp = v;
                } else {
                    len = 1;
                }
            }
        }
        if (cp >= 0x10000) {
            // U+1F600 becomes 0xF600, whose upper ten bits give 0xD83D and lower ten 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    // Only a starting size, as one unit can take up to three bytes.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step of i skips the second half; a half without its partner becomes U+FFFD
            // below.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

template <typename C>
static void CopyImpl(std::basic_string_view<C> text, C* dst, int dstLen) {
    // dstLen counts the terminator, so a length below 1 has no room even for that and nothing is
    // written.
    if (!dst || dstLen < 1) return;
    // Text that is too long is cut: "hello" into 4 units gives "hel" and the zero. The cut counts
    // units, not characters.
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(dstLen - 1));
    std::copy_n(text.data(), n, dst);
    dst[n] = 0;
}

void CopyToBuffer(std::u16string_view text, char16_t* dst, int dstLen) {
    CopyImpl(text, dst, dstLen);
}
void CopyToBuffer(std::string_view text, char* dst, int dstLen) {
    CopyImpl(text, dst, dstLen);
}

}  // namespace jov
