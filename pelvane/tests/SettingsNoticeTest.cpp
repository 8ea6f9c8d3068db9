// Settings the store cannot keep: on a full or read-only settings folder a
// changed setting is logged each time and said to the user once a run, with
// the folder; the start says once that an unreadable settings file was set
// aside.
#include "Common/SettingsNotice.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <functional>

#include "AnsweringAsker.h"
#include "Common/JovConfigWrapper.h"
#include "Common/Translation.h"
#include "LogRecorder.h"
#include "Setting/EditorSetting.h"
#include "Setting/PrinterSetting.h"
#include "Setting/SettingKeys.h"
#include "platform/Registry.h"
#include "testing/SmallMount.h"

namespace {

// The settings folder for the test's life, then the one before.
class RegistryFolder {
  public:
    explicit RegistryFolder(const QString& path) : before_(qgetenv("JOV_REGISTRY_DIR")) {
        qputenv("JOV_REGISTRY_DIR", QFile::encodeName(path));
    }
    ~RegistryFolder() { qputenv("JOV_REGISTRY_DIR", before_); }

  private:
    QByteArray before_;
};

void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace

TEST(SettingsNotice, ASettingThatCannotBeStoredIsLoggedAndSaidOnceWithTheFolder) {
    std::string why;
    auto mount = jov::testing::SmallMount::Make(1 << 20, &why);
    if (!mount) GTEST_SKIP() << why;
    const QString folder = QString::fromStdString(mount->File("registry"));
    const RegistryFolder registry(folder);
    JovConfigWrapper& config = JovConfigWrapper::Instance();
    ASSERT_TRUE(config.setSettingsRegistry(UnitsKey(), QStringLiteral("0")));
    const int unitsBefore = EditorSetting::Instance()->GetUnits();

    // The settings the user changes, through the code that stores them.
    const struct Change {
        const char* setting;
        std::function<void()> make;
    } changes[] = {
        {"Units",
         [] { EditorSetting::Instance()->SetUnits(1 - EditorSetting::Instance()->GetUnits()); }},
        {"lastLanguage", [] { Translation::WriteStoredLanguage(QStringLiteral("de.xml")); }},
        {"Privacy",
         [&config] { config.setSettingsRegistry(PrivacyKey(), QStringLiteral("True")); }},
        {"printerScaleX",
         [] {
             PrinterSetting& printer = PrinterSetting::Instance();
             const int type = printer.GetPrinterType();
             const QSizeF scale = printer.GetScale();
             printer.SetPrinterType(1);
             printer.SetScale(1.01, 0.99);
             printer.SaveSetting();
             printer.SetScale(scale.width(), scale.height());
             printer.SetPrinterType(type);
         }},
    };
    const struct Case {
        const char* name;
        bool readOnly;
    } cases[] = {{"full", false}, {"read-only", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.readOnly)
            ASSERT_TRUE(mount->SetReadOnly(true));
        else
            ASSERT_TRUE(mount->Fill());
        SettingsNotice::Reset();
        pelvane_test::AnsweringAsker asker(UserAsker::YES);
        const pelvane_test::InstalledAsker installed(&asker);
        const pelvane_test::LogRecorder log;
        for (const Change& change : changes) change.make();
        Settle();

        ASSERT_EQ(asker.questions.size(), 1u) << "said once for all the settings";
        EXPECT_TRUE(asker.messages.first().contains(QDir::toNativeSeparators(folder)))
            << asker.messages.first().toStdString();
        for (const Change& change : changes) {
            const QString setting = QString::fromLatin1(change.setting);
            EXPECT_TRUE(
                log.List().filter(QStringLiteral("could not be stored")).filter(setting).size() >=
                1)
                << change.setting << "\n"
                << log.List().join('\n').toStdString();
        }
        // Later failures of the run are logged, not said again.
        EditorSetting::Instance()->SetUnits(unitsBefore);
        Settle();
        EXPECT_EQ(asker.questions.size(), 1u);

        ASSERT_TRUE(mount->SetReadOnly(false));
        mount->Unfill();
    }
    // What was stored before stays as it was.
    EXPECT_EQ(config.getSettingsRegistry(UnitsKey(), QString()), QStringLiteral("0"));
    EXPECT_EQ(Translation::ReadStoredLanguage(), QStringLiteral("en.xml"));
    EditorSetting::Instance()->SetUnits(0);
    SettingsNotice::Reset();
}
