#pragma once
// AES, Base64 and SHA-256 over OpenSSL's libcrypto.
#include <optional>
#include <string>
#include <vector>

namespace jovfile {

using Bytes = std::vector<unsigned char>;

/// AES-128 with PKCS#7 padding; ECB when iv is empty, else CBC. Empty
/// optional on a wrong key or vector length or a padding error.
std::optional<Bytes> AesEncrypt(const Bytes& plain, const Bytes& key, const Bytes& iv);
std::optional<Bytes> AesDecrypt(const Bytes& cipher, const Bytes& key, const Bytes& iv);

/// Base64 without line breaks.
std::string Base64Encode(const Bytes& bytes);
/// Accepts line breaks and other white space anywhere; empty optional on
/// any other character or a wrong length.
std::optional<Bytes> Base64Decode(const std::string& text);

/// SHA-256 as 64 lower-case hexadecimal characters.
std::string Sha256Hex(const void* data, std::size_t size);

}  // namespace jovfile
