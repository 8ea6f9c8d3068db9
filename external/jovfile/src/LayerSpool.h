#pragma once
// The encoded layers of a job being written, kept in an unlinked temporary
// file instead of memory: memory grows with the layers in flight, never
// with the number of layers. Not thread-safe; the container's lock guards it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace jovfile {

class LayerSpool {
  public:
    LayerSpool() = default;
    ~LayerSpool();
    LayerSpool(const LayerSpool&) = delete;
    LayerSpool& operator=(const LayerSpool&) = delete;

    /// Appends one layer's payload; the file is made in folder (or the
    /// system's temporary folder) on the first call. False when it cannot
    /// be written.
    bool Append(int32_t layerIndex, const std::vector<unsigned char>& payload,
                const std::string& folder);
    bool Has(int32_t layerIndex) const { return where_.count(layerIndex) != 0; }
    std::size_t Size() const { return where_.size(); }
    /// The payload of a layer written before; false when missing or unreadable.
    bool Read(int32_t layerIndex, std::vector<unsigned char>& payload) const;
    /// The layer indices in ascending order.
    std::vector<int32_t> Indices() const;
    /// Closes and forgets everything.
    void Clear();

  private:
    struct Extent {
        uint64_t offset = 0;
        uint64_t length = 0;
    };
    int fd_ = -1;
    uint64_t end_ = 0;
    std::map<int32_t, Extent> where_;
};

}  // namespace jovfile
