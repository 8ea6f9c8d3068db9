/*
 * Keeps a tree of keys and typed values in one text file per hive, shared between threads and
 * processes. A read brings the cached tree up to date with the file and hands it to a callback; a
 * write reloads under a file lock, applies a callback to the tree, serializes the whole tree and
 * renames a temporary file over the hive. SerializeHive writes the format that Parse accepts.
 * StoreMutex is taken before a hive's lock file, and that order must be kept. Callbacks run with
 * the mutex held, so they must not call back into a store.
 */
#include "platform/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "platform/WideChar.h"

namespace jov::platform {
namespace fs = std::filesystem;

// File format, UTF-8 text, one record per line:
//   JOVREG 1
//   K <key path>                                   a key (parents come first)
//   V <key path> TAB <type> TAB <name> TAB <data>  a value of that key
//   END
// Tab, CR, LF and '%' in fields are written as %09, %0D, %0A and %25.
// A file without the header or the END line, with any other line, a CR LF
// line end, a key deeper than kMaxKeyDepth or more than kMaxHiveBytes is
// damaged: it is never overwritten (see Registry.h).

struct RegistryStore::Tree {
    // A key owns its children through unique_ptr, while childIndex holds raw pointers to the same
    // objects; these stay valid when the vector grows because only the unique_ptrs move. Values
    // lie directly in their vector, so valueIndex holds positions instead. Each index must change
    // together with its vector. Copying is off, as a copied index would still point into the
    // source key.
    struct Key {
        Key() = default;
        Key(const Key&) = delete;
        Key& operator=(const Key&) = delete;
        // Frees the subtree without recursion, however deep it is.
        ~Key() {
            std::vector<std::unique_ptr<Key>> pending = std::move(children);
            while (!pending.empty()) {
                std::unique_ptr<Key> k = std::move(pending.back());
                pending.pop_back();
                for (auto& c : k->children) pending.push_back(std::move(c));
                k->children.clear();
            }
        }
        std::u16string name;
        std::vector<RegValue> values;                                // creation order
        std::unordered_map<std::u16string, std::size_t> valueIndex;  // folded name
        std::vector<std::unique_ptr<Key>> children;                  // creation order
        std::unordered_map<std::u16string, Key*> childIndex;         // folded name
    };
    Key root;
};

// The parsed tree of one hive file and the identity of the file it came from. The tree may be used
// only while valid is true; a write clears the flag before it edits the tree.
struct RegistryStore::Cache {
    // Two equal ids are taken to mean unchanged contents. A default id, with exists false, stands
    // for a missing file, so a missing hive can be cached too.
    struct FileId {
        bool exists = false;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        long long mtime = 0;
        long long ctime = 0;
        bool operator==(const FileId&) const = default;
    };
    bool valid = false;
    FileId id;
    std::unique_ptr<Tree> tree;
};

namespace {

using Key = RegistryStore::Tree::Key;
using FileId = RegistryStore::Cache::FileId;

// Lower-cases A to Z and the Latin-1 capitals U+00C0 to U+00DE except the multiplication sign
// U+00D7, which has no lower case. For instance U+00C4 plus 32 is U+00E4. Characters outside these
// ranges are compared as they are, so their case matters.
char16_t Fold(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
    return c;
}

std::u16string Folded(const std::u16string& name) {
    std::u16string out(name);
    for (char16_t& c : out) c = Fold(c);
    return out;
}

// The components of a key path; false when there are more than kMaxKeyDepth.
bool SplitPath(const std::u16string& path, std::vector<std::u16string>* parts) {
    parts->clear();
    std::u16string cur;
    for (char16_t c : path) {
        if (c == u'\\') {
            if (!cur.empty()) parts->push_back(std::move(cur));
            cur.clear();
            if (parts->size() > kMaxKeyDepth) return false;
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) parts->push_back(std::move(cur));
    return parts->size() <= kMaxKeyDepth;
}

Key* Child(const Key& key, const std::u16string& name) {
    auto it = key.childIndex.find(Folded(name));
    return it == key.childIndex.end() ? nullptr : it->second;
}

const Key* Find(const Key& root, const std::u16string& path) {
    std::vector<std::u16string> parts;
    if (!SplitPath(path, &parts)) return nullptr;
    const Key* k = &root;
    for (const auto& part : parts) {
        k = Child(*k, part);
        if (!k) return nullptr;
    }
    return k;
}

// Finds or makes the key; null when the path is deeper than a read accepts.
Key* Create(Key& root, const std::u16string& path) {
    std::vector<std::u16string> parts;
    // The depth is checked before the first key is made, so a refused path leaves the tree
    // untouched.
    if (!SplitPath(path, &parts)) return nullptr;
    Key* k = &root;
    for (auto& part : parts) {
        std::u16string folded = Folded(part);
        auto it = k->childIndex.find(folded);
        if (it != k->childIndex.end()) {
            k = it->second;
            continue;
        }
        k->children.push_back(std::make_unique<Key>());
        Key* c = k->children.back().get();
        c->name = std::move(part);
        k->childIndex.emplace(std::move(folded), c);
        k = c;
    }
    return k;
}

const RegValue* FindValue(const Key& key, const std::u16string& name) {
    auto it = key.valueIndex.find(Folded(name));
    return it == key.valueIndex.end() ? nullptr : &key.values[it->second];
}

void PutValue(Key& key, RegValue value) {
    // size() is the position the new value gets from the push_back below; when the folded name is
    // already there, emplace leaves the stored position alone and it leads to the old value.
    auto [it, added] = key.valueIndex.emplace(Folded(value.name), key.values.size());
    if (added) {
        key.values.push_back(std::move(value));
    } else {
        // A new type and data; the name keeps the case it was created with.
        RegValue& old = key.values[it->second];
        old.type = value.type;
        old.data = std::move(value.data);
    }
}

// Escaping works byte by byte on UTF-8, where the four special characters never occur inside a
// multi-byte sequence. Since '%' itself is escaped, a name such as a%09 is written as a%2509 and
// comes back as the same text, not as a tab.
std::string Escape(const std::u16string& text) {
    std::string utf8 = Utf16ToUtf8(text);
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
            case '\t':
                out += "%09";
                break;
            case '\n':
                out += "%0A";
                break;
            case '\r':
                out += "%0D";
                break;
            case '%':
                out += "%25";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

bool Unescape(std::string_view field, std::u16string* out) {
    std::string utf8;
    utf8.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            utf8.push_back(field[i]);
            continue;
        }
        // Two characters must follow the '%': in the field %09, i = 0 passes since 2 < 3, while a
        // field that ends in %0 is refused.
        if (i + 2 >= field.size()) return false;
        unsigned v = 0;
        auto r = std::from_chars(field.data() + i + 1, field.data() + i + 3, v, 16);
        if (r.ec != std::errc() || r.ptr != field.data() + i + 3) return false;
        utf8.push_back(static_cast<char>(v));
        i += 2;
    }
    *out = Utf8ToUtf16(utf8);
    return true;
}

// Keys in pre-order, children in creation order; no recursion.
void Serialize(const Key& root, std::string& out) {
    for (const auto& v : root.values) {
        // Values of the root have an empty key path, so a tab follows "V " directly; Parse turns
        // that empty path back into the root.
        out += "V \t" + std::to_string(static_cast<unsigned>(v.type)) + "\t" + Escape(v.name) +
               "\t" + Escape(v.data) + "\n";
    }
    struct Item {
        const Key* key;
        std::u16string path;
    };
    std::vector<Item> stack;
    // Pushed in reverse because the stack hands out the last one first: children A, B go in as B,
    // A, so A is written with its whole subtree before B.
    for (auto it = root.children.rbegin(); it != root.children.rend(); ++it) {
        stack.push_back({it->get(), (*it)->name});
    }
    while (!stack.empty()) {
        Item item = std::move(stack.back());
        stack.pop_back();
        const std::string p = Escape(item.path);
        out += "K " + p + "\n";
        for (const auto& v : item.key->values) {
            out += "V " + p + "\t" + std::to_string(static_cast<unsigned>(v.type)) + "\t" +
                   Escape(v.name) + "\t" + Escape(v.data) + "\n";
        }
        const auto& ch = item.key->children;
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) {
            stack.push_back({it->get(), item.path + u"\\" + (*it)->name});
        }
    }
}

std::string SerializeHive(const Key& root) {
    std::string text = "JOVREG 1\n";
    Serialize(root, text);
    text += "END\n";
    return text;
}

bool Fail(std::string* why, std::size_t line, const char* what) {
    if (why) *why = line ? "line " + std::to_string(line) + ": " + what : std::string(what);
    return false;
}

// Fills tree line by line and returns false at the first bad line, with the reason in why. The
// tree may then hold the records read so far, so the caller must throw it away.
bool Parse(std::string_view text, RegistryStore::Tree* tree, std::string* why) {
    if (text.empty()) return Fail(why, 0, "the file is empty");
    if (text.size() > kMaxHiveBytes) return Fail(why, 0, "the file is too large");
    std::size_t pos = 0;
    std::size_t lineNo = 0;
    bool header = false;
    bool end = false;
    while (pos < text.size()) {
        ++lineNo;
        std::size_t nl = text.find('\n', pos);
        // Every line, END too, must finish with a newline. A file cut in the middle of a line is
        // caught here, one cut between two lines by the missing END below.
        if (nl == std::string::npos) return Fail(why, lineNo, "cut off (no line end)");
        std::string_view line(text.data() + pos, nl - pos);
        pos = nl + 1;
        if (!line.empty() && line.back() == '\r') {
            return Fail(why, lineNo, "CR LF line end");
        }
        if (end) return Fail(why, lineNo, "text after END");
        if (!header) {
            if (line != "JOVREG 1") return Fail(why, lineNo, "no \"JOVREG 1\" header");
            header = true;
            continue;
        }
        if (line == "END") {
            end = true;
            continue;
        }
        if (line.size() < 2 || line[1] != ' ') return Fail(why, lineNo, "unknown record");
        std::string_view rest = line.substr(2);
        if (line[0] == 'K') {
            std::u16string path;
            if (!Unescape(rest, &path)) return Fail(why, lineNo, "bad %-escape");
            if (path.empty()) return Fail(why, lineNo, "empty key path");
            if (!Create(tree->root, path)) return Fail(why, lineNo, "key path too deep");
        } else if (line[0] == 'V') {
            std::string_view f[4];
            for (int i = 0; i < 3; ++i) {
                std::size_t t = rest.find('\t');
                if (t == std::string_view::npos) return Fail(why, lineNo, "too few fields");
                f[i] = rest.substr(0, t);
                rest = rest.substr(t + 1);
            }
            f[3] = rest;
            std::u16string path, name, data;
            unsigned type = 0;
            auto r = std::from_chars(f[1].data(), f[1].data() + f[1].size(), type);
            if (r.ec != std::errc() || r.ptr != f[1].data() + f[1].size() ||
                (type != static_cast<unsigned>(RegType::String) &&
                 type != static_cast<unsigned>(RegType::Dword))) {
                return Fail(why, lineNo, "unknown value type");
            }
            if (!Unescape(f[0], &path) || !Unescape(f[2], &name) || !Unescape(f[3], &data)) {
                return Fail(why, lineNo, "bad %-escape");
            }
            // A value whose key had no K line of its own creates that key.
            Key* k = Create(tree->root, path);
            if (!k) return Fail(why, lineNo, "key path too deep");
            // A second line for the same name in the same key replaces type and data, so the last
            // one counts.
            PutValue(*k, RegValue{std::move(name), static_cast<RegType>(type), std::move(data)});
        } else {
            return Fail(why, lineNo, "unknown record");
        }
    }
    if (!end) return Fail(why, 0, "no END line");
    return true;
}

const char* HiveName(Hive hive) {
    return hive == Hive::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

// The lock and the stores live until the process ends (never destroyed), so a
// call from a thread that outlives main still finds them. It guards every
// store's cache as well as the writes.
std::mutex& StoreMutex() {
    static auto* m = new std::mutex;
    return *m;
}

FileId IdOf(const struct stat& st) {
    FileId id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtime = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    id.ctime = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
    return id;
}

// The identity of the file at path; a missing file is one that does not exist.
bool StatFile(const fs::path& file, FileId* id) {
    struct stat st;
    // stat follows links, so for a linked hive this is the identity of the file the link names.
    // False is returned only for errors other than a missing file.
    if (::stat(file.c_str(), &st) == 0) {
        *id = IdOf(st);
        return true;
    }
    *id = FileId{};
    return errno == ENOENT;
}

enum class ReadResult { Ok, Missing, TooLarge, NotRegular, IoError };

// Reads at most kMaxHiveBytes + 1 bytes of the file; id is the identity of
// the file that was read. Only a regular file is read: the open does not
// wait for a pipe's writer, and a pipe or device is no hive.
ReadResult ReadHiveFile(const fs::path& file, std::string* text, FileId* id) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::IoError;
    struct stat st;
    // The identity comes from the open descriptor, not the path, so it belongs to the file read
    // below even if a writer renames a new one into place meanwhile.
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return ReadResult::IoError;
    }
    *id = IdOf(st);
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadResult::NotRegular;
    }
    if (st.st_size > static_cast<off_t>(kMaxHiveBytes)) {
        ::close(fd);
        return ReadResult::TooLarge;
    }
    text->clear();
    text->reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return ReadResult::IoError;
        }
        if (n == 0) break;
        text->append(buf, static_cast<std::size_t>(n));
        if (text->size() > kMaxHiveBytes) {
            ::close(fd);
            return ReadResult::TooLarge;  // grew while being read
        }
    }
    ::close(fd);
    return ReadResult::Ok;
}

