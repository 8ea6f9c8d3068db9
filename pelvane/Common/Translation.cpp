/*
 * Serves texts from two separate stores: texts_, the current language's map, replaced as a whole,
 * and otherLanguages_, where GetTextIn adds a map for a language when first asked for it.
 * ReadTexts fills both from the language files. The constructor only picks the index from the
 * stored file name, so GetText returns bare keys until SetLanguage, LoadCurrentLanguage or
 * LoadLanguageFile has run. texts_ has no lock and must not be replaced while another thread is in
 * GetText; the two mutexes guard the missing keys and GetTextIn's store.
 */
#include "Common/Translation.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <utility>
#include <vector>

#include "Common/JovConfigWrapper.h"
#include "Common/Languages.h"
#include "Common/PathHelper.h"

namespace {

// The pointer leads into the text's own buffer and is good only while that text lives; a temporary
// passed in lasts until the call that uses it has returned.
const jov_wchar* Wide(const QString& text) {
    return reinterpret_cast<const jov_wchar*>(text.utf16());
}

constexpr int kRegistryTextLength = 1024;

// The "t" entries of a language file; none for a file that is missing,
// malformed or no regular file.
QMap<QString, QString> ReadTexts(const QString& path) {
    QMap<QString, QString> texts;
    // Only a regular file is opened: a pipe in its place would block.
    if (!QFileInfo(path).isFile()) return texts;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QDomDocument document;
        if (document.setContent(&file)) {
            const QDomNodeList entries = document.elementsByTagName(QStringLiteral("t"));
            for (int i = 0; i < entries.size(); ++i) {
                const QDomElement entry = entries.at(i).toElement();
                // Of several entries with the same id the last one wins.
                texts.insert(entry.attribute(QStringLiteral("id")), entry.text());
            }
        }
    }
    return texts;
}

QString StoredLanguageBaseKey() {
    // One element more than the call is told of, so a text that fills the whole length still ends
    // at a zero, where fromUtf16 stops.
    std::vector<jov_wchar> buffer(kRegistryTextLength + 1, 0);
    JovConfigWrapper::Instance().getBaseKeyString(buffer.data(), kRegistryTextLength);
    return QStringLiteral("\\") + QString::fromUtf16(buffer.data());
}

}  // namespace

Translation::Translation()
    : languageFolder_(GetApplicationDirPath()), otherLanguagesFolder_(languageFolder_) {
    languageIndex_ = LanguageIndexOf(ReadStoredLanguage());
}

Translation* Translation::Instance() {
    static Translation* const instance = new Translation();
    return instance;
}

QString Translation::GetText(const QString& key) const {
    auto it = texts_.constFind(key);
    if (it != texts_.constEnd()) return it.value();
    QMutexLocker lock(&keysWithoutTextMutex_);
    keysWithoutText_.insert(key);
    return key;
}

QSet<QString> Translation::TakeKeysWithoutText() {
    QMutexLocker lock(&keysWithoutTextMutex_);
    return std::exchange(keysWithoutText_, {});
}

void Translation::SetLanguage(int index) {
    languageIndex_ = index;
    const QString fileName = LanguageFileName(index);
    // The texts are replaced before the signal goes out, so a slot that calls GetText already gets
    // the new language.
    LoadLanguageFile(PathCombine(languageFolder_, fileName));
    WriteStoredLanguage(fileName);
    emit signalLanguageChanged();
}

QString Translation::GetLanguageCode() const {
    return LanguageInfo::At(languageIndex_).Code();
}

int Translation::GetUiFontPixelSize() const {
    return IsCjkLanguage(languageIndex_) ? 22 : 18;
}

void Translation::LoadLanguageFile(const QString& path) {
    texts_ = ReadTexts(path);
}

void Translation::SetLanguageFolder(const QString& folder) {
    languageFolder_ = folder;
    QMutexLocker lock(&otherLanguagesMutex_);
    otherLanguagesFolder_ = folder;
    // These texts came from the old folder; texts_ stays as it is until the next load.
    otherLanguages_.clear();
}

void Translation::LoadCurrentLanguage() {
    LoadLanguageFile(PathCombine(languageFolder_, LanguageFileName(languageIndex_)));
}

QString Translation::GetTextIn(int index, const QString& key) const {
    // Held while the file is read, so two threads that ask for the same language read it once. A
    // file that gives no texts is kept as an empty map and not tried again before
    // SetLanguageFolder clears it.
    QMutexLocker lock(&otherLanguagesMutex_);
    auto texts = otherLanguages_.find(index);
    if (texts == otherLanguages_.end())
        texts = otherLanguages_.insert(
            index, ReadTexts(PathCombine(otherLanguagesFolder_, LanguageFileName(index))));
    return texts->value(key, key);
}

QString Translation::LanguageFileName(int index) {
    return LanguageInfo::At(index).FileName();
}

int Translation::LanguageIndexOf(const QString& fileName) {
    for (int i = 0; i < LanguageInfo::Count(); ++i) {
        if (fileName == QLatin1String(LanguageInfo::At(i).file)) {
            return i;
        }
    }
    return 0;
}

bool Translation::IsCjkLanguage(int index) {
    return LanguageInfo::IsIndex(index) && LanguageInfo::At(index).IsCjk();
}

QString Translation::ReadStoredLanguage() {
    std::vector<jov_wchar> buffer(kRegistryTextLength + 1, 0);
    JovConfigWrapper::Instance().getCustomizedRegistry(
        buffer.data(), kRegistryTextLength, Wide(StoredLanguageBaseKey()),
        Wide(QStringLiteral("window")), Wide(QStringLiteral("lastLanguage")),
        Wide(QStringLiteral("en.xml")));
    return QString::fromUtf16(buffer.data());
}

void Translation::WriteStoredLanguage(const QString& fileName) {
    JovConfigWrapper::Instance().setCustomizedRegistry(
        Wide(StoredLanguageBaseKey()), Wide(QStringLiteral("window")),
        Wide(QStringLiteral("lastLanguage")), Wide(fileName));
}
