#pragma once
// The corners of the candidate base planes of one hull, without a container
// per candidate: one slot per candidate key, its unique corners chained
// through one shared array in order of first appearance, and, once a facet is
// outlined, its outline vertices in a second shared array. Corners are the
// same within a slot exactly when their point keys (MakePointKey) are equal.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "OrientModel.h"
#include "PointKeySet.h"

namespace jov::orient {

class CornerStore {
  public:
    /// A new empty slot named by entry keyIndex of the caller's key list;
    /// returns its index.
    int AddSlot(int keyIndex);
    int SlotCount() const { return static_cast<int>(slots_.size()); }
    int KeyIndex(int slot) const { return slots_[Index(slot)].keyIndex; }

    /// An empty store filled at once: slots 0 .. slotCount - 1, slot s named
    /// by key index s, triangle t's corners going to slot slotOf[t]; the same
    /// as AddSlot for each slot in turn and AddCorner for every corner in
    /// triangle order. Shared among the threads of the OpenMP runtime.
    void Fill(std::size_t slotCount, const std::vector<std::uint32_t>& slotOf,
              const std::vector<Triangle>& triangles);
    /// Appends p to the slot's corners unless a corner of the same key is there.
    void AddCorner(int slot, const Vec3& p);
    std::size_t CornerCount(int slot) const { return slots_[Index(slot)].count; }
    /// The slot's corners in order of first appearance.
    std::vector<Vec3> Corners(int slot) const;
    /// The first two corners (a slot with at least two).
    void FirstTwoCorners(int slot, Vec3& first, Vec3& second) const;

    /// The slot's corner matrix: its outline vertices once set, else its corners.
    void Matrix(int slot, Points& out) const;
    void SetOutline(int slot, const Points& vertices);
    /// SetOutline for each (slot, vertex count) in turn, their vertices one
    /// after the other in vertices.
    void AppendOutlines(const std::vector<std::pair<int, std::uint32_t>>& outlines,
                        std::vector<Vec3>&& vertices);
    /// Room for n outline vertices in all.
    void ReserveOutlines(std::size_t n) { outlines_.reserve(n); }

    /// The unique points (keys of ten times the point) of all corner matrices,
    /// slots in byte-wise order of their key texts (keys: the key list that
    /// AddSlot named entries of), columns in order.
    Points CollectOutlinePoints(const std::vector<std::string>& keys) const;

    /// Frees everything.
    void Release();

  private:
    static std::size_t Index(int slot) { return static_cast<std::size_t>(slot); }
    struct Slot {
        std::int32_t keyIndex = 0;
        std::int32_t head = -1, tail = -1;
        std::uint32_t count = 0;
        std::int32_t outlineBegin = -1;
        std::uint32_t outlineCount = 0;
    };
    // Above this many corners a slot's keys go into a set of their own.
    static constexpr std::uint32_t kScanLimit = 16;
    bool HasCorner(const Slot& slot, const Vec3& p) const;

    std::vector<Slot> slots_;
    std::vector<Vec3> corners_;
    std::vector<std::int32_t> next_;
    std::unordered_map<int, PointKeySet> largeSlots_;
    std::vector<Vec3> outlines_;
};

/// Whether two points have equal key texts (MakePointKey).
bool SamePointKey(const Vec3& a, const Vec3& b);

}  // namespace jov::orient