// Holds an exclusive flock for the lifetime of the object, after waiting for other holders. A
// failure shows only in ok(), which must be tested before relying on the lock. The file locked is
// not the hive: a rename puts a new inode in the hive's place, and a lock on the old one would no
// longer keep others out.
class FileLock {
  public:
    explicit FileLock(const fs::path& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FileLock() {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    bool ok() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t w = ::write(fd, data.data() + done, data.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(w);
    }
    return true;
}

// Local time to the second. Two calls within one second give the same text, so SetAside has to add
// numbers to keep names apart.
std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// The file a write replaces: file itself, or, when file is a symbolic link,
// the file the link names (also one that does not exist yet), so that the
// rename never replaces the link.
fs::path WriteTarget(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(file, ec))) return file;
    // canonical follows a chain of links to its end but fails if the last file is missing, which
    // leads to the steps below.
    fs::path resolved = fs::canonical(file, ec);
    if (!ec) return resolved;
    // A link to a file not there yet: what it names, from the link's folder.
    fs::path named = fs::read_symlink(file, ec);
    if (ec) return file;
    // A link /a/x.reg that names b/y.reg leads to /a/b/y.reg.
    if (named.is_relative()) named = file.parent_path() / named;
    const fs::path absolute = fs::weakly_canonical(named, ec);
    return ec ? named : absolute;
}

