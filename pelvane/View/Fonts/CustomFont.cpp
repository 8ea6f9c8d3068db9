/*
 * Finds, registers and hands out the fonts of the user interface. On first use Instance builds the
 * one object, which looks up six files with FontFilePath, registers them with AddFontFile and
 * keeps the family names. GetFont then picks a family by the current language index and the kind
 * asked for, and SetFont puts the result on a widget. Widgets keep the font they were given, so
 * after a change of language index they need SetFont again.
 */
#include "View/Fonts/CustomFont.h"

#include <QDebug>
#include <QFile>
#include <QFontDatabase>
#include <QStringList>
#include <QWidget>

#include "Common/PathHelper.h"
#include "Common/Translation.h"

namespace {

// Entries left out of installed are null, and the search skips them, so a row may list one to
// three paths in order of preference.
struct FontSubstitute {
    const char* expected;
    const char* installed[3];
};

// The installed Debian fonts that stand in for the files the program expects
// beside it (fonts-roboto; fonts-noto-cjk, whose Light and Medium faces come
// with fonts-noto-cjk-extra); the first that exists is used.
constexpr FontSubstitute kSubstitutes[] = {
    {"Roboto-Regular.ttf",
     {"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf",
      "/usr/share/fonts/truetype/roboto/hinted/Roboto-Regular.ttf", nullptr}},
    {"Roboto-Medium.ttf",
     {"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf",
      "/usr/share/fonts/truetype/roboto/hinted/Roboto-Medium.ttf", nullptr}},
    {"Roboto-Light.ttf",
     {"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Light.ttf",
      "/usr/share/fonts/truetype/roboto/hinted/Roboto-Light.ttf", nullptr}},
    {"NotoSansTC-Regular.otf", {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", nullptr}},
    {"NotoSansTC-Medium.otf",
     {"/usr/share/fonts/opentype/noto/NotoSansCJK-Medium.ttc",
      "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", nullptr}},
    {"NotoSansTC-Light.otf",
     {"/usr/share/fonts/opentype/noto/NotoSansCJK-Light.ttc",
      "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", nullptr}},
};

// A CJK collection holds one family per region; the Traditional Chinese one
// stands for Noto Sans TC.
const QString kCjkFamily = QStringLiteral("Noto Sans CJK TC");

}  // namespace

// When nothing is found, or the name has no row, the path beside the program is returned although
// no file is there; AddFontFile then fails on it and logs its warning.
QString CustomFont::FontFilePath(const QString& fileName) {
    const QString beside = PathCombine(GetApplicationDirPath(), fileName);
    if (QFile::exists(beside)) {
        return beside;
    }
    for (const FontSubstitute& substitute : kSubstitutes) {
        if (fileName != QLatin1String(substitute.expected)) {
            continue;
        }
        for (const char* installed : substitute.installed) {
            if (installed != nullptr && QFile::exists(QString::fromLatin1(installed))) {
                return QString::fromLatin1(installed);
            }
        }
    }
    return beside;
}

// Needs a running QGuiApplication, as QFontDatabase does. The preferred family matters for
// collections, whose first family may belong to another region; a file without that family falls
// back to its first one.
QString CustomFont::AddFontFile(const QString& path, const QString& preferredFamily) {
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) {
        qWarning() << "Font not found.";
        return QString();
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!preferredFamily.isEmpty() && families.contains(preferredFamily)) {
        return preferredFamily;
    }
    return families.isEmpty() ? QString() : families.first();
}

CustomFont::CustomFont()
    : robotoRegular_(AddFontFile(FontFilePath(QStringLiteral("Roboto-Regular.ttf")))),
      robotoMedium_(AddFontFile(FontFilePath(QStringLiteral("Roboto-Medium.ttf")))),
      robotoLight_(AddFontFile(FontFilePath(QStringLiteral("Roboto-Light.ttf")))),
      notoRegular_(AddFontFile(FontFilePath(QStringLiteral("NotoSansTC-Regular.otf")), kCjkFamily)),
      notoMedium_(AddFontFile(FontFilePath(QStringLiteral("NotoSansTC-Medium.otf")), kCjkFamily)),
      notoLight_(AddFontFile(FontFilePath(QStringLiteral("NotoSansTC-Light.otf")), kCjkFamily)) {}

// The object is made on the first call and is not deleted at exit, so references to it stay valid
// while other static objects are destroyed.
CustomFont& CustomFont::Instance() {
    static CustomFont* const instance = new CustomFont();
    return *instance;
}

// A kind outside the enum gets the regular family. The text is empty if that file could not be
// registered.
const QString& CustomFont::Family(bool cjk, int kind) const {
    switch (kind) {
        case Light:
            return cjk ? notoLight_ : robotoLight_;
        case Medium:
            return cjk ? notoMedium_ : robotoMedium_;
        default:
            return cjk ? notoRegular_ : robotoRegular_;
    }
}

// The weights are on Qt 5's scale of 0 to 99, where 50 is normal, not the 100 to 900 scale of
// style sheets. An unknown kind keeps the default weight, and an empty family name leaves the
// choice of font to Qt.
QFont CustomFont::GetFont(int kind, int pixelSize, int /*ignored*/, bool underline) const {
    QFont font(Family(Translation::IsCjkLanguage(languageIndex_), kind));
    switch (kind) {
        case Regular:
            font.setWeight(50);
            break;
        case Light:
            font.setWeight(25);
            break;
        case Medium:
            font.setWeight(57);
            break;
        default:
            break;
    }
    font.setPixelSize(pixelSize);
    font.setUnderline(underline);
    return font;
}

// A null widget is skipped, so callers need not check.
void CustomFont::SetFont(QWidget* widget, int kind, int pixelSize, int ignored,
                         bool underline) const {
    if (widget != nullptr) {
        widget->setFont(GetFont(kind, pixelSize, ignored, underline));
    }
}
