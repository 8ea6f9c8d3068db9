// Every text key the program looks up has a text in each language file that
// ships beside the program. The keys are collected from the sources and forms
// of the tree, so a window that brings a new key without its texts fails here.
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"
#include "Common/JovResinSettingsWrapper.h"
#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "View/GDPR.h"
#include "WindowTestSupport.h"

namespace {

constexpr int kLanguageCount = 9;

const QString kKeyPattern = QStringLiteral("(?:L|B|M|W|C|G|QUALITY)_[A-Za-z0-9_]+");

QString ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

/// Every string literal of the program's sources that has the form of a key.
QSet<QString> CodeKeys(const QString& root) {
    static const QRegularExpression literal("\"(" + kKeyPattern + ")\"");
    QSet<QString> keys;
    QDirIterator it(root, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains("/tests/")) continue;
        auto matches = literal.globalMatch(ReadAll(path));
        while (matches.hasNext()) keys.insert(matches.next().captured(1));
    }
    return keys;
}

/// Every translatable text of the designer forms that has the form of a key.
QSet<QString> FormKeys(const QString& root) {
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(kKeyPattern));
    QSet<QString> keys;
    QDirIterator it(root, {"*.ui"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QDomDocument form;
        EXPECT_TRUE(form.setContent(ReadAll(it.next()))) << it.filePath().toStdString();
        const QDomNodeList strings = form.elementsByTagName("string");
        for (int i = 0; i < strings.size(); ++i) {
            const QDomElement string = strings.at(i).toElement();
            if (string.attribute("notr") == "true") continue;
            if (whole.match(string.text().trimmed()).hasMatch())
                keys.insert(string.text().trimmed());
        }
    }
    return keys;
}

/// The resin names are composed from a resin key and a printer line; these
/// are the ones the real resin library offers on every printer.
QSet<QString> ResinNameKeys() {
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(kKeyPattern));
    JovResinSettingsWrapper binding;
    binding.EnsureLoaded();
    QStringList printers;
    for (int type = 0; type < 12; ++type)
        printers << JovConfigWrapper::Instance().toPrinterName(type);
    printers << "Mivo100 vR";  // type 7 has no display name of its own
    QSet<QString> keys;
    for (bool professional : {false, true}) {
        binding.SetProfessional(professional);
        for (const QString& printer : printers) {
            binding.Set_printertype(printer);
            QList<int> resins;
            binding.GetResinMaterialTypes(resins);
            for (const QString& key : binding.ResinNameKeys(resins))
                if (whole.match(key).hasMatch()) keys.insert(key);
        }
    }
    binding.SetProfessional(false);
    return keys;
}

QSet<QString> ProgramKeys() {
    const QString root = QStringLiteral(PELVANE_SOURCE_DIR);
    return CodeKeys(root) + FormKeys(root) + ResinNameKeys();
}

struct LanguageFile {
    bool wellFormed = false;
    QMap<QString, QString> texts;
    QStringList duplicates;
};

/// The "t" entries of a shipped language file, read on their own so that a
/// repeated key is seen as well.
LanguageFile ReadLanguageFile(const QString& path) {
    LanguageFile result;
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file)) return result;
    result.wellFormed = true;
    const QDomNodeList entries = document.elementsByTagName("t");
    for (int i = 0; i < entries.size(); ++i) {
        const QDomElement entry = entries.at(i).toElement();
        const QString key = entry.attribute("id");
        if (result.texts.contains(key)) result.duplicates << key;
        result.texts.insert(key, entry.text());
    }
    return result;
}

QString ShippedFile(int index) {
    return PathCombine(GetApplicationDirPath(), Translation::LanguageFileName(index));
}

/// Placeholders that the code fills in after the lookup.
QStringList Placeholders(const QString& text) {
    static const QRegularExpression placeholder("%[A-Za-z]+%|%[0-9]");
    QStringList found;
    auto matches = placeholder.globalMatch(text);
    while (matches.hasNext()) found << matches.next().captured();
    found.sort();
    return found;
}

}  // namespace

