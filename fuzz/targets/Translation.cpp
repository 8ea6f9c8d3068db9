// The language files on arbitrary bytes: the text service reads the input as
// the file of the current language and as that of another language, and
// both readings give every key the same text.
#include <QByteArray>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <cstdint>
#include <cstdlib>

#include "../FuzzSupport.h"
#include "Common/Translation.h"
#include "QtQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!jov::fuzz::kQtQuiet || !jov::fuzz::ScratchSettings()) return 0;
    const QString file = QStringLiteral("en.xml");
    const QString path = QString::fromStdString(jov::fuzz::WriteInput("en.xml", data, size));
    Translation& texts = *Translation::Instance();
    texts.SetLanguageFolder(QString::fromStdString(jov::fuzz::Folder()));
    texts.LoadLanguageFile(path);
    const int index = Translation::LanguageIndexOf(file);
    // The keys the input may hold, and one it does not.
    QSet<QString> keys{QStringLiteral("no such key")};
    static const QRegularExpression id(QStringLiteral("id\\s*=\\s*[\"']([^\"'<&]*)[\"']"));
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    for (auto match = id.globalMatch(text); match.hasNext() && keys.size() < 64;)
        keys.insert(match.next().captured(1));
    for (const QString& key : keys) {
        const QString shown = texts.GetText(key);
        if (texts.GetTextIn(index, key) != shown) std::abort();
    }
    (void)texts.TakeKeysWithoutText();
    return 0;
}
