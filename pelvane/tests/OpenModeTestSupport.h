#pragma once
// Open-mode profile tests: a store over a fresh folder, profile files made
// from JSON, and an independent decryption of a profile file by the
// openssl command (AES-128-ECB, PKCS#7, Base64).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include "Controller/Printer/OpenModeData.h"
#include "testing/TempFolder.h"
#include "testing/TimeScale.h"

namespace openmode_test {

class ProfileFolder {
  public:
    ProfileFolder() : folder_("openmode"), store_(0, QString::fromStdString(folder_.Path())) {}
    OpenModeData& Store() { return store_; }
    QString Path() const { return QString::fromStdString(folder_.Path()); }
    QString File(const QString& name) const { return Path() + "/" + name; }
    /// A profile file of that name holding the object.
    bool Put(const QString& name, const QJsonObject& object) const {
        return store_.WriteEncryptedText(File(name),
                                         QString::fromUtf8(QJsonDocument(object).toJson()));
    }
    /// A complete profile of the printer type's family with its default
    /// values, the changes put over them; a change to a JSON null
    /// removes that member.
    bool PutValid(const QString& name, int printerType, const QJsonObject& changes = {}) const {
        const QString scratch = QStringLiteral(".defaults");
        switch (printerType) {
            case 1:
                store_.WriteProfileZ10A(scratch, OpenModeParamZ10A());
                break;
            case 2:
                store_.WriteProfileAV150(scratch, OpenModeParamAV150());
                break;
            case 5:
                store_.WriteProfileAV120(scratch, OpenModeParamAV120());
                break;
            default:
                store_.WriteProfileZUF(scratch, OpenModeParamZUF(),
                                       OpenModeData::ModelCodeOf(printerType));
        }
        QJsonObject object =
            QJsonDocument::fromJson(store_.ReadEncryptedText(File(scratch)).toUtf8()).object();
        QFile::remove(File(scratch));
        if (object.isEmpty()) return false;
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it.value().isNull())
                object.remove(it.key());
            else
                object.insert(it.key(), it.value());
        }
        return Put(name, object);
    }
    bool PutText(const QString& name, const QString& text) const {
        return store_.WriteEncryptedText(File(name), text);
    }
    bool PutBytes(const QString& name, const QByteArray& bytes) const {
        QFile file(File(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    QByteArray Bytes(const QString& name) const {
        QFile file(File(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

  private:
    jov::testing::TempFolder folder_;
    OpenModeData store_;
};

inline bool HaveOpenssl() {
    return !QStandardPaths::findExecutable("openssl").isEmpty();
}

/// The plain bytes of a profile file, decrypted by openssl; empty when that
/// fails.
inline QByteArray OpensslDecrypt(const QString& path, const QByteArray& key) {
    QProcess openssl;
    openssl.start("openssl", {"enc", "-d", "-aes-128-ecb", "-K", QString::fromLatin1(key.toHex()),
                              "-base64", "-A", "-in", path});
    if (!openssl.waitForFinished(jov::testing::ScaledMs(10000)) || openssl.exitCode() != 0)
        return {};
    return openssl.readAllStandardOutput();
}

/// The JSON object that openssl decrypts from a profile file.
inline QJsonObject OpensslObject(const QString& path, const QByteArray& key = "TramolixVenduraQ") {
    return QJsonDocument::fromJson(OpensslDecrypt(path, key)).object();
}

}  // namespace openmode_test