TEST(TextKeys, TheCollectionFindsKeysOfCodeFormsAndResinNames) {
    const QSet<QString> keys = ProgramKeys();
    for (const char* key : {"W_FILE", "L_PRIVACY_POLICY_TITLE", "G_POSITION", "QUALITY_FINE",
                            "M_VXN_DCF_INCORRECT", "L_GREY_28_ARVO120", "L_GREY_BRISA"})
        EXPECT_TRUE(keys.contains(key)) << key;
    for (const char* notKey : {"API_Initial", "GENERATE_AUTO", "L_", "Unknow"})
        EXPECT_FALSE(keys.contains(notKey)) << notKey;

    jov::testing::TempFolder folder("pelvane-textkeys");
    folder.Write("Form.ui",
                 "<ui><widget><property name=\"text\"><string>B_SOME_BUTTON</string></property>"
                 "<property name=\"styleSheet\"><string notr=\"true\">L_NOT_A_TEXT</string>"
                 "</property><property name=\"text\"><string>Plain text</string></property>"
                 "</widget></ui>");
    folder.Write("Form.cpp", "auto a = Text(\"M_NEW_MESSAGE\"); auto b = \"GENERATE_USER\";");
    const QString path = QString::fromStdString(folder.Path());
    EXPECT_EQ(FormKeys(path), QSet<QString>{"B_SOME_BUTTON"});
    EXPECT_EQ(CodeKeys(path), QSet<QString>{"M_NEW_MESSAGE"});
}

TEST(TextKeys, EveryLanguageFileHasATextForEveryKeyOfTheProgram) {
    const QSet<QString> keys = ProgramKeys();
    ASSERT_GT(keys.size(), 150);
    const LanguageFile english = ReadLanguageFile(ShippedFile(0));
    for (int index = 0; index < kLanguageCount; ++index) {
        const QString name = Translation::LanguageFileName(index);
        SCOPED_TRACE(name.toStdString());
        const LanguageFile file = ReadLanguageFile(ShippedFile(index));
        ASSERT_TRUE(file.wellFormed) << "missing or not well-formed beside the program";
        EXPECT_TRUE(file.duplicates.isEmpty()) << file.duplicates.join(' ').toStdString();
        QStringList missing;
        for (const QString& key : keys)
            if (file.texts.value(key).trimmed().isEmpty()) missing << key;
        missing.sort();
        EXPECT_TRUE(missing.isEmpty()) << "no text for: " << missing.join(' ').toStdString();
        // Every file carries the same keys, and keeps what the code fills in.
        EXPECT_EQ(file.texts.keys(), english.texts.keys());
        for (auto it = english.texts.constBegin(); it != english.texts.constEnd(); ++it)
            EXPECT_EQ(Placeholders(file.texts.value(it.key())), Placeholders(it.value()))
                << it.key().toStdString();
    }
}

TEST(TextKeys, TheShippedFilesLoadThroughTheTranslationService) {
    pelvane_test::ScratchEnvironment env;
    Translation* translation = Translation::Instance();
    translation->SetLanguageFolder(GetApplicationDirPath());
    QSet<QString> titles;
    for (int index = 0; index < kLanguageCount; ++index) {
        translation->SetLanguage(index);
        const QString title = translation->GetText("L_PRIVACY_POLICY_TITLE");
        EXPECT_NE(title, "L_PRIVACY_POLICY_TITLE") << index;
        titles.insert(title);

        GDPR dialog(nullptr);
        dialog.show();
        const auto* titleLabel = dialog.findChild<QLabel*>("label_GDPRTitle");
        const auto* allow = dialog.findChild<QPushButton*>("btn_GDPR_Allow");
        ASSERT_TRUE(titleLabel != nullptr && allow != nullptr);
        EXPECT_EQ(titleLabel->text(), title);
        EXPECT_EQ(allow->text(), translation->GetText("M_ALLOW"));
        EXPECT_NE(allow->text(), "M_ALLOW");
        pelvane_test::SaveScreenshot(&dialog, "GDPR-" + translation->GetLanguageCode());
    }
    EXPECT_EQ(titles.size(), kLanguageCount);  // each file has its own language
    translation->SetLanguage(0);
    EXPECT_EQ(translation->GetText("W_FILE"), "File");
    EXPECT_EQ(translation->GetText("L_PRIVACY_POLICY_TITLE"), "Privacy Policy");
    // The scale that follows this text keeps its space; the two lines stay two.
    EXPECT_TRUE(translation->GetText("M_OBJ_IS_TOO_LARGE").endsWith(": "));
    // Leave the service as the other tests expect it: no texts loaded.
    translation->LoadLanguageFile(PathCombine(GetApplicationDirPath(), "no-such-language.xml"));
}
