#pragma once
#include <memory>

#include "Cryptolizer.h"

namespace JovConfig::EncryptProxy {

/// Stands in front of the Cryptolizer it owns and forwards to it.
class CryptoProxy : public CrypotInterface {
  public:
    explicit CryptoProxy(std::unique_ptr<Cryptolizer> cryptolizer)
        : cryptolizer_(std::move(cryptolizer)) {}
    virtual ~CryptoProxy() = default;

    bool encrypt(std::string& out) override { return cryptolizer_->encrypt(out); }
    bool decrypt(std::string& out) override { return cryptolizer_->decrypt(out); }

  private:
    std::unique_ptr<Cryptolizer> cryptolizer_;
};

}  // namespace JovConfig::EncryptProxy
