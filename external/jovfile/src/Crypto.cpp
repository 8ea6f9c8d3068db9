/*
 * Runs AES-128 in either direction through one shared routine on OpenSSL's EVP interface, and
 * converts bytes to Base64 or hexadecimal text and back from Base64. Encryption and decryption
 * differ only in a flag, so both apply the same length checks. Failures come back as values, not
 * exceptions: an empty optional, or an empty string from the hash.
 */
#include "Crypto.h"

#include <openssl/evp.h>

#include <memory>

namespace jovfile {
namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// An empty iv selects ECB and a 16-byte one CBC; another length is refused, since OpenSSL gets
// bare pointers and could not notice a short buffer.
std::optional<Bytes> RunCipher(const Bytes& in, const Bytes& key, const Bytes& iv, bool encrypt) {
    if (key.size() != 16 || !(iv.empty() || iv.size() == 16)) return std::nullopt;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    const EVP_CIPHER* cipher = iv.empty() ? EVP_aes_128_ecb() : EVP_aes_128_cbc();
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.empty() ? nullptr : iv.data(),
                          encrypt ? 1 : 0) != 1) {
        return std::nullopt;
    }
    // EVP_CipherUpdate takes its length as an int, so the size must fit one before the cast below.
    if (in.size() > static_cast<std::size_t>(INT32_MAX) - 32) return std::nullopt;
    // Padding adds 1 to 16 bytes: 16 bytes of plain text become 32.
    Bytes out(in.size() + 32);
    int n = 0, tail = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &n, in.data(), static_cast<int>(in.size())) != 1) {
        return std::nullopt;
    }
    // The last block goes after the n bytes already written. When decrypting, this step fails on
    // bad padding or an incomplete block.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + n, &tail) != 1) return std::nullopt;
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::optional<Bytes> AesEncrypt(const Bytes& plain, const Bytes& key, const Bytes& iv) {
    return RunCipher(plain, key, iv, true);
}

std::optional<Bytes> AesDecrypt(const Bytes& cipher, const Bytes& key, const Bytes& iv) {
    return RunCipher(cipher, key, iv, false);
}

std::string Base64Encode(const Bytes& bytes) {
    // Four characters for every three bytes begun: 4 bytes give 4 * ((4 + 2) / 3) = 8. The NUL
    // that EVP_EncodeBlock appends falls on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::optional<Bytes> Base64Decode(const std::string& text) {
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int have = 0, padding = 0;
    for (unsigned char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            ++padding;
            // Padding shifts in zero bits so the bytes keep their places: "TQ==" makes group
            // 0x4D0000, and only its top byte, 0x4D, is kept.
            group <<= 6;
            ++have;
        } else {
            const int v = Base64Value(c);
            if (v < 0 || padding > 0) return std::nullopt;  // data after padding
            group = group << 6 | static_cast<uint32_t>(v);
            ++have;
        }
        if (have == 4) {
            if (padding > 2) return std::nullopt;
            out.push_back(static_cast<unsigned char>(group >> 16));
            if (padding < 2) out.push_back(static_cast<unsigned char>(group >> 8));
            if (padding < 1) out.push_back(static_cast<unsigned char>(group));
            group = 0;
            have = 0;
            if (padding) padding = 3;  // only white space may follow
        }
    }
    // A group left incomplete is an error; text that is empty or all white space gives an empty
    // vector.
    if (have != 0) return std::nullopt;
    return out;
}

std::string Sha256Hex(const void* data, std::size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data, size, digest, &length, EVP_sha256(), nullptr) != 1) return {};
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 15]);
    }
    return out;
}

}  // namespace jovfile
