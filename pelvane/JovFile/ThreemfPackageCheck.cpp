#include "JovFile/ThreemfPackageCheck.h"

#include <QDebug>

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "Common/PhysicalMemoryChecker.h"
#include "JovFile/ThreemfComponentGraph.h"
#include "JovFile/ThreemfObjectParser.h"
#include "JovFile/ThreemfXmlScanner.h"

namespace {

using Result = ThreemfPackageCheck::Result;

constexpr std::size_t kChunkBytes = 1u << 20;
/// keepGoing is asked after this many chunks.
constexpr int kChunksPerQuestion = 8;
/// The package's relationships are small; a larger part is no package of ours.
constexpr std::uint64_t kMostRelationshipBytes = 16u << 20;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ArchiveFile = std::unique_ptr<zip_file_t, FileCloser>;

bool EndsWithNoCase(const std::string& text, const std::string& end) {
    if (text.size() < end.size()) return false;
    return std::equal(end.rbegin(), end.rend(), text.rbegin(), [](char a, char b) {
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

/// An id as lib3mf's number reading takes it: leading spaces and digits,
/// whatever follows. None without digits.
std::optional<std::int64_t> ParseId(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const char* p = text->data();
    const char* const end = p + text->size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    if (p < end && *p == '+') ++p;
    std::int64_t id = 0;
    if (std::from_chars(p, end, id).ec != std::errc()) return std::nullopt;
    return id;
}

/// Streams entry through feed; false when it cannot be read whole.
Result StreamEntry(zip_t* archive, zip_uint64_t entry, std::uint64_t size,
                   const std::function<bool(const char*, std::size_t)>& feed,
                   const std::function<bool()>& keepGoing) {
    if (keepGoing && !keepGoing()) return Result::kCancelled;
    ArchiveFile file(zip_fopen_index(archive, entry, 0));
    if (!file) return Result::kUnreadable;
    std::vector<char> chunk(kChunkBytes);
    std::uint64_t total = 0;
    for (int chunks = 1;; ++chunks) {
        const zip_int64_t n = zip_fread(file.get(), chunk.data(), chunk.size());
        if (n < 0) return Result::kUnreadable;
        if (n == 0) break;
        total += std::uint64_t(n);
        // libzip stops at the directory's size; more would be a lie.
        if (total > size || !feed(chunk.data(), std::size_t(n))) return Result::kUnreadable;
        if (chunks % kChunksPerQuestion == 0 && keepGoing && !keepGoing())
            return Result::kCancelled;
    }
    return Result::kFits;
}

/// The model parts that the package's relationships name.
std::vector<std::string> RootModelParts(zip_t* archive) {
    std::vector<std::string> parts;
    const zip_int64_t entry = zip_name_locate(archive, "_rels/.rels", ZIP_FL_NOCASE);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (entry < 0 || zip_stat_index(archive, zip_uint64_t(entry), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE) || stat.size > kMostRelationshipBytes) {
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
    StreamEntry(
        archive, zip_uint64_t(entry), stat.size,
        [&](const char* data, std::size_t size) { return scanner.Feed(data, size); }, nullptr);
    return parts;
}

/// Scans one model part into a graph and measures its trees.
Result CheckModelPart(zip_t* archive, zip_uint64_t entry, std::uint64_t size,
                      const ThreemfPackageCheck::Limits& limits,
                      const std::function<bool()>& keepGoing) {
    ThreemfComponentGraph graph;
    // An object whose id cannot be read still has its tree measured.
    std::int64_t unnamed = INT64_MIN;
    bool usable = true;
    ThreemfXmlScanner scanner(
        {"object", "component", "item"}, [&](const ThreemfXmlScanner::Tag& tag) {
            if (tag.localName == "object") {
                if (tag.isEnd) {
                    graph.EndObject();
                    return true;
                }
                const auto id = ParseId(ThreemfXmlScanner::Attribute(tag.attributes, "id"));
                // A repeated id: lib3mf refuses the file, and the trees
                // cannot be told apart.
                if (!graph.AddObject(id ? *id : unnamed++)) {
                    usable = false;
                    return false;
                }
                if (tag.isEmpty) graph.EndObject();
                return true;
            }
            if (tag.isEnd) return true;
            const auto child = ParseId(ThreemfXmlScanner::Attribute(tag.attributes, "objectid"));
            if (!child) return true;  // lib3mf refuses such a reference itself
            if (tag.localName == "component")
                graph.AddComponent(*child);
            else
                graph.AddBuildItem(*child);
            return true;
        });
    const Result streamed = StreamEntry(
        archive, entry, size,
        [&](const char* data, std::size_t bytes) { return scanner.Feed(data, bytes); }, keepGoing);
    if (streamed != Result::kFits) return streamed;
    if (!usable || !scanner.Finish()) return Result::kUnreadable;
    return graph.FitsWithin(limits.mostObjects, limits.mostLevels) ? Result::kFits
                                                                   : Result::kTreeTooLarge;
}

}  // namespace

ThreemfPackageCheck::Limits ThreemfPackageCheck::DefaultLimits() {
    Limits limits;
    limits.mostObjects = ThreemfObjectParser::kMostObjects;
    limits.mostLevels = ThreemfObjectParser::kMostLevels;
    limits.memorySufficient = [](std::uint64_t bytes) {
        return PhysicalMemoryChecker::IsMemorySufficient(bytes);
    };
    return limits;
}

ThreemfPackageCheck::Result ThreemfPackageCheck::Check(const std::string& pathUtf8,
                                                       const Limits& limits,
                                                       const std::function<bool()>& keepGoing) {
    int error = 0;
    const Archive archive(zip_open(pathUtf8.c_str(), ZIP_RDONLY, &error));
    if (!archive) return Result::kUnreadable;

    // The parts the relationships name, and any other model part: a part
    // not scanned is a part not checked.
    std::set<zip_uint64_t> parts;
    for (const std::string& name : RootModelParts(archive.get())) {
        const zip_int64_t entry = zip_name_locate(archive.get(), name.c_str(), ZIP_FL_NOCASE);
        if (entry >= 0) parts.insert(zip_uint64_t(entry));
    }
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* name = zip_get_name(archive.get(), zip_uint64_t(i), 0);
        if (name && EndsWithNoCase(name, ".model")) parts.insert(zip_uint64_t(i));
    }

    std::vector<std::pair<zip_uint64_t, std::uint64_t>> sizes;
    std::uint64_t inflated = 0;
    for (const zip_uint64_t entry : parts) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), entry, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return Result::kUnreadable;
        sizes.emplace_back(entry, stat.size);
        inflated = stat.size > UINT64_MAX - inflated ? UINT64_MAX : inflated + stat.size;
    }
    if (limits.memorySufficient && !limits.memorySufficient(inflated)) {
        qWarning() << "3MF model parts inflate to" << inflated << "bytes: not enough memory.";
        return Result::kNotEnoughMemory;
    }
    for (const auto& [entry, size] : sizes) {
        const Result result = CheckModelPart(archive.get(), entry, size, limits, keepGoing);
        if (result == Result::kTreeTooLarge) {
            qWarning() << "3MF object tree too large: more than" << limits.mostObjects
                       << "objects or" << limits.mostLevels << "levels.";
        }
        if (result != Result::kFits) return result;
    }
    return Result::kFits;
}