// Whether name is "<hive>.reg." followed by the six characters mkstemp puts.
bool IsWriterTemporary(const std::string& name, const std::string& hiveFile) {
    const std::string prefix = hiveFile + ".";
    // Files set aside carry "damaged-" and a time stamp after the dot, far more than six
    // characters, so they never match and are not cleaned up.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

// Parses into a tree of its own and drops it again. canonical receives the text as a write would
// store it, with repeated values merged and missing parent keys written out; it stays untouched
// when the text is refused. Both out pointers may be null.
bool ParseHiveText(std::string_view text, std::string* why, std::string* canonical) {
    RegistryStore::Tree tree;
    if (!Parse(text, &tree, why)) return false;
    if (canonical) *canonical = SerializeHive(tree.root);
    return true;
}

RegistryStore::RegistryStore(fs::path folder) : folder_(std::move(folder)) {}

RegistryStore::~RegistryStore() = default;

// RegistryFolder is asked on every call, so a change of its environment variables leads to a
// different store. Stores are never removed from the map, so a returned reference stays good until
// the process ends. The mutex here guards the map only, not the hives.
RegistryStore& RegistryStore::Default() {
    static auto* m = new std::mutex;
    static auto* stores = new std::map<fs::path, std::unique_ptr<RegistryStore>>;
    std::lock_guard<std::mutex> lock(*m);
    fs::path folder = RegistryFolder();
    auto& s = (*stores)[folder];
    if (!s) s = std::make_unique<RegistryStore>(folder);
    return *s;
}

fs::path RegistryStore::HiveFile(Hive hive) const {
    return folder_ / (std::string(HiveName(hive)) + ".reg");
}

// Hands over the notes and leaves the list empty, so each note is delivered once. SetAside adds to
// the same list while its caller holds StoreMutex.
std::vector<std::string> RegistryStore::TakeRecoveryNotes() {
    std::lock_guard<std::mutex> guard(StoreMutex());
    return std::exchange(notes_, {});
}

// Renames the damaged file aside; runs under the hive's write lock.
bool RegistryStore::SetAside(Hive hive, const std::string& why) const {
    const fs::path file = HiveFile(hive);
    const std::string base = file.filename().string() + ".damaged-" + TimeStamp();
    fs::path aside;
    bool moved = false;
    // Tries the plain time-stamped name, then -2 up to -99, and goes on only while the name is
    // taken; another error ends the loop at once.
    for (int n = 1; n < 100 && !moved; ++n) {
        aside = folder_ / (n == 1 ? base : base + "-" + std::to_string(n));
        // link + unlink never replaces a file kept aside before.
        if (::link(file.c_str(), aside.c_str()) == 0) {
            // If the old name cannot be removed, the new link is taken away again, so that the
            // file keeps its original name alone.
            moved = ::unlink(file.c_str()) == 0;
            if (!moved) ::unlink(aside.c_str());
            break;
        }
        if (errno != EEXIST) break;
    }
    std::string note = "[QMT] settings store: " + file.string() + " cannot be read (" + why + ")";
    note += moved ? "; kept as " + aside.filename().string() + ", starting from defaults"
                  : "; it could not be moved aside";
    DebugOutput(note);
    notes_.push_back(std::move(note));
    return moved;
}

// Brings the cache of hive up to date with its file; StoreMutex is held, and
// the write lock too when locked.
RegStatus RegistryStore::Load(Hive hive, bool locked) const {
    auto& cache = cache_[static_cast<int>(hive)];
    if (!cache) cache = std::make_unique<Cache>();
    const fs::path file = HiveFile(hive);
    FileId now;
    // An error other than a missing file says nothing about the contents, so the cache is dropped
    // and the file is not set aside.
    if (!StatFile(file, &now)) {
        cache->valid = false;
        return RegStatus::IoError;
    }
    // Also holds for a hive that was missing before and still is: both ids are default and the
    // cached tree is reused.
    if (cache->valid && cache->id == now) return RegStatus::Ok;
    cache->valid = false;
    cache->tree.reset();
    std::string text;
    FileId id;
    std::string why;
    switch (ReadHiveFile(file, &text, &id)) {
        case ReadResult::Missing:
            cache->tree = std::make_unique<Tree>();
            cache->id = FileId{};
            cache->valid = true;
            return RegStatus::Ok;
        case ReadResult::IoError:
            return RegStatus::IoError;
        case ReadResult::TooLarge:
            why = "larger than " + std::to_string(kMaxHiveBytes) + " bytes";
            break;
        case ReadResult::NotRegular:
            why = "not a regular file";
            break;
        case ReadResult::Ok: {
            auto tree = std::make_unique<Tree>();
            if (Parse(text, tree.get(), &why)) {
                cache->tree = std::move(tree);
                // This id was taken from the file actually read; now may describe one that has
                // been replaced since.
                cache->id = id;
                cache->valid = true;
                return RegStatus::Ok;
            }
            break;
        }
    }
    // Only HKEY_CURRENT_USER is moved aside and started afresh; a damaged HKEY_LOCAL_MACHINE stays
    // where it is, and the caller gets Damaged.
    if (hive == Hive::LocalMachine) return RegStatus::Damaged;
    if (!locked) {
        // Look again under the write lock: a writer may just have replaced it.
        FileLock lock(folder_ / (std::string(HiveName(hive)) + ".lock"));
        if (!lock.ok()) return RegStatus::IoError;
        // Recurses once at most, because the second call has locked set. It reads the file afresh,
        // as the cache is marked invalid by now; if a writer has put a good file there, nothing is
        // set aside.
        return Load(hive, true);
    }
    // A file that stays where it is is never overwritten.
    if (!SetAside(hive, why)) return RegStatus::Damaged;
    cache->tree = std::make_unique<Tree>();
    if (!StatFile(file, &cache->id)) return RegStatus::IoError;
    cache->valid = true;
    return RegStatus::Ok;
}

// The tree is passed to reader by reference while StoreMutex is held. What is needed later must be
// copied out, and calling a store method from inside reader would lock the same mutex twice.
RegStatus RegistryStore::Read(Hive hive,
                              const std::function<RegStatus(const Tree&)>& reader) const {
    std::lock_guard<std::mutex> guard(StoreMutex());
    RegStatus s = Load(hive, false);
    if (s != RegStatus::Ok) return s;
    return reader(*cache_[static_cast<int>(hive)]->tree);
}

// SeedReadOnly alone sets allowReadOnly, so the other changing methods get ReadOnly for
// HKEY_LOCAL_MACHINE. The order is fixed: lock, reload, change the tree, serialize, write a
// temporary file, rename it. Until the rename, readers find the old file whole, so a failure
// before it loses only the new change.
RegStatus RegistryStore::Write(Hive hive, bool allowReadOnly, const Change& change) {
    if (hive == Hive::LocalMachine && !allowReadOnly) return RegStatus::ReadOnly;
    std::lock_guard<std::mutex> guard(StoreMutex());
    std::error_code ec;
    // An error here is not looked at: without the folder the lock file cannot be opened, and the
    // next check returns IoError.
    fs::create_directories(folder_, ec);
    fs::path file = HiveFile(hive);
    FileLock lock(folder_ / (std::string(HiveName(hive)) + ".lock"));
    if (!lock.ok()) return RegStatus::IoError;
    // A change always goes to what the file holds now: a reused inode with
    // the same size and time stamp must never make another writer's change
    // look like the cached one.
    if (auto& cached = cache_[static_cast<int>(hive)]) cached->valid = false;
    // locked must be true: for a damaged hive Load would otherwise open the lock file again, and
    // flock would make that second descriptor wait for the one held here.
    RegStatus s = Load(hive, true);
    if (s != RegStatus::Ok) return s;
    Cache& cache = *cache_[static_cast<int>(hive)];
    // The change goes to the cached tree; any failure from here on drops the
    // cache, so the next access reads the file again.
    cache.valid = false;
    s = change(*cache.tree);
    if (s != RegStatus::Ok) return s;
    std::string text = SerializeHive(cache.tree->root);
    // A longer text would be refused by the next Load, so it must not reach the file.
    if (text.size() > kMaxHiveBytes) return RegStatus::TooLarge;
    // A hive file that is a symbolic link is written through: the file it
    // names gets the new text, the link stays.
    const fs::path target = WriteTarget(file);
    // The temporary file sits beside its target, as rename works only within one file system,
    // where it replaces the name in one step.
    std::string tmpl =
        (target.parent_path() / (std::string(HiveName(hive)) + ".reg.XXXXXX")).string();
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return RegStatus::IoError;
    // The data is flushed before the rename, so that after a power loss the hive's name does not
    // refer to contents that never reached the disk.
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    // close comes first in the expression so that it runs even when the write has failed.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmpl.c_str(), target.c_str()) != 0) {
        ::unlink(tmpl.c_str());
        return RegStatus::IoError;
    }
    // Flushing the folder is meant for the rename itself. Its result is not checked, since the new
    // file is already in place by then.
    int dfd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    // Under the write lock nobody else replaces the file: what is there now is
    // the text just written.
    if (StatFile(file, &cache.id) && cache.id.exists) cache.valid = true;
    return RegStatus::Ok;
}

