/*
 * Finds the model parts of a 3MF zip archive and reads its entries piece by piece. Candidates come
 * from two sources, the targets in the package's relationships and the names ending in ".model",
 * and a set of entry indices merges them. The relationships are read with the same size lookup and
 * chunked streaming that callers use for the model parts. Archive and entry handles are held by
 * unique_ptr, so an early return closes them.
 */
#include "JovFile/ThreemfPackageParts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "JovFile/ThreemfXmlScanner.h"

namespace ThreemfPackageParts {

namespace {

constexpr std::size_t kChunkBytes = 1u << 20;
/// keepGoing is asked after this many chunks.
constexpr int kChunksPerQuestion = 8;
/// The package's relationships are small; a larger part is no package of ours.
constexpr std::uint64_t kMostRelationshipBytes = 16u << 20;

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ArchiveFile = std::unique_ptr<zip_file_t, FileCloser>;

bool EndsWithNoCase(const std::string& text, const std::string& end) {
    // The three-iterator std::equal below would run past the start of a shorter text without this
    // test.
    if (text.size() < end.size()) return false;
    return std::equal(end.rbegin(), end.rend(), text.rbegin(), [](char a, char b) {
        // The casts matter because std::tolower is undefined for negative values, which a plain
        // char can hold for non-ASCII bytes.
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

/// A part name of a relationship's target: without the leading "/", with
/// percent escapes decoded.
std::string PartName(const std::string& target) {
    std::string name;
    for (std::size_t i = target[0] == '/' ? 1 : 0; i < target.size(); ++i) {
        int value = 0;
        // A percent sign is decoded only when two hex digits follow; the pointer test makes sure
        // both were consumed. "/3D/my%20part.model" becomes "3D/my part.model", while "%2G" is
        // copied as it stands.
        if (target[i] == '%' && i + 2 < target.size() &&
            std::from_chars(target.data() + i + 1, target.data() + i + 3, value, 16).ptr ==
                target.data() + i + 3) {
            name += char(value);
            i += 2;
        } else {
            name += target[i];
        }
    }
    return name;
}

/// The model parts that the package's relationships name.
std::vector<std::string> RootModelParts(zip_t* archive) {
    std::vector<std::string> parts;
    const zip_int64_t entry = zip_name_locate(archive, "_rels/.rels", ZIP_FL_NOCASE);
    std::uint64_t size = 0;
    // With relationships missing, of unknown size or too large, the list stays empty and
    // ModelParts goes by the entry names alone.
    if (entry < 0 || !EntrySize(archive, zip_uint64_t(entry), size) ||
        size > kMostRelationshipBytes) {
        return parts;
    }
    ThreemfXmlScanner scanner({"Relationship"}, [&](const ThreemfXmlScanner::Tag& tag) {
        if (tag.isEnd) return true;
        const auto type = ThreemfXmlScanner::Attribute(tag.attributes, "Type");
        const auto target = ThreemfXmlScanner::Attribute(tag.attributes, "Target");
        if (type && target && !target->empty() && EndsWithNoCase(*type, "/3dmodel"))
            parts.push_back(PartName(*target));
        return true;
    });
    // The outcome is not looked at: targets found before a read error are kept. No question is
    // asked in between, as the size is already bounded.
    Stream(
        archive, zip_uint64_t(entry), size,
        [&](const char* data, std::size_t bytes) { return scanner.Feed(data, bytes); }, nullptr);
    return parts;
}

}  // namespace

Archive Open(const std::string& pathUtf8) {
    int error = 0;
    return Archive(zip_open(pathUtf8.c_str(), ZIP_RDONLY, &error));
}

std::set<zip_uint64_t> ModelParts(zip_t* archive, zip_int64_t* rootEntry) {
    if (rootEntry) *rootEntry = -1;
    std::set<zip_uint64_t> parts;
    for (const std::string& name : RootModelParts(archive)) {
        const zip_int64_t entry = zip_name_locate(archive, name.c_str(), ZIP_FL_NOCASE);
        if (entry < 0) continue;
        // The first match is kept separately because the set orders entries by index and loses the
        // order of the relationships.
        if (rootEntry && *rootEntry < 0) *rootEntry = entry;
        parts.insert(zip_uint64_t(entry));
    }
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* name = zip_get_name(archive, zip_uint64_t(i), 0);
        if (name && EndsWithNoCase(name, ".model")) parts.insert(zip_uint64_t(i));
    }
    return parts;
}

bool EntrySize(zip_t* archive, zip_uint64_t entry, std::uint64_t& size) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // libzip marks in valid which fields it filled in, so size may be used only when its bit is
    // set.
    if (zip_stat_index(archive, entry, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return false;
    size = stat.size;
    return true;
}

Streamed Stream(zip_t* archive, zip_uint64_t entry, std::uint64_t size,
                const std::function<bool(const char*, std::size_t)>& feed,
                const std::function<bool()>& keepGoing) {
    if (keepGoing && !keepGoing()) return Streamed::kCancelled;
    ArchiveFile file(zip_fopen_index(archive, entry, 0));
    if (!file) return Streamed::kUnreadable;
    // The one buffer is reused for each read, so feed must take what it needs from the data before
    // it returns.
    std::vector<char> chunk(kChunkBytes);
    std::uint64_t total = 0;
    // Counting starts at 1 because keepGoing was already asked before the entry was opened; the
    // next question follows the eighth chunk.
    for (int chunks = 1;; ++chunks) {
        const zip_int64_t n = zip_fread(file.get(), chunk.data(), chunk.size());
        if (n < 0) return Streamed::kUnreadable;
        if (n == 0) break;
        total += std::uint64_t(n);
        // libzip stops at the directory's size; more would be a lie.
        if (total > size || !feed(chunk.data(), std::size_t(n))) return Streamed::kUnreadable;
        if (chunks % kChunksPerQuestion == 0 && keepGoing && !keepGoing())
            return Streamed::kCancelled;
    }
    return Streamed::kWhole;
}

}  // namespace ThreemfPackageParts
