#pragma once
// The parts of a 3MF package as read through libzip (as lib3mf reads it):
// the archive, the model parts its relationships and names give, and one
// part streamed in chunks.
#include <zip.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace ThreemfPackageParts {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

enum class Streamed { kWhole, kUnreadable, kCancelled };

/// Null when the path is no zip archive.
Archive Open(const std::string& pathUtf8);
/// The entries of the model parts: those the relationships name and any
/// other part ending in ".model". rootEntry (may be null) gets the first
/// part the relationships name that the archive holds, -1 for none.
std::set<zip_uint64_t> ModelParts(zip_t* archive, zip_int64_t* rootEntry = nullptr);
/// The inflated size of entry; false when the directory does not give it.
bool EntrySize(zip_t* archive, zip_uint64_t entry, std::uint64_t& size);
/// Streams entry through feed in chunks of a megabyte; keepGoing (may be
/// null) is asked first and every few megabytes, false cancels. Unreadable
/// when the entry cannot be read whole, holds more than size bytes or feed
/// refuses a chunk.
Streamed Stream(zip_t* archive, zip_uint64_t entry, std::uint64_t size,
                const std::function<bool(const char*, std::size_t)>& feed,
                const std::function<bool()>& keepGoing);

}  // namespace ThreemfPackageParts
