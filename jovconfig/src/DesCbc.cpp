/*
 * Turns text into the Base64 form of its DES-CBC cipher text and back. Both public functions cut
 * their input at the first zero byte and share RunCipher, which combines the one process-wide
 * DesCipher with a fresh context per call. Decryption decodes first, deciphers without padding
 * removal and then works out the text length itself. Failures of the input or of OpenSSL come back
 * as nullopt.
 */
#include "DesCbc.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>
#include <vector>

namespace JovConfig::EncryptProxy {
namespace {

constexpr std::size_t kBlock = 8;

// DES lives in OpenSSL's legacy provider. A library context of our own keeps
// the provider out of the process-wide default context of our callers.
class DesCipher {
  public:
    DesCipher() {
        context_ = OSSL_LIB_CTX_new();
        if (!context_) return;
        // Loading a provider explicitly stops OpenSSL from activating the default one by itself,
        // so both are loaded. If a step fails, cipher_ stays null and RunCipher returns nullopt.
        legacy_ = OSSL_PROVIDER_load(context_, "legacy");
        default_ = OSSL_PROVIDER_load(context_, "default");
        if (legacy_ && default_) cipher_ = EVP_CIPHER_fetch(context_, "DES-CBC", nullptr);
    }
    ~DesCipher() {
        EVP_CIPHER_free(cipher_);
        if (default_) OSSL_PROVIDER_unload(default_);
        if (legacy_) OSSL_PROVIDER_unload(legacy_);
        OSSL_LIB_CTX_free(context_);
    }
    const EVP_CIPHER* Get() const { return cipher_; }

    // Never destroyed: a call may come after main returned.
    static const DesCipher& Instance() {
        // Initialised once, even when first calls coincide; a failed load is therefore not tried
        // again.
        static const auto* instance = new DesCipher;
        return *instance;
    }

  private:
    OSSL_LIB_CTX* context_ = nullptr;
    OSSL_PROVIDER* legacy_ = nullptr;
    OSSL_PROVIDER* default_ = nullptr;
    EVP_CIPHER* cipher_ = nullptr;
};

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::string_view UpToZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

std::optional<std::vector<unsigned char>> RunCipher(bool encrypt, const unsigned char* in,
                                                    std::size_t length, std::string_view key,
                                                    std::string_view iv) {
    // OpenSSL reads 8 bytes from each pointer without knowing its length, so shorter input would
    // be read past its end.
    if (key.size() < kBlock || iv.size() < kBlock) return std::nullopt;
    const EVP_CIPHER* cipher = DesCipher::Instance().Get();
    if (!cipher) return std::nullopt;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
    if (EVP_CipherInit_ex2(ctx.get(), cipher, k, v, encrypt ? 1 : 0, nullptr) != 1) {
        return std::nullopt;
    }
    // Encryption pads (PKCS #5); decryption leaves the padding to the caller.
    EVP_CIPHER_CTX_set_padding(ctx.get(), encrypt ? 1 : 0);
    // Padding adds 1 to 8 bytes, hence the spare block: 8 bytes of text become 16.
    std::vector<unsigned char> out(length + kBlock);
    int written = 0, tail = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, in, static_cast<int>(length)) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + written, &tail) != 1) {
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(written + tail));
    return out;
}

std::optional<std::vector<unsigned char>> DecodeBase64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // EVP_DecodeBlock counts each "=" as a decoded zero byte, so these must be taken off: "QUI="
    // yields 3 bytes, of which 2 ("AB") remain.
    if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<unsigned char> out(text.size() / 4 * 3 + 1);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0 || static_cast<std::size_t>(n) < padding) return std::nullopt;
    out.resize(static_cast<std::size_t>(n) - padding);
    return out;
}

}  // namespace

std::optional<std::string> DesCbcEncryptBase64(std::string_view text, std::string_view key,
                                               std::string_view iv) {
    const std::string_view plain = UpToZero(text);
    auto cipher = RunCipher(true, reinterpret_cast<const unsigned char*>(plain.data()),
                            plain.size(), key, iv);
    if (!cipher) return std::nullopt;
    // EVP_EncodeBlock also writes a closing zero, which its result leaves out: 16 cipher bytes
    // need 25 here and are then cut to 24.
    std::string encoded(4 * ((cipher->size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), cipher->data(),
                            static_cast<int>(cipher->size()));
    if (n < 0) return std::nullopt;
    encoded.resize(static_cast<std::size_t>(n));
    return encoded;
}

std::optional<std::string> DesCbcDecryptBase64(std::string_view text, std::string_view key,
                                               std::string_view iv) {
    // Tested before the shortcut for empty text, so a short key fails there too.
    if (key.size() < kBlock || iv.size() < kBlock) return std::nullopt;
    std::string_view encoded = UpToZero(text);
    // Base64 text as files and filters hand it over: one line break may follow.
    if (encoded.ends_with('\n')) encoded.remove_suffix(encoded.ends_with("\r\n") ? 2 : 1);
    if (encoded.empty()) return std::string();
    auto decoded = DecodeBase64(encoded);
    if (!decoded || decoded->empty() || decoded->size() % kBlock != 0) return std::nullopt;
    auto plain = RunCipher(false, decoded->data(), decoded->size(), key, iv);
    if (!plain || plain->size() != decoded->size()) return std::nullopt;
    const std::size_t k = plain->size();
    const std::size_t p = plain->back();
    std::size_t t = 0;
    while (t < k && (*plain)[t] != 0) ++t;
    // Eight bytes "ABC" plus five bytes of value 5 give t = 8, k = 8, p = 5, so the length is 3. A
    // last byte above k cannot be a padding count, and then only the zero byte limits the text.
    const std::size_t length = p <= k ? std::min(t, k - p) : t;
    return std::string(reinterpret_cast<const char*>(plain->data()), length);
}

}  // namespace JovConfig::EncryptProxy
