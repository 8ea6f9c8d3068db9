#pragma once
// Cipher and digest helpers of the print-job container library, and the
// checksum of a panel firmware file. Every failure gives an empty text.
#include <QByteArray>
#include <QString>

#include "Common/LibraryBinding.h"

class JovCryptology : public LibraryBinding {
  public:
    JovCryptology();
    ~JovCryptology() override;

    /// Loads "libjovfile.so" on first use; throws
    /// "jovfile.dll: Failed to load library." when that fails.
    static JovCryptology& Instance();

    QString Decrypt_AES_ECB_PKSC7_BASE64(const QString& cipherText, const QString& key) const;
    QString Encrypt_AES_ECB_PKSC7_BASE64(const QString& plainText, const QString& key) const;
    /// The cipher bytes as upper-case hexadecimal text.
    QString Encrypt_AES_CBC_PKSC7(const QString& plainText, const QString& key,
                                  const QByteArray& iv) const;
    /// The digest text of the whole file; the file is not read without the
    /// export.
    QString GetChecksum_SHA2(const QString& filePath) const;
    /// Sum of the bytes at offsets 256..21759, at least three digits; empty
    /// for a file of fewer than 21760 bytes.
    static QString GetCheckSum_LCMPanel(const QString& filePath);
};
