#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Registry.h"
#include "testing/TempFolder.h"

using namespace jov::platform;
namespace fs = std::filesystem;

namespace {

class RegistryStoreTest : public ::testing::Test {
  protected:
    std::string ReadFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    jov::testing::TempFolder folder_{"jovreg"};
    const fs::path dir_{folder_.Path()};
};

TEST_F(RegistryStoreTest, StoresStringsAcrossInstances) {
    {
        RegistryStore store(dir_);
        ASSERT_EQ(store.SetString(Hive::CurrentUser, u"SOFTWARE\\Pelvane_Zerin", u"Units", u"1"),
                  RegStatus::Ok);
        ASSERT_EQ(store.SetString(Hive::CurrentUser, u"SOFTWARE\\Pelvane_Zerin", u"Odd",
                                  u"tab\there\nnew%line \u00e4\u4e2d"),
                  RegStatus::Ok);
    }
    RegistryStore again(dir_);
    std::u16string v;
    ASSERT_EQ(again.GetString(Hive::CurrentUser, u"SOFTWARE\\Pelvane_Zerin", u"Units", &v),
              RegStatus::Ok);
    EXPECT_EQ(v, u"1");
    ASSERT_EQ(again.GetString(Hive::CurrentUser, u"SOFTWARE\\Pelvane_Zerin", u"Odd", &v),
              RegStatus::Ok);
    EXPECT_EQ(v, u"tab\there\nnew%line \u00e4\u4e2d");
}

TEST_F(RegistryStoreTest, NamesCompareWithoutCaseAndKeepTheirCase) {
    RegistryStore store(dir_);
    ASSERT_EQ(store.SetString(Hive::CurrentUser, u"Software\\Folder", u"Name", u"a"),
              RegStatus::Ok);
    ASSERT_EQ(store.SetString(Hive::CurrentUser, u"SOFTWARE\\FOLDER", u"NAME", u"b"),
              RegStatus::Ok);
    std::u16string v;
    ASSERT_EQ(store.GetString(Hive::CurrentUser, u"software\\folder", u"name", &v), RegStatus::Ok);
    EXPECT_EQ(v, u"b");
    std::vector<std::u16string> keys;
    ASSERT_EQ(store.EnumSubKeys(Hive::CurrentUser, u"SOFTWARE", &keys), RegStatus::Ok);
    EXPECT_EQ(keys, std::vector<std::u16string>{u"Folder"});
    std::vector<RegValue> values;
    ASSERT_EQ(store.EnumValues(Hive::CurrentUser, u"software\\folder", &values), RegStatus::Ok);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].name, u"Name");
}

TEST_F(RegistryStoreTest, ReportsMissingWrongTypeAndReadOnly) {
    RegistryStore store(dir_);
    std::u16string v = u"untouched";
    EXPECT_EQ(store.GetString(Hive::CurrentUser, u"A", u"x", &v), RegStatus::NotFound);
    EXPECT_EQ(store.OpenKey(Hive::CurrentUser, u"A"), RegStatus::NotFound);
    ASSERT_EQ(store.CreateKey(Hive::CurrentUser, u"A\\B\\C"), RegStatus::Ok);
    EXPECT_EQ(store.OpenKey(Hive::CurrentUser, u"A\\B"), RegStatus::Ok);
    EXPECT_EQ(store.GetString(Hive::CurrentUser, u"A\\B\\C", u"x", &v), RegStatus::NotFound);
    ASSERT_EQ(store.SetDword(Hive::CurrentUser, u"A", u"n", 7), RegStatus::Ok);
    EXPECT_EQ(store.GetString(Hive::CurrentUser, u"A", u"n", &v), RegStatus::WrongType);
    EXPECT_EQ(v, u"untouched");
    EXPECT_EQ(store.SetString(Hive::LocalMachine, u"SOFTWARE", u"x", u"y"), RegStatus::ReadOnly);
    EXPECT_EQ(store.CreateKey(Hive::LocalMachine, u"SOFTWARE\\K"), RegStatus::ReadOnly);
    ASSERT_EQ(store.SeedReadOnly(Hive::LocalMachine, u"SOFTWARE\\K", u"x", u"y"), RegStatus::Ok);
    EXPECT_EQ(store.GetString(Hive::LocalMachine, u"SOFTWARE\\K", u"x", &v), RegStatus::Ok);
    EXPECT_EQ(v, u"y");
}

