#pragma once
#include <string>

namespace JovConfig::EncryptProxy {

/// Encrypts or decrypts the text of a call's parameter record into out.
/// Both return false, with out empty, when the input cannot be processed.
class CrypotInterface {
  public:
    virtual bool encrypt(std::string& out) = 0;
    virtual bool decrypt(std::string& out) = 0;

  protected:
    ~CrypotInterface() = default;
};

}  // namespace JovConfig::EncryptProxy