// Deletes temporary files left by writers that ended between mkstemp and rename, and returns how
// many. While the hive's lock is held, no writer of this store folder is between those two steps,
// so a file still in use is not taken away.
int RegistryStore::RemoveLeftoverTemporaries() {
    int removed = 0;
    for (Hive hive : {Hive::CurrentUser, Hive::LocalMachine}) {
        const std::string hiveFile = std::string(HiveName(hive)) + ".reg";
        std::error_code ec;
        if (!fs::is_directory(folder_, ec)) break;
        std::lock_guard<std::mutex> guard(StoreMutex());
        FileLock lock(folder_ / (std::string(HiveName(hive)) + ".lock"));
        if (!lock.ok()) continue;
        // A linked hive is written beside the file the link names.
        std::vector<fs::path> folders{folder_};
        const fs::path linked = WriteTarget(HiveFile(hive)).parent_path();
        // equivalent compares the folders themselves, not their spelling. On an error it returns
        // false and sets ec, so a folder that cannot be examined is left out.
        if (!fs::equivalent(linked, folder_, ec) && !ec) folders.push_back(linked);
        for (const fs::path& folder : folders) {
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                const std::string name = it->path().filename().string();
                // A separate error code, so that one file which cannot be examined or removed does
                // not end the loop over the folder.
                std::error_code fileEc;
                if (IsWriterTemporary(name, hiveFile) && it->is_regular_file(fileEc) &&
                    fs::remove(it->path(), fileEc)) {
                    ++removed;
                }
            }
        }
    }
    return removed;
}

