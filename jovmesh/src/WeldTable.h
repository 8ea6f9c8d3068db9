#pragma once
// Maps (grid cell, 64-bit vertex key) to a vertex index. One open-addressing
// table stands in for one ordered map per grid cell: two corners weld exactly
// when cell and key are equal, which is all the per-cell maps decide.
#include <cstdint>
#include <vector>

namespace jovmesh {

class WeldTable {
  public:
    explicit WeldTable(std::size_t expected);
    /// The index stored for (cell, key), or stores candidate and returns it.
    std::int32_t FindOrInsert(std::uint32_t cell, std::uint64_t key, std::int32_t candidate);

  private:
    struct Slot {
        std::uint64_t key;
        std::uint32_t cell;
        std::int32_t value;  // -1 for an empty slot
    };
    void Grow();
    static std::uint64_t Hash(std::uint32_t cell, std::uint64_t key);

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    std::size_t mask_ = 0;
};

}  // namespace jovmesh
