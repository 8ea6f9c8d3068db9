#include "platform/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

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
// A file without the header or the END line, or with any other line, is
// damaged: it is never overwritten.

struct RegistryStore::Tree {
    struct Key {
        std::u16string name;
        std::vector<RegValue> values;
        std::vector<std::unique_ptr<Key>> children;
    };
    Key root;
};

namespace {

using Key = RegistryStore::Tree::Key;

char16_t Fold(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
    return c;
}

bool SameName(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i])) return false;
    }
    return true;
}

std::vector<std::u16string> SplitPath(const std::u16string& path) {
    std::vector<std::u16string> parts;
    std::u16string cur;
    for (char16_t c : path) {
        if (c == u'\\') {
            if (!cur.empty()) parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) parts.push_back(std::move(cur));
    return parts;
}

Key* Child(Key& key, const std::u16string& name) {
    for (auto& c : key.children) {
        if (SameName(c->name, name)) return c.get();
    }
    return nullptr;
}

const Key* Find(const Key& root, const std::u16string& path) {
    const Key* k = &root;
    for (const auto& part : SplitPath(path)) {
        k = Child(const_cast<Key&>(*k), part);
        if (!k) return nullptr;
    }
    return k;
}

Key* Create(Key& root, const std::u16string& path) {
    Key* k = &root;
    for (const auto& part : SplitPath(path)) {
        Key* c = Child(*k, part);
        if (!c) {
            k->children.push_back(std::make_unique<Key>());
            c = k->children.back().get();
            c->name = part;
        }
        k = c;
    }
    return k;
}

RegValue* FindValue(Key& key, const std::u16string& name) {
    for (auto& v : key.values) {
        if (SameName(v.name, name)) return &v;
    }
    return nullptr;
}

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

void Serialize(const Key& key, const std::u16string& path, std::string& out) {
    if (!path.empty()) {
        std::string p = Escape(path);
        out += "K " + p + "\n";
        for (const auto& v : key.values) {
            out += "V " + p + "\t" + std::to_string(static_cast<unsigned>(v.type)) + "\t" +
                   Escape(v.name) + "\t" + Escape(v.data) + "\n";
        }
    } else {
        for (const auto& v : key.values) {
            out += "V \t" + std::to_string(static_cast<unsigned>(v.type)) + "\t" + Escape(v.name) +
                   "\t" + Escape(v.data) + "\n";
        }
    }
    for (const auto& c : key.children) {
        Serialize(*c, path.empty() ? c->name : path + u"\\" + c->name, out);
    }
}

bool Parse(const std::string& text, RegistryStore::Tree* tree) {
    std::size_t pos = 0;
    bool header = false;
    bool end = false;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) return false;  // last line cut off
        std::string_view line(text.data() + pos, nl - pos);
        pos = nl + 1;
        if (end) return false;
        if (!header) {
            if (line != "JOVREG 1") return false;
            header = true;
            continue;
        }
        if (line == "END") {
            end = true;
            continue;
        }
        if (line.size() < 2 || line[1] != ' ') return false;
        std::string_view rest = line.substr(2);
        if (line[0] == 'K') {
            std::u16string path;
            if (!Unescape(rest, &path) || path.empty()) return false;
            Create(tree->root, path);
        } else if (line[0] == 'V') {
            std::string_view f[4];
            for (int i = 0; i < 3; ++i) {
                std::size_t t = rest.find('\t');
                if (t == std::string_view::npos) return false;
                f[i] = rest.substr(0, t);
                rest = rest.substr(t + 1);
            }
            f[3] = rest;
            std::u16string path, name, data;
            unsigned type = 0;
            auto r = std::from_chars(f[1].data(), f[1].data() + f[1].size(), type);
            if (r.ec != std::errc() || r.ptr != f[1].data() + f[1].size()) return false;
            if (type != static_cast<unsigned>(RegType::String) &&
                type != static_cast<unsigned>(RegType::Dword)) {
                return false;
            }
            if (!Unescape(f[0], &path) || !Unescape(f[2], &name) || !Unescape(f[3], &data)) {
                return false;
            }
            Key* k = Create(tree->root, path);
            RegValue v{name, static_cast<RegType>(type), data};
            if (RegValue* old = FindValue(*k, name)) {
                *old = std::move(v);
            } else {
                k->values.push_back(std::move(v));
            }
        } else {
            return false;
        }
    }
    return header && end;
}

const char* HiveName(Hive hive) {
    return hive == Hive::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

// The lock and the stores live until the process ends (never destroyed), so a
// call from a thread that outlives main still finds them.
std::mutex& StoreMutex() {
    static auto* m = new std::mutex;
    return *m;
}

// Reads and parses a hive file. A missing file is an empty hive.
RegStatus LoadFile(const fs::path& file, RegistryStore::Tree* tree) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return errno == ENOENT ? RegStatus::Ok : RegStatus::IoError;
    std::string text;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    bool err = std::ferror(f);
    std::fclose(f);
    if (err) return RegStatus::IoError;
    return Parse(text, tree) ? RegStatus::Ok : RegStatus::Damaged;
}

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

}  // namespace

