/*
 * Looks up the key and IV defaults afresh on each call, so a change to the environment reaches
 * only records built afterwards.
 */
#include "CryptoParameter.h"

#include <cstdlib>

namespace JovConfig::EncryptProxy {
namespace {

std::string Setting(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset.
    return value && *value ? std::string(value) : std::string(fallback);
}

}  // namespace

CryptoParameter::CryptoParameter() : key_(DefaultKey()), iv_(DefaultIv()) {}

std::string CryptoParameter::DefaultKey() {
    return Setting("JOV_CONFIG_DES_KEY", "47350618");
}
std::string CryptoParameter::DefaultIv() {
    return Setting("JOV_CONFIG_DES_IV", "61572804");
}

}  // namespace JovConfig::EncryptProxy
