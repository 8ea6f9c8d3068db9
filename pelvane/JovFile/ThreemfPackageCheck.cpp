/*
 * Decides whether a 3MF package is small enough to be read in full, without building any object.
 * Check opens the archive, collects the model parts and adds up their directory sizes, so that the
 * memory question is settled before anything is inflated. Only then is each part streamed through
 * an XML scanner whose tags feed a component graph, and the graph is measured against the limits.
 * The first part that does not fit decides the result.
 */
#include "JovFile/ThreemfPackageCheck.h"

#include <QDebug>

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
#include "JovFile/ThreemfPackageParts.h"
#include "JovFile/ThreemfXmlScanner.h"

namespace {

using Result = ThreemfPackageCheck::Result;
namespace Parts = ThreemfPackageParts;

/// An id as lib3mf's number reading takes it: leading spaces and digits,
/// whatever follows. None without digits.
std::optional<std::int64_t> ParseId(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const char* p = text->data();
    const char* const end = p + text->size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    // std::from_chars takes a minus sign but no plus, so a plus is stepped over by hand. " +12abc"
    // gives 12; a number too large for 64 bits gives none.
    if (p < end && *p == '+') ++p;
    std::int64_t id = 0;
    if (std::from_chars(p, end, id).ec != std::errc()) return std::nullopt;
    return id;
}

Result FromStreamed(Parts::Streamed streamed) {
    switch (streamed) {
        case Parts::Streamed::kWhole:
            // A whole read only means that nothing has gone wrong so far. CheckModelPart still has
            // to measure the graph before the part really fits.
            return Result::kFits;
        case Parts::Streamed::kCancelled:
            return Result::kCancelled;
        default:
            return Result::kUnreadable;
    }
}

/// Scans one model part into a graph and measures its trees.
Result CheckModelPart(zip_t* archive, zip_uint64_t entry, std::uint64_t size,
                      const ThreemfPackageCheck::Limits& limits,
                      const std::function<bool()>& keepGoing) {
    // The graph belongs to this one part, so ids need to be unique only within it and the limits
    // apply to each part separately.
    ThreemfComponentGraph graph;
    // An object whose id cannot be read still has its tree measured.
    std::int64_t unnamed = INT64_MIN;
    // Returning false from the tag handler stops the scan; this flag keeps the refusal so that it
    // is reported as unreadable after streaming.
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
                // An empty element has no end tag of its own to close the object, so it is closed
                // here. Otherwise later components could be booked to it.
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
    const Result streamed = FromStreamed(Parts::Stream(
        archive, entry, size,
        [&](const char* data, std::size_t bytes) { return scanner.Feed(data, bytes); }, keepGoing));
    // Cancellation and read errors come first, because the graph is then incomplete and its
    // measurements would mean nothing.
    if (streamed != Result::kFits) return streamed;
    if (!usable || !scanner.Finish()) return Result::kUnreadable;
    return graph.FitsWithin(limits.mostObjects, limits.mostLevels) ? Result::kFits
                                                                   : Result::kTreeTooLarge;
}

}  // namespace

ThreemfPackageCheck::Limits ThreemfPackageCheck::DefaultLimits() {
    Limits limits;
    // Both limits come from the parser's own constants, so a change there moves this check along
    // with it.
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
    const Parts::Archive archive = Parts::Open(pathUtf8);
    if (!archive) return Result::kUnreadable;

    // The parts the relationships name, and any other model part: a part
    // not scanned is a part not checked.
    const std::set<zip_uint64_t> parts = Parts::ModelParts(archive.get());

    // Sizes are collected for all parts before any is scanned, because the memory test needs their
    // sum.
    std::vector<std::pair<zip_uint64_t, std::uint64_t>> sizes;
    std::uint64_t inflated = 0;
    for (const zip_uint64_t entry : parts) {
        std::uint64_t size = 0;
        if (!Parts::EntrySize(archive.get(), entry, size)) return Result::kUnreadable;
        sizes.emplace_back(entry, size);
        // The sum sticks at the largest value instead of wrapping round, since a wrapped total
        // could look small. With 10 left to the maximum, a size of 20 gives UINT64_MAX.
        inflated = size > UINT64_MAX - inflated ? UINT64_MAX : inflated + size;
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