TEST_F(RegistryStoreTest, DeletesKeysAndValues) {
    RegistryStore store(dir_);
    store.SetString(Hive::CurrentUser, u"A\\B", u"x", u"1");
    store.SetString(Hive::CurrentUser, u"A", u"y", u"2");
    EXPECT_EQ(store.DeleteValue(Hive::CurrentUser, u"A", u"Y"), RegStatus::Ok);
    EXPECT_EQ(store.GetString(Hive::CurrentUser, u"A", u"y", nullptr), RegStatus::NotFound);
    EXPECT_EQ(store.DeleteKey(Hive::CurrentUser, u"a\\b"), RegStatus::Ok);
    EXPECT_EQ(store.OpenKey(Hive::CurrentUser, u"A\\B"), RegStatus::NotFound);
    EXPECT_EQ(store.DeleteKey(Hive::CurrentUser, u"A\\B"), RegStatus::NotFound);
}

TEST_F(RegistryStoreTest, NeverOverwritesADamagedFile) {
    RegistryStore store(dir_);
    ASSERT_EQ(store.SetString(Hive::CurrentUser, u"A", u"x", u"1"), RegStatus::Ok);
    const fs::path file = store.HiveFile(Hive::CurrentUser);
    const char* damaged[] = {"garbage\n",
                             "JOVREG 1\nK A\n",
                             "JOVREG 1\nV A\t9\tx\t1\nEND\n",
                             "JOVREG 1\nK A%2\nEND\n",
                             "JOVREG 1\nEND\nK A\n",
                             ""};
    for (const char* content : damaged) {
        SCOPED_TRACE(content);
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << content;
        }
        std::u16string v;
        EXPECT_EQ(store.GetString(Hive::CurrentUser, u"A", u"x", &v), RegStatus::Damaged);
        EXPECT_EQ(store.SetString(Hive::CurrentUser, u"A", u"x", u"2"), RegStatus::Damaged);
        EXPECT_EQ(ReadFile(file), content);
    }
}

// Two processes writing at once lose nothing: each child writes its own
// values through its own store object.
TEST_F(RegistryStoreTest, ConcurrentWritersLoseNothing) {
    constexpr int kChildren = 2;
    constexpr int kValues = 60;
    pid_t pids[kChildren];
    for (int c = 0; c < kChildren; ++c) {
        pids[c] = fork();
        ASSERT_GE(pids[c], 0);
        if (pids[c] == 0) {
            RegistryStore store(dir_);
            for (int i = 0; i < kValues; ++i) {
                std::string name = "c" + std::to_string(c) + "v" + std::to_string(i);
                std::u16string wname(name.begin(), name.end());
                if (store.SetString(Hive::CurrentUser, u"SOFTWARE\\Test", wname, u"x") !=
                    RegStatus::Ok) {
                    _exit(1);
                }
            }
            _exit(0);
        }
    }
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RegistryStore store(dir_);
    std::vector<RegValue> values;
    ASSERT_EQ(store.EnumValues(Hive::CurrentUser, u"SOFTWARE\\Test", &values), RegStatus::Ok);
    EXPECT_EQ(values.size(), static_cast<std::size_t>(kChildren * kValues));
}

// A writer killed at any moment leaves a complete file: either the old one or
// the new one, never a torn one.
TEST_F(RegistryStoreTest, KilledWriterLeavesACompleteFile) {
    RegistryStore store(dir_);
    ASSERT_EQ(store.SetString(Hive::CurrentUser, u"K", u"seed", u"1"), RegStatus::Ok);
    for (int round = 0; round < 5; ++round) {
        int pipefd[2];
        ASSERT_EQ(pipe(pipefd), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipefd[0]);
            RegistryStore child(dir_);
            std::u16string big(4000, u'x');
            for (int i = 0;; ++i) {
                child.SetString(Hive::CurrentUser, u"K", u"v" + std::u16string(1, u'a' + i % 26),
                                big);
                if (i == 3) (void)!write(pipefd[1], "r", 1);
            }
        }
        close(pipefd[1]);
        char c;
        ASSERT_EQ(read(pipefd[0], &c, 1), 1);
        close(pipefd[0]);
        usleep(1000 * (round + 1));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::u16string v;
        ASSERT_EQ(store.GetString(Hive::CurrentUser, u"K", u"seed", &v), RegStatus::Ok);
        EXPECT_EQ(v, u"1");
        EXPECT_EQ(store.SetString(Hive::CurrentUser, u"K", u"after", u"ok"), RegStatus::Ok);
    }
}

}  // namespace