RegistryStore::RegistryStore(fs::path folder) : folder_(std::move(folder)) {}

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

RegStatus RegistryStore::Read(Hive hive,
                              const std::function<RegStatus(const Tree&)>& reader) const {
    Tree tree;
    RegStatus s = LoadFile(HiveFile(hive), &tree);
    if (s != RegStatus::Ok) return s;
    return reader(tree);
}

RegStatus RegistryStore::Write(Hive hive, bool allowReadOnly, const Change& change) {
    if (hive == Hive::LocalMachine && !allowReadOnly) return RegStatus::ReadOnly;
    std::lock_guard<std::mutex> guard(StoreMutex());
    std::error_code ec;
    fs::create_directories(folder_, ec);
    fs::path file = HiveFile(hive);
    FileLock lock(folder_ / (std::string(HiveName(hive)) + ".lock"));
    if (!lock.ok()) return RegStatus::IoError;
    Tree tree;
    RegStatus s = LoadFile(file, &tree);
    if (s != RegStatus::Ok) return s;
    s = change(tree);
    if (s != RegStatus::Ok) return s;
    std::string text = "JOVREG 1\n";
    Serialize(tree.root, u"", text);
    text += "END\n";
    std::string tmpl = (folder_ / (std::string(HiveName(hive)) + ".reg.XXXXXX")).string();
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return RegStatus::IoError;
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmpl.c_str(), file.c_str()) != 0) {
        ::unlink(tmpl.c_str());
        return RegStatus::IoError;
    }
    int dfd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return RegStatus::Ok;
}

RegStatus RegistryStore::CreateKey(Hive hive, const std::u16string& keyPath) {
    // Creating an existing key changes nothing: skip the rewrite.
    if (OpenKey(hive, keyPath) == RegStatus::Ok) return RegStatus::Ok;
    return Write(hive, false, [&](Tree& t) {
        Create(t.root, keyPath);
        return RegStatus::Ok;
    });
}

RegStatus RegistryStore::OpenKey(Hive hive, const std::u16string& keyPath) const {
    return Read(hive, [&](const Tree& t) {
        return Find(t.root, keyPath) ? RegStatus::Ok : RegStatus::NotFound;
    });
}

static RegStatus SetValue(RegistryStore::Tree& t, const std::u16string& keyPath,
                          const std::u16string& name, RegType type, const std::u16string& data) {
    Key* k = Create(t.root, keyPath);
    if (RegValue* v = FindValue(*k, name)) {
        v->type = type;
        v->data = data;
    } else {
        k->values.push_back(RegValue{name, type, data});
    }
    return RegStatus::Ok;
}

RegStatus RegistryStore::SetString(Hive hive, const std::u16string& keyPath,
                                   const std::u16string& name, const std::u16string& value) {
    return Write(hive, false,
                 [&](Tree& t) { return SetValue(t, keyPath, name, RegType::String, value); });
}

RegStatus RegistryStore::SetDword(Hive hive, const std::u16string& keyPath,
                                  const std::u16string& name, std::uint32_t value) {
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

RegStatus RegistryStore::GetString(Hive hive, const std::u16string& keyPath,
                                   const std::u16string& name, std::u16string* value) const {
    return Read(hive, [&](const Tree& t) {
        const Key* k = Find(t.root, keyPath);
        if (!k) return RegStatus::NotFound;
        const RegValue* v = FindValue(const_cast<Key&>(*k), name);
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
        if (values) *values = k->values;
        return RegStatus::Ok;
    });
}

RegStatus RegistryStore::DeleteKey(Hive hive, const std::u16string& keyPath) {
    return Write(hive, false, [&](Tree& t) {
        auto parts = SplitPath(keyPath);
        if (parts.empty()) return RegStatus::NotFound;
        Key* parent = &t.root;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            parent = Child(*parent, parts[i]);
            if (!parent) return RegStatus::NotFound;
        }
        auto& ch = parent->children;
        for (auto it = ch.begin(); it != ch.end(); ++it) {
            if (SameName((*it)->name, parts.back())) {
                ch.erase(it);
                return RegStatus::Ok;
            }
        }
        return RegStatus::NotFound;
    });
}

RegStatus RegistryStore::DeleteValue(Hive hive, const std::u16string& keyPath,
                                     const std::u16string& name) {
    return Write(hive, false, [&](Tree& t) {
        Key* k = const_cast<Key*>(Find(t.root, keyPath));
        if (!k) return RegStatus::NotFound;
        for (auto it = k->values.begin(); it != k->values.end(); ++it) {
            if (SameName(it->name, name)) {
                k->values.erase(it);
                return RegStatus::Ok;
            }
        }
        return RegStatus::NotFound;
    });
}

}  // namespace jov::platform
