#pragma once
// One encryption call's input: text, key and IV. Key and IV start as the
// library's defaults, read from the environment at construction:
//   JOV_CONFIG_DES_KEY  (default "47350618")
//   JOV_CONFIG_DES_IV   (default "61572804")
// Stored values were encrypted with the defaults, so change them only
// together with every value that was encrypted under them.
#include <string>

namespace JovConfig::EncryptProxy {

class CryptoParameter {
  public:
    CryptoParameter();

    const std::string& text() const { return text_; }
    const std::string& key() const { return key_; }
    const std::string& iv() const { return iv_; }
    void setText(std::string text) { text_ = std::move(text); }
    void setKey(std::string key) { key_ = std::move(key); }
    void setIv(std::string iv) { iv_ = std::move(iv); }

    static std::string DefaultKey();
    static std::string DefaultIv();

  private:
    std::string text_;
    std::string key_;
    std::string iv_;
};

}  // namespace JovConfig::EncryptProxy
