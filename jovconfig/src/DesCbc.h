#pragma once
// DES-CBC of short texts with Base64 (standard alphabet, "=" padding, no line
// breaks), through OpenSSL's legacy provider in a library context of our own.
#include <optional>
#include <string>
#include <string_view>

namespace JovConfig::EncryptProxy {

/// Encrypts text up to its first zero byte with PKCS #5 padding, using the
/// first 8 bytes of key and iv. nullopt when key or iv is shorter than 8
/// bytes or the cipher is unavailable.
std::optional<std::string> DesCbcEncryptBase64(std::string_view text, std::string_view key,
                                               std::string_view iv);

/// Decodes and decrypts; the plain text is cut at its first zero byte and by
/// the value of its last byte (the padding is not checked, so a wrong key
/// yields meaningless text rather than an error). nullopt for a short key or
/// iv, text that is not Base64, or a decoded length that is zero or not a
/// multiple of 8.
std::optional<std::string> DesCbcDecryptBase64(std::string_view text, std::string_view key,
                                               std::string_view iv);

}  // namespace JovConfig::EncryptProxy
