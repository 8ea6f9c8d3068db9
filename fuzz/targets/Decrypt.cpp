// Decryption of a stored value on arbitrary text, with the default key and
// IV and with a key and IV taken from the input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "DesCbc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using JovConfig::EncryptProxy::DesCbcDecryptBase64;
    using JovConfig::EncryptProxy::DesCbcEncryptBase64;
    const auto plain = DesCbcDecryptBase64(text, "47350618", "61572804");
    // Whatever decrypts comes back from its own encryption unchanged.
    if (plain) {
        const auto again = DesCbcEncryptBase64(*plain, "47350618", "61572804");
        if (!again || DesCbcDecryptBase64(*again, "47350618", "61572804") != *plain) std::abort();
    }
    if (size >= 16) DesCbcDecryptBase64(text.substr(16), text.substr(0, 8), text.substr(8, 8));
    return 0;
}
