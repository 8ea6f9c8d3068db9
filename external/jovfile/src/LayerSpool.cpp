/*
 * Keeps byte blocks back to back in one temporary file and remembers each one's offset and length
 * by layer index. The first append makes the file, later ones write at end_, and a read looks up
 * the extent and fetches just that range. Explicit offsets leave the descriptor's own position out
 * of play.
 */
#include "LayerSpool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace jovfile {

LayerSpool::~LayerSpool() {
    Clear();
}

void LayerSpool::Clear() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    end_ = 0;
    where_.clear();
}

bool LayerSpool::Append(int32_t layerIndex, const std::vector<unsigned char>& payload,
                        const std::string& folder) {
    if (fd_ < 0) {
        std::error_code ec;
        std::filesystem::path dir = folder.empty() ? std::filesystem::temp_directory_path(ec)
                                                   : std::filesystem::path(folder);
        if (dir.empty()) dir = "/tmp";
        // mkstemp writes the real name over the six X characters, so it needs this mutable copy.
        std::string name = (dir / ".jovfile-layers.XXXXXX").string();
        fd_ = ::mkstemp(name.data());
        if (fd_ < 0) return false;
        // Unlinked at once: nothing is left behind, whatever ends the job.
        ::unlink(name.c_str());
    }
    std::size_t done = 0;
    while (done < payload.size()) {
        const ssize_t n = ::pwrite(fd_, payload.data() + done, payload.size() - done,
                                   static_cast<off_t>(end_ + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    // Recorded after the last byte, so a failed append changes neither the map nor end_. Payloads
    // of 10 and 11 bytes get {0, 10} and {10, 11}.
    where_[layerIndex] = Extent{end_, payload.size()};
    end_ += payload.size();
    return true;
}

bool LayerSpool::Read(int32_t layerIndex, std::vector<unsigned char>& payload) const {
    const auto e = where_.find(layerIndex);
    if (e == where_.end() || fd_ < 0) return false;
    payload.resize(e->second.length);
    std::size_t done = 0;
    while (done < payload.size()) {
        const ssize_t n = ::pread(fd_, payload.data() + done, payload.size() - done,
                                  static_cast<off_t>(e->second.offset + done));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ends inside the extent.
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

std::vector<int32_t> LayerSpool::Indices() const {
    std::vector<int32_t> indices;
    indices.reserve(where_.size());
    for (const auto& [index, extent] : where_) indices.push_back(index);
    return indices;
}

}  // namespace jovfile