RegStatus RegistryStore::CreateKey(Hive hive, const std::u16string& keyPath) {
    // Creating an existing key changes nothing: skip the rewrite.
    if (OpenKey(hive, keyPath) == RegStatus::Ok) return RegStatus::Ok;
    return Write(hive, false, [&](Tree& t) {
        // TooLarge here means a path with more than kMaxKeyDepth components, not a big file.
        return Create(t.root, keyPath) ? RegStatus::Ok : RegStatus::TooLarge;
    });
}

RegStatus RegistryStore::OpenKey(Hive hive, const std::u16string& keyPath) const {
    return Read(hive, [&](const Tree& t) {
        return Find(t.root, keyPath) ? RegStatus::Ok : RegStatus::NotFound;
    });
}

// Makes the missing keys on the way to keyPath, so setting a value needs no CreateKey first. An
// existing value takes on the new type as well as the data.
static RegStatus SetValue(RegistryStore::Tree& t, const std::u16string& keyPath,
                          const std::u16string& name, RegType type, const std::u16string& data) {
    Key* k = Create(t.root, keyPath);
    if (!k) return RegStatus::TooLarge;
    PutValue(*k, RegValue{name, type, data});
    return RegStatus::Ok;
}

RegStatus RegistryStore::SetString(Hive hive, const std::u16string& keyPath,
                                   const std::u16string& name, const std::u16string& value) {
    return Write(hive, false,
                 [&](Tree& t) { return SetValue(t, keyPath, name, RegType::String, value); });
}

