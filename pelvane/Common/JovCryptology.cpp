/*
 * Wraps the cipher and digest exports of the jovfile library as calls that take and return Qt
 * types. A wrapper resolves its export, passes the input as a pointer and a length, and receives a
 * buffer that the library allocated. That buffer ends in TakeOutput or, on an error length, in a
 * direct free, so each path releases it once. GetCheckSum_LCMPanel stands apart: it is computed
 * here and needs no library.
 */
#include "Common/JovCryptology.h"

#include <QFile>

#include <cstdlib>

#include "jovfile/JovFile.h"

namespace {

const unsigned char* Bytes(const QByteArray& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

// The library's malloc'ed result, copied out and released.
QByteArray TakeOutput(unsigned char* output, int length) {
    QByteArray bytes;
    // QByteArray makes its own copy, so the buffer can be released right after. A null buffer or a
    // zero length gives an empty result, and free accepts null.
    if (output != nullptr && length > 0) {
        bytes = QByteArray(reinterpret_cast<const char*>(output), length);
    }
    std::free(output);
    return bytes;
}

}  // namespace

JovCryptology::JovCryptology()
    : LibraryBinding("jovfile", "jovfile.dll: Failed to load library.") {}

JovCryptology::~JovCryptology() = default;

JovCryptology& JovCryptology::Instance() {
    static JovCryptology binding;
    binding.EnsureLoaded();
    return binding;
}

QString JovCryptology::Decrypt_AES_ECB_PKSC7_BASE64(const QString& cipherText,
                                                    const QString& key) const {
    auto f = Resolve<decltype(&::Decrypt_AES_ECB_PKSC7_BASE64)>("Decrypt_AES_ECB_PKSC7_BASE64");
    if (f == nullptr) {
        return QString();
    }
    const QByteArray text = cipherText.toUtf8(), k = key.toUtf8();
    unsigned char* output = nullptr;
    const int length = f(Bytes(text), text.size(), &output, Bytes(k), k.size());
    // A negative length means failure; the buffer is still released, because TakeOutput doesn't
    // run on that branch.
    return length < 0 ? (std::free(output), QString())
                      : QString::fromUtf8(TakeOutput(output, length));
}

QString JovCryptology::Encrypt_AES_ECB_PKSC7_BASE64(const QString& plainText,
                                                    const QString& key) const {
    auto f = Resolve<decltype(&::Encrypt_AES_ECB_PKSC7_BASE64)>("Encrypt_AES_ECB_PKSC7_BASE64");
    if (f == nullptr) {
        return QString();
    }
    const QByteArray text = plainText.toUtf8(), k = key.toUtf8();
    unsigned char* output = nullptr;
    const int length = f(Bytes(text), text.size(), &output, Bytes(k), k.size());
    return length < 0 ? (std::free(output), QString())
                      : QString::fromUtf8(TakeOutput(output, length));
}

QString JovCryptology::Encrypt_AES_CBC_PKSC7(const QString& plainText, const QString& key,
                                             const QByteArray& iv) const {
    auto f = Resolve<decltype(&::Encrypt_AES_CBC_PKSC7)>("Encrypt_AES_CBC_PKSC7");
    if (f == nullptr) {
        return QString();
    }
    const QByteArray text = plainText.toUtf8(), k = key.toUtf8();
    unsigned char* output = nullptr;
    const int length =
        f(Bytes(text), text.size(), &output, Bytes(k), k.size(), Bytes(iv), iv.size());
    if (length < 0) {
        std::free(output);
        return QString();
    }
    // Bytes 0A FF become "0AFF".
    return QString::fromLatin1(TakeOutput(output, length).toHex().toUpper());
}

QString JovCryptology::GetChecksum_SHA2(const QString& filePath) const {
    auto f = Resolve<decltype(&::GetChecksum_SHA2)>("GetChecksum_SHA2");
    if (f == nullptr) {
        return QString();
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    // The whole file is held in memory for a single library call.
    const QByteArray bytes = file.readAll();
    unsigned char* output = nullptr;
    const int length = f(Bytes(bytes), bytes.size(), &output);
    if (length <= 0) {
        std::free(output);
        return QString();
    }
    return QString::fromUtf8(TakeOutput(output, length));
}

QString JovCryptology::GetCheckSum_LCMPanel(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    const QByteArray bytes = file.readAll();
    // The last offset read below is 21759, so this guard keeps the loop inside the buffer.
    if (bytes.size() <= 21759) {
        return QString();
    }
    int sum = 0;
    for (int i = 256; i <= 21759; ++i) {
        // Without the unsigned cast a byte of 0xFF could add -1 instead of 255. At most 21504 *
        // 255 = 5483520 is reached, which fits an int.
        sum += static_cast<unsigned char>(bytes[i]);
    }
    // Three is a minimum width: 7 gives "007", while 5000 stays "5000".
    return QStringLiteral("%1").arg(sum, 3, 10, QLatin1Char('0'));
}
