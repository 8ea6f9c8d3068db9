/*
 * Checks how the Translation singleton reads language files, which file name belongs to which
 * index, and that a named pipe in place of a file is refused without waiting. The fixture writes
 * small XML files to a temporary folder and points the singleton at it; a test then picks a file
 * with SetLanguage and looks texts up with GetText. The singleton keeps its folder, language and
 * texts between tests, so the fixture puts them back at the end.
 */
#include "Common/Translation.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "Common/Languages.h"
#include "Common/PathHelper.h"
#include "Setting/RecentFiles.h"
#include "testing/BoundedWait.h"
#include "testing/TempFolder.h"
#include "testing/TimeScale.h"

namespace {

class TranslationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Holds the entries that are easy to get wrong: one nested in a group, an id used twice,
        // an empty text and an entry with no id.
        folder_.Write("es.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<texts><group><t id=\"L_IDLE\">Inactivo</t></group>"
                      "<t id=\"B_OK\">Aceptar</t><t id=\"B_OK\">Vale</t>"
                      "<t id=\"L_EMPTY\"></t><t>sin clave</t></texts>");
        folder_.Write("en.xml", "<texts><t id=\"L_IDLE\">Idle <b>now</b></t></texts>");
        // Without the closing texts tag this is not well-formed XML, and even the complete entry
        // before the break must not be kept.
        folder_.Write("de.xml", "<texts><t id=\"L_IDLE\">Leerlauf</t>");
        Translation::Instance()->SetLanguageFolder(QString::fromStdString(folder_.Path()));
    }
    // The program's own files again, in English without texts, as the other
    // tests expect.
    void TearDown() override {
        Translation* translation = Translation::Instance();
        translation->SetLanguageFolder(GetApplicationDirPath());
        // SetLanguage reads a file itself, so the load that empties the map has to come after it.
        translation->SetLanguage(0);
        translation->LoadLanguageFile(QString());
    }

    jov::testing::TempFolder folder_{"pelvane-translation"};
};

}  // namespace

TEST_F(TranslationTest, MissingKeysShowAsTheKeyAndTheLaterEntryWins) {
    Translation* translation = Translation::Instance();
    translation->SetLanguage(2);
    EXPECT_EQ(translation->GetText(QStringLiteral("L_IDLE")), QStringLiteral("Inactivo"));
    EXPECT_EQ(translation->GetText(QStringLiteral("B_OK")), QStringLiteral("Vale"));
    // An entry with an empty text counts as found and gives the empty string, unlike a missing
    // key, which comes back as itself.
    EXPECT_EQ(translation->GetText(QStringLiteral("L_EMPTY")), QString());
    EXPECT_EQ(translation->GetText(QString()), QStringLiteral("sin clave"));
    EXPECT_EQ(translation->GetText(QStringLiteral("M_NOT_THERE")), QStringLiteral("M_NOT_THERE"));
    EXPECT_EQ(translation->GetLanguageCode(), QStringLiteral("es"));
    EXPECT_EQ(Translation::ReadStoredLanguage(), QStringLiteral("es.xml"));
}

TEST_F(TranslationTest, BrokenOrMissingFilesLeaveAnEmptyMap) {
    Translation* translation = Translation::Instance();
    translation->SetLanguage(1);  // not well-formed
    EXPECT_EQ(translation->GetText(QStringLiteral("L_IDLE")), QStringLiteral("L_IDLE"));
    // The index is stored and sets the font size even though its file cannot be read.
    translation->SetLanguage(7);  // no file
    EXPECT_EQ(translation->GetText(QStringLiteral("L_IDLE")), QStringLiteral("L_IDLE"));
    EXPECT_EQ(translation->GetUiFontPixelSize(), 22);
    EXPECT_EQ(Translation::ReadStoredLanguage(), QStringLiteral("ko.xml"));
}