RegStatus RegistryStore::SetDword(Hive hive, const std::u16string& keyPath,
                                  const std::u16string& name, std::uint32_t value) {
    // The number is kept as decimal text, so 255 is stored as the three characters 255 with type
    // Dword. The digits are ASCII, so widening each char gives valid UTF-16.
    std::string digits = std::to_string(value);
    std::u16string data(digits.begin(), digits.end());
    return Write(hive, false,
                 [&](Tree& t) { return SetValue(t, keyPath, name, RegType::Dword, data); });
}

RegStatus RegistryStore::SeedReadOnly(Hive hive, const std::u16string& keyPath,
                                      const std::u16string& name, const std::u16string& value) {
    return Write(hive, true,
                 [&](Tree& t) { return SetValue(t, keyPath, name, RegType::String, value); });
}

// value may be null to test only for presence and type. It is written on Ok alone, so a caller's
// default survives NotFound and WrongType.
RegStatus RegistryStore::GetString(Hive hive, const std::u16string& keyPath,
                                   const std::u16string& name, std::u16string* value) const {
    return Read(hive, [&](const Tree& t) {
        const Key* k = Find(t.root, keyPath);
        if (!k) return RegStatus::NotFound;
        const RegValue* v = FindValue(*k, name);
        if (!v) return RegStatus::NotFound;
        if (v->type != RegType::String) return RegStatus::WrongType;
        if (value) *value = v->data;
        return RegStatus::Ok;
    });
}

