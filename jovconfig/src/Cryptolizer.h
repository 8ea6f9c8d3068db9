#pragma once
#include "CrypotInterface.h"

namespace JovConfig::EncryptProxy {

class CryptoParameter;

/// DES-CBC with Base64 over one parameter record (not owned, not changed).
class Cryptolizer : public CrypotInterface {
  public:
    explicit Cryptolizer(const CryptoParameter* parameter) : parameter_(parameter) {}
    virtual ~Cryptolizer() = default;

    bool encrypt(std::string& out) override;
    bool decrypt(std::string& out) override;

  private:
    const CryptoParameter* parameter_;
};

}  // namespace JovConfig::EncryptProxy
