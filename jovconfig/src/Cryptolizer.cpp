/*
 * Feeds the borrowed parameter record to the DES-CBC functions and splits their optional result
 * into a flag and a text, so a failure stays distinct from a successful empty result.
 */
#include "Cryptolizer.h"

#include "CryptoParameter.h"
#include "DesCbc.h"

namespace JovConfig::EncryptProxy {

bool Cryptolizer::encrypt(std::string& out) {
    const std::string text = parameter_->text(), key = parameter_->key(), iv = parameter_->iv();
    auto result = DesCbcEncryptBase64(text, key, iv);
    out = result.value_or(std::string());
    return result.has_value();
}

bool Cryptolizer::decrypt(std::string& out) {
    const std::string text = parameter_->text(), key = parameter_->key(), iv = parameter_->iv();
    auto result = DesCbcDecryptBase64(text, key, iv);
    out = result.value_or(std::string());
    return result.has_value();
}

}  // namespace JovConfig::EncryptProxy