RegStatus RegistryStore::EnumSubKeys(Hive hive, const std::u16string& keyPath,
                                     std::vector<std::u16string>* names) const {
    return Read(hive, [&](const Tree& t) {
        const Key* k = Find(t.root, keyPath);
        if (!k) return RegStatus::NotFound;
        if (names) {
            names->clear();
            names->reserve(k->children.size());
            for (const auto& c : k->children) names->push_back(c->name);
        }
        return RegStatus::Ok;
    });
}

RegStatus RegistryStore::EnumValues(Hive hive, const std::u16string& keyPath,
                                    std::vector<RegValue>* values) const {
    return Read(hive, [&](const Tree& t) {
        const Key* k = Find(t.root, keyPath);
        if (!k) return RegStatus::NotFound;
        // A full copy, since the tree may change as soon as the mutex is released.
        if (values) *values = k->values;
        return RegStatus::Ok;
    });
}

RegStatus RegistryStore::DeleteKey(Hive hive, const std::u16string& keyPath) {
    return Write(hive, false, [&](Tree& t) {
        std::vector<std::u16string> parts;
        // The empty path is refused, so the root cannot be deleted.
        if (!SplitPath(keyPath, &parts) || parts.empty()) return RegStatus::NotFound;
        Key* parent = &t.root;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            parent = Child(*parent, parts[i]);
            if (!parent) return RegStatus::NotFound;
        }
        auto found = parent->childIndex.find(Folded(parts.back()));
        if (found == parent->childIndex.end()) return RegStatus::NotFound;
        // doomed serves to find the owning pointer in children; erasing that frees the key with
        // its whole subtree. The index entry has to go too, or childIndex would keep a pointer to
        // freed memory.
        const Key* doomed = found->second;
        parent->childIndex.erase(found);
        auto& ch = parent->children;
        for (auto it = ch.begin(); it != ch.end(); ++it) {
            if (it->get() == doomed) {
                ch.erase(it);
                break;
            }
        }
        return RegStatus::Ok;
    });
}

RegStatus RegistryStore::DeleteValue(Hive hive, const std::u16string& keyPath,
                                     const std::u16string& name) {
    return Write(hive, false, [&](Tree& t) {
        Key* k = const_cast<Key*>(Find(t.root, keyPath));
        if (!k) return RegStatus::NotFound;
        auto found = k->valueIndex.find(Folded(name));
        if (found == k->valueIndex.end()) return RegStatus::NotFound;
        const std::size_t index = found->second;
        k->valueIndex.erase(found);
        k->values.erase(k->values.begin() + static_cast<std::ptrdiff_t>(index));
        // Values behind the removed one have moved down one place, and their positions must
        // follow. With a, b, c at 0, 1, 2, deleting b leaves c at 1, so its entry goes from 2 to
        // 1.
        for (auto& entry : k->valueIndex) {
            if (entry.second > index) --entry.second;
        }
        return RegStatus::Ok;
    });
}

}  // namespace jov::platform
