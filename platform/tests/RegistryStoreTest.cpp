/*
 * Exercises the file-backed registry store through real files in temporary folders. A usual test
 * writes through one store object and reads through a second one, so that the values must have
 * passed through the file. Damage tests place bad content where the store expects its hive, then
 * check the status, the recovery note, the file set aside and that a new write works. The last
 * tests fork writers to show that simultaneous writes add up and that a killed writer leaves a
 * readable file. The file text starts with a header line, lists keys and values in K and V lines
 * and closes with END.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/Registry.h"
#include "testing/BoundedWait.h"
#include "testing/TempFolder.h"

using namespace jov::platform;
namespace fs = std::filesystem;

namespace {

class RegistryStoreTest : public ::testing::Test {
  protected:
    // Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
    // empty text.
    std::string ReadFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Must stay above dir_: members are initialised in order of declaration, and dir_ takes its
    // path from this one.
    jov::testing::TempFolder folder_{"jovreg"};
    const fs::path dir_{folder_.Path()};
};

TEST_F(RegistryStoreTest, StoresStringsAcrossInstances) {
    {
        RegistryStore store(dir_);
        ASSERT_EQ(store.SetString(Hive::CurrentUser, u"SOFTWARE\\Pelvane_Zerin", u"Units", u"1"),
                  RegStatus::Ok);
        // The text format uses tabs and line ends as separators and % for escapes, so this value
        // survives only if all three are escaped on writing and restored on reading.
        ASSERT_EQ(store.SetString(Hive::CurrentUser, u"SOFTWARE\\Pelvane_Zerin", u"Odd",
                                  u"tab\there\nnew%line \u00e4\u4e2d"),
                  RegStatus::Ok);
    }
    // The first store is gone by now, so what this one returns can only come from the file.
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
    // The same key and value in another case: this replaces "a" and must not add a second entry.
    // The spelling of the first call is the one the lists below return.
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
    // Failed reads must leave the output alone; the text is compared again after three of them.
    std::u16string v = u"untouched";
    EXPECT_EQ(store.GetString(Hive::CurrentUser, u"A", u"x", &v), RegStatus::NotFound);
    EXPECT_EQ(store.OpenKey(Hive::CurrentUser, u"A"), RegStatus::NotFound);
    ASSERT_EQ(store.CreateKey(Hive::CurrentUser, u"A\\B\\C"), RegStatus::Ok);
    // Only A\B\C was created by name, so its parents must have come into being with it.
    EXPECT_EQ(store.OpenKey(Hive::CurrentUser, u"A\\B"), RegStatus::Ok);
    EXPECT_EQ(store.GetString(Hive::CurrentUser, u"A\\B\\C", u"x", &v), RegStatus::NotFound);
    ASSERT_EQ(store.SetDword(Hive::CurrentUser, u"A", u"n", 7), RegStatus::Ok);
    EXPECT_EQ(store.GetString(Hive::CurrentUser, u"A", u"n", &v), RegStatus::WrongType);
    EXPECT_EQ(v, u"untouched");
    EXPECT_EQ(store.SetString(Hive::LocalMachine, u"SOFTWARE", u"x", u"y"), RegStatus::ReadOnly);
    EXPECT_EQ(store.CreateKey(Hive::LocalMachine, u"SOFTWARE\\K"), RegStatus::ReadOnly);
    // Seeding is the way past the read-only status that the two calls above run into.
    ASSERT_EQ(store.SeedReadOnly(Hive::LocalMachine, u"SOFTWARE\\K", u"x", u"y"), RegStatus::Ok);
    EXPECT_EQ(store.GetString(Hive::LocalMachine, u"SOFTWARE\\K", u"x", &v), RegStatus::Ok);
    EXPECT_EQ(v, u"y");
}

TEST_F(RegistryStoreTest, DeletesKeysAndValues) {
    RegistryStore store(dir_);
    store.SetString(Hive::CurrentUser, u"A\\B", u"x", u"1");
    store.SetString(Hive::CurrentUser, u"A", u"y", u"2");
    EXPECT_EQ(store.DeleteValue(Hive::CurrentUser, u"A", u"Y"), RegStatus::Ok);
    // A null output is allowed and asks for the status alone.
    EXPECT_EQ(store.GetString(Hive::CurrentUser, u"A", u"y", nullptr), RegStatus::NotFound);
    EXPECT_EQ(store.DeleteKey(Hive::CurrentUser, u"a\\b"), RegStatus::Ok);
    EXPECT_EQ(store.OpenKey(Hive::CurrentUser, u"A\\B"), RegStatus::NotFound);
    EXPECT_EQ(store.DeleteKey(Hive::CurrentUser, u"A\\B"), RegStatus::NotFound);
}

// Any file the store cannot read is kept aside byte for byte, the store
// starts from an empty hive and later writes make a new file.
TEST_F(RegistryStoreTest, SetsAnUnreadableFileAsideAndStartsAfresh) {
    const std::string deepKey = [] {
        std::string k;
        for (int i = 0; i < 400000; ++i) k += "k\\";
        return "JOVREG 1\nK " + k + "\nEND\n";
    }();
    // The loop includes its upper bound and so makes kMaxKeyDepth + 1 parts, one more than a read
    // accepts. This row reaches the limit through a V line, the one above through a K line.
    const std::string deepValue = [] {
        std::string k;
        for (std::size_t i = 0; i <= kMaxKeyDepth; ++i) k += "k\\";
        return "JOVREG 1\nV " + k + "\t1\tx\t1\nEND\n";
    }();
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"garbage", "garbage\n"},
        {"empty", ""},
        {"truncated", "JOVREG 1\nK A\n"},
        {"last line cut", "JOVREG 1\nV A\t1\tx\t1\nEND"},
        {"crlf", "JOVREG 1\r\nV A\t1\tx\t1\r\nEND\r\n"},
        {"bad escape", "JOVREG 1\nK A%2\nEND\n"},
        {"bad escape digits", "JOVREG 1\nV A\t1\tx\t%zz\nEND\n"},
        {"unknown type", "JOVREG 1\nV A\t9\tx\t1\nEND\n"},
        {"after end", "JOVREG 1\nEND\nK A\n"},
        {"key 400000 deep", deepKey},
        {"value key too deep", deepValue},
    };
    // Some rows differ from a good file by very little. "last line cut" has its END but no line
    // end behind it, which counts as truncated; "after end" has a line too many; "bad escape" has
    // one hexadecimal digit after the % where two are needed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder per row, so that the count of files set aside below belongs to this row alone.
        jov::testing::TempFolder folder("jovreg");
        RegistryStore store(folder.Path());
        const fs::path file = store.HiveFile(Hive::CurrentUser);
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << c.content;
        }
        std::u16string v = u"default";
        // The first access reads the file. After the damage the hive is empty, so the answer is
        // NotFound, as for a value that was not stored.
        EXPECT_EQ(store.GetString(Hive::CurrentUser, u"A", u"x", &v), RegStatus::NotFound);
        EXPECT_EQ(v, u"default");
        std::vector<std::string> notes = store.TakeRecoveryNotes();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].find("cannot be read"), std::string::npos) << notes[0];
        std::vector<fs::path> aside;
        for (const auto& e : fs::directory_iterator(folder.Path())) {
            // The file set aside keeps the hive's name and gains ".damaged-" and a suffix; the
            // note has to contain that full name.
            if (e.path().filename().string().rfind("HKEY_CURRENT_USER.reg.damaged-", 0) == 0) {
                aside.push_back(e.path());
            }
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), c.content);
        EXPECT_NE(notes[0].find(aside[0].filename().string()), std::string::npos) << notes[0];

        ASSERT_EQ(store.SetString(Hive::CurrentUser, u"A", u"x", u"2"), RegStatus::Ok);
        // A second store must find a proper file with nothing to recover.
        RegistryStore again(folder.Path());
        ASSERT_EQ(again.GetString(Hive::CurrentUser, u"A", u"x", &v), RegStatus::Ok);
        EXPECT_EQ(v, u"2");
        EXPECT_TRUE(again.TakeRecoveryNotes().empty());
    }
}

// What is no regular file in the hive's place (a pipe, a link to a device)
// is damaged: the read neither waits for a writer nor reads without end; it
// is set aside and the store starts afresh.
TEST_F(RegistryStoreTest, SetsAsideWhatIsNoRegularFile) {
    const struct {
        const char* name;
        std::function<bool(const fs::path&)> make;
    } cases[] = {
        {"named pipe", [](const fs::path& file) { return ::mkfifo(file.c_str(), 0600) == 0; }},
        {"link to /dev/zero",
         [](const fs::path& file) { return ::symlink("/dev/zero", file.c_str()) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        jov::testing::TempFolder folder("jovreg");
        RegistryStore store(folder.Path());
        const fs::path file = store.HiveFile(Hive::CurrentUser);
        ASSERT_TRUE(c.make(file));
        // Should the read wait on the pipe, a writer that gives up after a
        // while lets it go on, so that the test fails rather than hangs.
        std::atomic<bool> done{false};
        // After 100 rounds of 50 ms, about five seconds, the thread starts opening the pipe for
        // writing. O_NONBLOCK makes that fail at once while nobody reads; with a waiting reader it
        // succeeds, and closing gives the reader its end of file.
        std::thread release([&] {
            for (int i = 0; !done; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (i < 100) continue;
                const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
            }
        });
        std::u16string v = u"default";
        // EXPECT and not ASSERT: a return from here would destroy a thread that has not been
        // joined, and that ends the whole program.
        EXPECT_EQ(store.GetString(Hive::CurrentUser, u"A", u"x", &v), RegStatus::NotFound);
        // Has to come before the join, since the thread's loop ends only on this flag.
        done = true;
        jov::testing::JoinWithin(release, std::chrono::seconds(60), "the thread release");
        const std::vector<std::string> notes = store.TakeRecoveryNotes();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].find("(not a regular file)"), std::string::npos) << notes[0];
        ASSERT_EQ(store.SetString(Hive::CurrentUser, u"A", u"x", u"2"), RegStatus::Ok);
        // symlink_status does not follow links, so a link left in place would fail here.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        RegistryStore again(folder.Path());
        ASSERT_EQ(again.GetString(Hive::CurrentUser, u"A", u"x", &v), RegStatus::Ok);
        EXPECT_EQ(v, u"2");
    }
}

// A hive file that is a symbolic link is written through, as the program's
// other saves write through links: the link stays and names the new text.
TEST_F(RegistryStoreTest, WritesThroughALinkedHiveFile) {
    const struct {
        const char* name;
        bool targetExists;
        bool relative;
    } cases[] = {
        {"link to a file in another folder", true, false},
        {"relative link in the same folder", true, true},
        {"link to a file not there yet", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        jov::testing::TempFolder store_folder("jovreg");
        jov::testing::TempFolder elsewhere("jovreg-kept");
        RegistryStore store(store_folder.Path());
        const fs::path file = store.HiveFile(Hive::CurrentUser);
        const fs::path kept = c.relative ? fs::path(store_folder.Path()) / "settings-kept.reg"
                                         : fs::path(elsewhere.Path()) / "settings-kept.reg";
        if (c.targetExists) {
            // A store in a folder of its own makes a well-formed hive, which is then moved to
            // where the link will point.
            RegistryStore seed(kept.parent_path() / "seed");
            ASSERT_EQ(seed.SetString(Hive::CurrentUser, u"A", u"old", u"1"), RegStatus::Ok);
            fs::rename(seed.HiveFile(Hive::CurrentUser), kept);
        }
        // A relative target is resolved from the folder of the link, not from the working
        // directory. In the third case the link is made while its target does not exist.
        fs::create_symlink(c.relative ? fs::path("settings-kept.reg") : kept, file);

        ASSERT_EQ(store.SetString(Hive::CurrentUser, u"A", u"x", u"2"), RegStatus::Ok);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
        // For the link without a target this shows that the write created the file at the far end.
        ASSERT_TRUE(fs::is_regular_file(kept));
        RegistryStore again(store_folder.Path());
        std::u16string v;
        ASSERT_EQ(again.GetString(Hive::CurrentUser, u"A", u"x", &v), RegStatus::Ok);
        EXPECT_EQ(v, u"2");
        // The earlier value must still be there: the write has to read through the link before it
        // replaces the text.
        if (c.targetExists) {
            ASSERT_EQ(again.GetString(Hive::CurrentUser, u"A", u"old", &v), RegStatus::Ok);
            EXPECT_EQ(v, u"1");
        }
        std::string why;
        EXPECT_TRUE(ParseHiveText(ReadFile(kept), &why)) << why;
        // No temporary is left beside either.
        for (const fs::path& folder : {fs::path(store_folder.Path()), kept.parent_path()}) {
            for (const auto& e : fs::directory_iterator(folder)) {
                // Both hive names end in ".reg", so ".reg." matches only names with something
                // added behind, such as a temporary or a file set aside.
                EXPECT_EQ(e.path().filename().string().find(".reg."), std::string::npos)
                    << e.path();
            }
        }
    }
}

// A damaged file met first by a write is kept aside as well; the write lands.
TEST_F(RegistryStoreTest, AWriteOverAnUnreadableFileLands) {
    RegistryStore store(dir_);
    const fs::path file = store.HiveFile(Hive::CurrentUser);
    {
        std::ofstream out(file, std::ios::binary);
        // There is no END line, so the file counts as truncated.
        out << "JOVREG 1\nK A\n";
    }
    ASSERT_EQ(store.SetString(Hive::CurrentUser, u"A", u"x", u"1"), RegStatus::Ok);
    EXPECT_EQ(store.TakeRecoveryNotes().size(), 1u);
    std::string why;
    EXPECT_TRUE(ParseHiveText(ReadFile(file), &why)) << why;
}

// A file larger than a read accepts is refused before it is read.
TEST_F(RegistryStoreTest, SetsAsideAFileLargerThanTheLimit) {
    RegistryStore store(dir_);
    const fs::path file = store.HiveFile(Hive::CurrentUser);
    {
        std::ofstream out(file, std::ios::binary);
        out << "JOVREG 1\n";
    }
    fs::resize_file(file, kMaxHiveBytes + 1);  // sparse
    EXPECT_EQ(store.OpenKey(Hive::CurrentUser, u"A"), RegStatus::NotFound);
    std::vector<std::string> notes = store.TakeRecoveryNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("larger than"), std::string::npos) << notes[0];
    // Refused files are moved away, so the hive's own name is free again.
    EXPECT_FALSE(fs::exists(file));
}

// What a read would refuse is never written.
TEST_F(RegistryStoreTest, RefusesToWriteAKeyDeeperThanTheLimit) {
    RegistryStore store(dir_);
    std::u16string deep;
    // Makes kMaxKeyDepth + 1 parts of two units each, "k" and a backslash.
    for (std::size_t i = 0; i <= kMaxKeyDepth; ++i) deep += u"k\\";
    EXPECT_EQ(store.CreateKey(Hive::CurrentUser, deep), RegStatus::TooLarge);
    EXPECT_EQ(store.SetString(Hive::CurrentUser, deep, u"x", u"1"), RegStatus::TooLarge);
    // Taking two units off removes one part, which leaves a key exactly at the limit that must be
    // accepted.
    deep.resize(deep.size() - 2);
    EXPECT_EQ(store.SetString(Hive::CurrentUser, deep, u"x", u"1"), RegStatus::Ok);
    RegistryStore again(dir_);
    std::u16string v;
    EXPECT_EQ(again.GetString(Hive::CurrentUser, deep, u"x", &v), RegStatus::Ok);
    EXPECT_TRUE(again.TakeRecoveryNotes().empty());
}

// The machine hive is read-only: a damaged one stays where it is.
TEST_F(RegistryStoreTest, LeavesADamagedMachineHiveInPlace) {
    RegistryStore store(dir_);
    const fs::path file = store.HiveFile(Hive::LocalMachine);
    fs::create_directories(dir_);
    {
        std::ofstream out(file, std::ios::binary);
        out << "JOVREG 1\nK A%2\nEND\n";
    }
    // The status is Damaged, not NotFound as for the user's hive, because nothing was set aside to
    // start afresh from.
    EXPECT_EQ(store.OpenKey(Hive::LocalMachine, u"A"), RegStatus::Damaged);
    EXPECT_EQ(ReadFile(file), "JOVREG 1\nK A%2\nEND\n");
}

// A store holds what it read and still sees every change of the file: by
// another store, by another process's rename, by a rewrite in place.
TEST_F(RegistryStoreTest, SeesChangesMadeOutsideItself) {
    RegistryStore first(dir_);
    RegistryStore second(dir_);
    std::u16string v;
    ASSERT_EQ(first.SetString(Hive::CurrentUser, u"A", u"x", u"1"), RegStatus::Ok);
    // This read makes the first store hold the content, so the later reads show whether it notices
    // that its copy is out of date.
    ASSERT_EQ(first.GetString(Hive::CurrentUser, u"A", u"x", &v), RegStatus::Ok);
    ASSERT_EQ(second.SetString(Hive::CurrentUser, u"A", u"x", u"2"), RegStatus::Ok);
    ASSERT_EQ(first.GetString(Hive::CurrentUser, u"A", u"x", &v), RegStatus::Ok);
    EXPECT_EQ(v, u"2");
    {
        std::ofstream out(first.HiveFile(Hive::CurrentUser), std::ios::binary | std::ios::trunc);
        out << "JOVREG 1\nV A\t1\tx\t3\nEND\n";
    }
    ASSERT_EQ(first.GetString(Hive::CurrentUser, u"A", u"x", &v), RegStatus::Ok);
    EXPECT_EQ(v, u"3");
    fs::remove(first.HiveFile(Hive::CurrentUser));
    // A removed file means an empty hive; the held copy must not answer in its place.
    EXPECT_EQ(first.GetString(Hive::CurrentUser, u"A", u"x", &v), RegStatus::NotFound);
}

// The text reader on its own: it keeps creation order and case, and a parsed
// file written back reads the same.
TEST_F(RegistryStoreTest, ParsesTextAndWritesItBackUnchanged) {
    // The V line with an empty key puts a value at the root of the hive, and %09 is an escaped
    // tab. B stands before A, so a writer that sorted its keys would fail the comparison.
    const std::string text =
        "JOVREG 1\nV \t1\troot\tr\nK B\nV B\t1\tName\tv%09w\nK B\\C\nK A\nV A\t4\tn\t7\nEND\n";
    std::string canonical, why;
    ASSERT_TRUE(ParseHiveText(text, &why, &canonical)) << why;
    EXPECT_EQ(canonical, text);
    EXPECT_FALSE(ParseHiveText("JOVREG 1\nK A%2\nEND\n", &why));
    EXPECT_EQ(why, "line 2: bad %-escape");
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
            // Made after the fork, so the two processes share nothing but the files.
            RegistryStore store(dir_);
            for (int i = 0; i < kValues; ++i) {
                std::string name = "c" + std::to_string(c) + "v" + std::to_string(i);
                std::u16string wname(name.begin(), name.end());
                if (store.SetString(Hive::CurrentUser, u"SOFTWARE\\Test", wname, u"x") !=
                    RegStatus::Ok) {
                    // _exit leaves without running exit handlers or flushing output buffers, both
                    // of which the child has copied from the test program.
                    _exit(1);
                }
            }
            // Without this the child would go on with the loop, fork children of its own and then
            // run the rest of the test.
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
    // Two children with 60 names each make 120 values. If one wrote back a state read before the
    // other's last write, values would be missing and the count lower.
    EXPECT_EQ(values.size(), static_cast<std::size_t>(kChildren * kValues));
}

// A writer killed at any moment leaves a complete file: either the old one or
// the new one, never a torn one.
TEST_F(RegistryStoreTest, KilledWriterLeavesACompleteFile) {
    RegistryStore store(dir_);
    ASSERT_EQ(store.SetString(Hive::CurrentUser, u"K", u"seed", u"1"), RegStatus::Ok);
    for (int round = 0; round < 5; ++round) {
        // The pipe tells the parent when the child is in the midst of writing, which a fixed wait
        // could not do.
        int pipefd[2];
        ASSERT_EQ(pipe(pipefd), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipefd[0]);
            RegistryStore child(dir_);
            std::u16string big(4000, u'x');
            for (int i = 0;; ++i) {
                // The names run through 26 letters, so the hive stops growing after 26 values
                // while the child goes on rewriting it until it is killed.
                child.SetString(Hive::CurrentUser, u"K", u"v" + std::u16string(1, u'a' + i % 26),
                                big);
                // Sent once, after the fourth write; the value count is discarded because the
                // parent notices a failure by itself.
                if (i == 3) (void)!write(pipefd[1], "r", 1);
            }
        }
        // With its own copy of the write end open, the parent would wait for ever if the child
        // died early; closed, the read returns 0 and the assertion fails.
        close(pipefd[1]);
        char c;
        ASSERT_EQ(read(pipefd[0], &c, 1), 1);
        close(pipefd[0]);
        // Waits 1 to 5 ms, so that the rounds hit the writer at different moments.
        usleep(1000 * (round + 1));
        kill(pid, SIGKILL);
        // Waits until the writer is really gone, so that the checks below look at a file that
        // nobody is changing.
        waitpid(pid, nullptr, 0);
        std::u16string v;
        ASSERT_EQ(store.GetString(Hive::CurrentUser, u"K", u"seed", &v), RegStatus::Ok);
        EXPECT_EQ(v, u"1");
        // Whatever the killed writer held or left half done must not stop the next write.
        EXPECT_EQ(store.SetString(Hive::CurrentUser, u"K", u"after", u"ok"), RegStatus::Ok);
    }
}

}  // namespace
