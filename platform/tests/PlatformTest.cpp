/*
 * Checks the platform helpers against the running process, its environment and temporary folders
 * made for the purpose. Tests that depend on environment variables set them through a scope object
 * that puts the old values back at the end, and tests of debug lines install a capture function
 * that they must clear before the vector it fills goes away. Folder tests plant a state on disk
 * first, then compare the returned path, its mode and the explanatory note. The huge page test
 * asks the kernel, through the process's own memory map, whether the advice arrived.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/DynamicLibrary.h"
#include "platform/HostVersion.h"
#include "platform/HugePages.h"
#include "platform/Paths.h"
#include "platform/Stopwatch.h"
#include "platform/SystemProbe.h"
#include "platform/WideChar.h"
#include "testing/TempFolder.h"

using namespace jov::platform;

namespace {

// Sets environment variables for one scope and restores them afterwards.
class EnvScope {
  public:
    // Records the old value before changing anything, and as a copy, since setenv may invalidate
    // the pointer from getenv. A null value unsets the variable, which differs from setting it to
    // an empty text.
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Undoes the changes last to first, which matters when a name was set twice. For
    // XDG_DATA_HOME, unset and then set to /xdg/data, the records are the original value and "not
    // set"; going backwards the original is put back last, going forwards the variable would end
    // up unset.
    ~EnvScope() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }

  private:
    // Name and earlier value in the order of the calls; nullopt stands for a variable that did not
    // exist.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(WideChar, RoundTripsUtf8AndUtf16) {
    // Two literals: a hex escape would take the "e" in.
    const char* const grosse =
        "Gr\xc3\xb6\xc3\x9f"
        "e";
    // The texts hold UTF-8 sequences of one, two, three and four bytes, and the empty text.
    const char* texts[] = {"", "abc", grosse, "\xe4\xb8\xad\xe6\x96\x87", "\xf0\x9f\x98\x80 emoji"};
    for (const char* t : texts) {
        EXPECT_EQ(jov::Utf16ToUtf8(jov::Utf8ToUtf16(t)), t);
    }
    // U+1F600 lies above U+FFFF and so takes a surrogate pair, two units for one character.
    EXPECT_EQ(jov::Utf8ToUtf16("\xf0\x9f\x98\x80").size(), 2u);
    EXPECT_EQ(jov::Utf8ToUtf16("a\xff"
                               "b"),
              u"a\uFFFDb");
    // A three-byte sequence cut after two bytes gives one replacement character per byte, not one
    // for the whole.
    EXPECT_EQ(jov::Utf8ToUtf16("\xe4\xb8"), u"\uFFFD\uFFFD");
    // A high surrogate without its partner has no UTF-8 form and becomes U+FFFD, which is EF BF
    // BD.
    EXPECT_EQ(jov::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
}

TEST(WideChar, CopiesIntoBuffersCutToCapacity) {
    struct Case {
        int dstLen;
        std::u16string expected;
    } cases[] = {{1, u""}, {3, u"ab"}, {4, u"abc"}, {5, u"abc"}};
    for (const auto& c : cases) {
        // The filler shows that a terminator found right behind the text was written by the call.
        char16_t buf[8] = {u'#', u'#', u'#', u'#', u'#', u'#', u'#', u'#'};
        // The capacity counts the terminator: 3 leaves room for "ab", 4 holds all of "abc", and 1
        // gives an empty text.
        jov::CopyToBuffer(u"abc", buf, c.dstLen);
        EXPECT_EQ(std::u16string(buf), c.expected) << c.dstLen;
    }
    char16_t keep[2] = {u'#', 0};
    // With capacity 0 there is no room even for the terminator, so the buffer must stay as it was.
    jov::CopyToBuffer(u"abc", keep, 0);
    EXPECT_EQ(keep[0], u'#');
    // Nothing is compared here; the call passes by returning without touching the null
    // destination.
    jov::CopyToBuffer(u"abc", static_cast<char16_t*>(nullptr), 4);
    char narrow[3];
    jov::CopyToBuffer("abcdef", narrow, 3);
    EXPECT_STREQ(narrow, "ab");
    EXPECT_EQ(jov::WideLength(nullptr), 0u);
    EXPECT_EQ(jov::WideString(u"xy"), u"xy");
}

TEST(Paths, FollowTheEnvironmentInOrder) {
    EnvScope env;
    env.Set("HOME", "/home/u");
    // The four variables are cleared first, or values from the environment of the test run would
    // decide the result instead of HOME.
    env.Set("JOV_DATA_DIR", nullptr);
    env.Set("XDG_DATA_HOME", nullptr);
    env.Set("JOV_REGISTRY_DIR", nullptr);
    env.Set("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(CommonDataRoot(), "/home/u/.local/share");
    EXPECT_EQ(RegistryFolder(), "/home/u/.config/Quorvix Inc");
    env.Set("XDG_DATA_HOME", "/xdg/data");
    env.Set("XDG_CONFIG_HOME", "/xdg/config");
    EXPECT_EQ(CommonDataRoot(), "/xdg/data");
    EXPECT_EQ(RegistryFolder(), "/xdg/config/Quorvix Inc");
    // The XDG variables are still set at this point, so these results show that the JOV ones win
    // over them.
    env.Set("JOV_DATA_DIR", "/jov/data");
    env.Set("JOV_REGISTRY_DIR", "/jov/reg");
    EXPECT_EQ(CommonDataRoot(), "/jov/data");
    // This variable names the registry folder itself; no subfolder is appended, unlike with the
    // two sources before it.
    EXPECT_EQ(RegistryFolder(), "/jov/reg");
    EXPECT_EQ(DataFolder("Quorvix Inc", "Pelvane Zerin", "12.01.15.1"),
              "/jov/data/Quorvix Inc/Pelvane Zerin/12.01.15.1");
    // Empty parts are left out and add no separators.
    EXPECT_EQ(DataFolder("", "", ""), "/jov/data");
}

TEST(Paths, ApplicationFolderHoldsTheRunningProgram) {
    EXPECT_TRUE(ApplicationFile().is_absolute());
    EXPECT_EQ(ApplicationFile().parent_path(), ApplicationFolder());
    EXPECT_TRUE(std::filesystem::exists(ApplicationFile()));
    auto tmp = UserTempFolder();
    EXPECT_TRUE(std::filesystem::is_directory(tmp));
}

// Mode bits of a path, links not followed.
unsigned ModeOf(const std::filesystem::path& path) {
    // A path that cannot be examined gives 0, which passes neither the mode check nor S_ISDIR in
    // the test below.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0u;
}

TEST(Paths, PrivateFolderIsOursOrANewOne) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder)> plant;
        const char* reason;  // nullptr: the folder itself is used
    };
    // Where a case needs wide permissions, chmod follows mkdir because the umask trims the mode
    // given to mkdir: 0777 under a umask of 022 would become 0755.
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, nullptr},
        {"ours", [](const fs::path& f) { ::mkdir(f.c_str(), 0700); }, nullptr},
        {"open to others",
         [](const fs::path& f) {
             ::mkdir(f.c_str(), 0700);
             ::chmod(f.c_str(), 0777);
         },
         "is open to other users"},
        {"readable by the group",
         [](const fs::path& f) {
             ::mkdir(f.c_str(), 0700);
             ::chmod(f.c_str(), 0750);
         },
         "is open to other users"},
        {"a file",
         [](const fs::path& f) {
             FILE* file = std::fopen(f.c_str(), "w");
             std::fclose(file);
         },
         "is not a folder"},
        {"a link to a private folder",
         [](const fs::path& f) {
             // The target itself would pass as a private folder, so being a link must be the
             // ground for refusal.
             const fs::path target = f.string() + "-target";
             ::mkdir(target.c_str(), 0700);
             fs::create_symlink(target, f);
         },
         "is not a folder"},
        {"another user's",
         [](const fs::path& f) {
             ::mkdir(f.c_str(), 0700);
             // Only root can give a folder away, and the loop below skips this case for other
             // users. The number must match the one in the expected reason.
             if (::getuid() == 0) (void)::chown(f.c_str(), 65534, 65534);
         },
         "belongs to user 65534"},
    };
    for (const Case& c : cases) {
        if (std::string(c.what) == "another user's" && ::getuid() != 0) continue;  // needs chown
        jov::testing::TempFolder base("jov-private");
        const fs::path folder = fs::path(base.Path()) / "pelvane-7";
        c.plant(folder);
        // Starts with text in it to show that a call that accepts the folder empties the note.
        std::string note = "stale";
        const fs::path got = PrivateFolderIn(base.Path(), "pelvane-7", &note);
        ASSERT_FALSE(got.empty()) << c.what;
        // The mask takes in the set-id and sticky bits too, so the mode must be 0700 with none of
        // these added.
        EXPECT_EQ(ModeOf(got) & 07777, 0700u) << c.what;
        EXPECT_TRUE(S_ISDIR(ModeOf(got))) << c.what;
        if (!c.reason) {
            EXPECT_EQ(got, folder) << c.what;
            EXPECT_EQ(note, "") << c.what;
            continue;
        }
        EXPECT_NE(got, folder) << c.what;
        EXPECT_EQ(got.parent_path(), fs::path(base.Path())) << c.what;
        // rfind with position 0 tests for a prefix: the replacement lies in the same base and
        // carries the wanted name, a dash and a suffix.
        EXPECT_EQ(got.filename().string().rfind("pelvane-7-", 0), 0u) << c.what;
        // The note has to name the refused folder with the reason, and on the next line the folder
        // used instead.
        EXPECT_NE(note.find(folder.string() + " " + c.reason), std::string::npos) << note;
        EXPECT_NE(note.find(got.string()), std::string::npos) << note;
    }
}

TEST(Paths, UserTempFolderReplacesAPlantedFolderOncePerBase) {
    namespace fs = std::filesystem;
    jov::testing::TempFolder planted("jov-runtime");
    const fs::path squatted = fs::path(planted.Path()) / ("pelvane-" + std::to_string(::getuid()));
    ::mkdir(squatted.c_str(), 0777);
    ::chmod(squatted.c_str(), 0777);
    std::vector<std::string> lines;
    // The capture refers to a local vector, so it is replaced by an empty function before the test
    // ends.
    SetDebugCapture([&lines](const std::string& line) { lines.push_back(line); });
    EnvScope env;
    env.Set("XDG_RUNTIME_DIR", planted.Path().c_str());
    const fs::path first = UserTempFolder();
    EXPECT_NE(first, squatted);
    EXPECT_EQ(first.parent_path(), fs::path(planted.Path()));
    EXPECT_EQ(UserTempFolder(), first);  // made once
    EXPECT_NE(UserTempFolderNote().find("is open to other users"), std::string::npos);
    // Two calls for the same base gave one line: the second neither made a folder nor reported
    // again.
    EXPECT_EQ(lines.size(), 1u);

    jov::testing::TempFolder clean("jov-runtime");
    env.Set("XDG_RUNTIME_DIR", clean.Path().c_str());
    // A new base is judged afresh: the plain name is used and the note of the earlier base is
    // gone.
    EXPECT_EQ(UserTempFolder(), fs::path(clean.Path()) / ("pelvane-" + std::to_string(::getuid())));
    EXPECT_EQ(UserTempFolderNote(), "");
    SetDebugCapture({});
}

TEST(SystemProbe, ReadsTheCountryFromTheLocale) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* country;
    } cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "DE"}, {nullptr, "fr_CA", "de_DE.UTF-8", "CA"},
        {"ja_JP.eucJP", "fr_CA", "de_DE", "JP"}, {nullptr, nullptr, "C", ""},
        {nullptr, nullptr, "POSIX", ""},         {nullptr, nullptr, nullptr, ""},
        {"", nullptr, "en_us@euro", "US"},       {nullptr, nullptr, "en_USA", ""},
    };
    // LC_ALL goes before LC_MESSAGES and that before LANG, with an empty LC_ALL counting as unset.
    // The country is the two letters after the underscore in upper case, so "en_us@euro" gives US,
    // while the three letters of "en_USA" give nothing.
    for (const auto& c : cases) {
        EnvScope env;
        env.Set("LC_ALL", c.lcAll);
        env.Set("LC_MESSAGES", c.lcMessages);
        env.Set("LANG", c.lang);
        EXPECT_EQ(UiCountryCode(), c.country) << (c.lang ? c.lang : "(none)");
    }
}

TEST(SystemProbe, ReadsMachineFacts) {
    EXPECT_GT(TotalPhysicalMemoryBytes(), 0u);
    EXPECT_GT(AvailablePhysicalMemoryBytes(), 0u);
    EXPECT_LE(AvailablePhysicalMemoryBytes(), TotalPhysicalMemoryBytes());
    EXPECT_GT(ProcessResidentBytes(), 0u);
    // Half the current size leaves room for two readings that are not taken at the same moment.
    EXPECT_GE(ProcessPeakResidentBytes(), ProcessResidentBytes() / 2);
    EXPECT_TRUE(Is64BitProcess());
    EXPECT_EQ(GetOsVersion().name, "Linux");
    EXPECT_FALSE(GetOsVersion().NumericVersion().empty());
    // The leading digits and dots are kept and a dot at the end is dropped: "5.10." gives 5.10,
    // and a release that starts with a letter gives an empty text.
    EXPECT_EQ((OsVersion{"Linux", "6.1.0-13-amd64"}.NumericVersion()), "6.1.0");
    EXPECT_EQ((OsVersion{"Linux", "5.10."}.NumericVersion()), "5.10");
    EXPECT_EQ((OsVersion{"Linux", "abc"}.NumericVersion()), "");
    EXPECT_GT(FreeDiskBytes("/tmp"), 0u);
    EXPECT_EQ(FreeDiskBytes("/no/such/folder"), 0u);
}

TEST(DebugOutput, CapturesLinesAndCutsLongOnes) {
    std::vector<std::string> lines;
    SetDebugCapture([&](const std::string& l) { lines.push_back(l); });
    DebugOutput("[QMT] one");
    DebugOutputF("[QMT] %s=%d", "two", 2);
    DebugOutputF("%s", std::string(10000, 'x').c_str());
    SetDebugCapture({});
    DebugOutput("dropped");
    // The fourth line came after the capture was cleared and must not be in the vector.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[QMT] one");
    EXPECT_EQ(lines[1], "[QMT] two=2");
    EXPECT_EQ(lines[2].size(), 4095u);
}

TEST(HostVersion, OverrideAndFallback) {
    // An override of nullopt says "no version", which is different from the reset below that takes
    // the override away.
    SetHostVersionForTesting(std::nullopt);
    EXPECT_FALSE(GetHostVersion().has_value());
    HostVersion v;
    v.assemblyVersion = "12.01.15.1";
    v.productName = "P";
    SetHostVersionForTesting(v);
    ASSERT_TRUE(GetHostVersion().has_value());
    EXPECT_EQ(GetHostVersion()->assemblyVersion, "12.01.15.1");
    EXPECT_EQ(GetHostVersion()->productName, "P");
    ResetHostVersionForTesting();
    // This test program does not publish a version.
    EXPECT_FALSE(GetHostVersion().has_value());
}

TEST(DynamicLibrary, OpensOnlyAbsolutePaths) {
    DynamicLibrary lib;
    // The loader could find this name by its search path; it is refused because it is not
    // absolute.
    EXPECT_FALSE(lib.Open("libc.so.6"));
    EXPECT_FALSE(lib.IsOpen());
    EXPECT_FALSE(lib.Open("/no/such/libnothing.so"));
    EXPECT_FALSE(lib.Error().empty());
    EXPECT_EQ(lib.Symbol("malloc"), nullptr);
    EXPECT_EQ(DynamicLibrary::FileName("jovmesh"), "libjovmesh.so");
    // The function is linked into the test program itself, so the folder of its module is the
    // program's.
    EXPECT_EQ(ModuleFolderOf(reinterpret_cast<const void*>(&GetOsVersion)), ApplicationFolder());
}

TEST(Stopwatch, NeverRunsBackwards) {
    Stopwatch w;
    double a = w.ElapsedSeconds();
    double b = w.ElapsedSeconds();
    EXPECT_GE(a, 0.0);
    EXPECT_GE(b, a);
    EXPECT_GE(w.ElapsedMilliseconds(), 0);
}

}  // namespace

namespace {

// The VmFlags line of the mapping of this process that holds address.
std::string MappingFlags(const void* address) {
    std::ifstream maps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::string line;
    bool inside = false;
    while (std::getline(maps, line)) {
        unsigned long long begin = 0, end = 0;
        char dash = 0;
        // Detail lines such as "Size: 4 kB" do not parse as two hexadecimal numbers with a dash
        // between them, so they leave inside unchanged.
        if (std::sscanf(line.c_str(), "%llx%c%llx", &begin, &dash, &end) == 3 && dash == '-') {
            inside = begin <= at && at < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return {};
}

}  // namespace

TEST(HugePages, AdviceCoversTheWholePagesOfALargeArrayAndKeepsItsValues) {
    std::vector<double> large;
    ReserveOnHugePages(large, std::size_t{16} << 20);  // 128 MiB
    // Growing only to the reserved capacity does not reallocate, so the values lie in the memory
    // that was advised.
    large.resize(large.capacity());
    // 509 doubles are 4072 bytes, just under a 4 KiB page, so every such page of the array gets a
    // write.
    for (std::size_t i = 0; i < large.size(); i += 509) large[i] = double(i);
    for (std::size_t i = 0; i < large.size(); ++i) {
        ASSERT_EQ(large[i], i % 509 == 0 ? double(i) : 0.0);
    }
    // The 2 MiB page in the middle of the array is advised ("hg"), whether
    // or not the kernel has huge pages to give.
    const std::string flags = MappingFlags(large.data() + large.capacity() / 2);
    ASSERT_FALSE(flags.empty());
    // Without this file the kernel has no transparent huge pages, and the flag is not asked for.
    if (std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled").good()) {
        EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
    }
    // Small, empty and missing arrays are left alone.
    std::vector<int> small;
    ReserveOnHugePages(small, 1000);
    small.assign(1000, 7);
    EXPECT_EQ(small[999], 7);
    // A null array with a length and an array with length 0 must both be accepted; returning is
    // the whole test.
    AdviseHugePages(nullptr, std::size_t{64} << 20);
    AdviseHugePages(small.data(), 0);
}