TEST_F(TranslationTest, AnIndexOutsideTheTableLoadsEnglishButIsKept) {
    Translation* translation = Translation::Instance();
    // Count() is one past the last index. The getter returns it unchanged, while the texts, code,
    // font size and stored name are those of English, so it reads back from the store as 0.
    translation->SetLanguage(LanguageInfo::Count());
    EXPECT_EQ(translation->GetLanguageIndex(), LanguageInfo::Count());
    EXPECT_EQ(translation->GetText(QStringLiteral("L_IDLE")), QStringLiteral("Idle now"));
    EXPECT_EQ(translation->GetLanguageCode(), QStringLiteral("en"));
    EXPECT_EQ(translation->GetUiFontPixelSize(), 18);
    EXPECT_EQ(Translation::ReadStoredLanguage(), QStringLiteral("en.xml"));
    EXPECT_EQ(Translation::LanguageIndexOf(Translation::ReadStoredLanguage()), 0);
}

TEST_F(TranslationTest, EverySetLanguageRereadsAndSignals) {
    Translation* translation = Translation::Instance();
    QSignalSpy spy(translation, &Translation::signalLanguageChanged);
    translation->SetLanguage(2);
    // The file changes while the index stays 2, so the new text shows up only if the second call
    // reads the file again.
    folder_.Write("es.xml", "<texts><t id=\"L_IDLE\">Otra</t></texts>");
    translation->SetLanguage(2);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(translation->GetText(QStringLiteral("L_IDLE")), QStringLiteral("Otra"));
}

TEST(TranslationTables, MapFileNamesToIndices) {
    const char* files[] = {"en.xml", "de.xml", "es.xml", "fr.xml", "gb.xml",
                           "it.xml", "ja.xml", "ko.xml", "zh.xml"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(Translation::LanguageIndexOf(QString::fromLatin1(files[i])), i);
        EXPECT_EQ(Translation::LanguageFileName(i), QString::fromLatin1(files[i]));
    }
    // The name is matched with its case: "DE.xml" is not "de.xml" and gives 0, the index of
    // English, not 1.
    EXPECT_EQ(Translation::LanguageIndexOf(QStringLiteral("DE.xml")), 0);
    EXPECT_EQ(Translation::LanguageFileName(-1), QStringLiteral("en.xml"));
    Translation::WriteStoredLanguage(QStringLiteral("fr.xml"));
    EXPECT_EQ(Translation::ReadStoredLanguage(), QStringLiteral("fr.xml"));
}

// The files the start reads, a named pipe in their place: each is refused
// as a file that cannot be read, at once (an open would wait for a writer
// for good; should it wait here, a writer that comes after five seconds
// lets it go on and the test fails rather than hangs).
TEST(StartFiles, APipeInPlaceOfAFileIsRefusedAtOnce) {
    jov::testing::TempFolder folder("pelvane-pipes");
    const struct {
        const char* name;
        const char* file;
        std::function<bool(const QString&)> readNothing;
    } cases[] = {
        {"recent-files list", "recent-files",
         [](const QString& path) {
             RecentFiles recent;
             recent.Load(path);
             return recent.Files().isEmpty();
         }},
        {"language file", "de.xml",
         [](const QString& path) {
             Translation::Instance()->LoadLanguageFile(path);
             return Translation::Instance()->GetText(QStringLiteral("L_IDLE")) ==
                    QStringLiteral("L_IDLE");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File(c.file);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        std::atomic<bool> done{false};
        // Sleeps 50 ms a round and skips the open for the first 100 rounds, which makes the five
        // seconds. O_NONBLOCK makes the open fail when nobody reads the pipe, so this thread
        // cannot get stuck in it.
        std::thread release([&] {
            for (int i = 0; !done; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (i < 100) continue;
                const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
            }
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(c.readNothing(QString::fromStdString(path)));
        EXPECT_LT(std::chrono::steady_clock::now() - start,
                  jov::testing::Scaled(std::chrono::seconds(2)));
        // Set before the join, as the thread's loop ends on this flag alone.
        done = true;
        jov::testing::JoinWithin(release, std::chrono::seconds(60), "the thread release");
    }
}
