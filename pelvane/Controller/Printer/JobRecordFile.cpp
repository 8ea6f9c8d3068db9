/*
 * Reads the encrypted record text as a whole, and stores new records by decrypting the old text,
 * appending to it and encrypting everything again, so each Store rewrites the complete file.
 */
#include "Controller/Printer/JobRecordFile.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

#include "Common/JovCryptology.h"

namespace JobRecordFile {

bool Read(const QString& path, const QString& key, QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes) return false;
    const QString cipher = QString::fromLatin1(file.readAll()).trimmed();
    if (cipher.isEmpty()) {
        text.clear();
        return true;
    }
    try {
        text = JovCryptology::Instance().Decrypt_AES_ECB_PKSC7_BASE64(cipher, key);
    } catch (const char* message) {
        qWarning() << message;
        return false;
    }
    // Content that is there but decrypts to nothing counts as unreadable, so Store moves the file
    // aside instead of starting over on top of it.
    return !text.isEmpty();
}

bool Store(const QString& path, const QString& key, const QString& records) {
    QString text;
    if (QFile::exists(path) && !Read(path, key, text)) {
        // Kept aside, never overwritten: it may still be read with its key.
        const QString aside = path + QStringLiteral(".unreadable");
        QFile::remove(aside);
        qWarning() << "Job record file cannot be read; moved to" << aside;
        if (!QFile::rename(path, aside)) return false;
        text.clear();
    }
    if (!text.isEmpty()) text += ',';
    text += records;
    QString cipher;
    try {
        cipher = JovCryptology::Instance().Encrypt_AES_ECB_PKSC7_BASE64(text, key);
    } catch (const char* message) {
        qWarning() << message;
        return false;
    }
    if (cipher.isEmpty()) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // The result is not checked here: QSaveFile remembers a failed write, and commit then returns
    // false and leaves the old file in place.
    file.write(cipher.toLatin1());
    return file.commit();
}

}  // namespace JobRecordFile
