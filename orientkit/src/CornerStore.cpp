#include "CornerStore.h"

#include <algorithm>
#include <numeric>

#include "Rounding.h"

namespace jov::orient {

bool SamePointKey(const Vec3& a, const Vec3& b) {
    std::array<std::int64_t, 3> ka, kb;
    const bool ca = CompactPointKey(a, ka), cb = CompactPointKey(b, kb);
    if (ca && cb) return ka == kb;
    // A compact key and a text key never print alike (see PointKeySet).
    if (ca != cb) return false;
    return MakePointKey(a) == MakePointKey(b);
}

int CornerStore::AddSlot(int keyIndex) {
    slots_.push_back(Slot{keyIndex});
    return static_cast<int>(slots_.size() - 1);
}

bool CornerStore::HasCorner(const Slot& slot, const Vec3& p) const {
    for (std::int32_t e = slot.head; e >= 0; e = next_[static_cast<std::size_t>(e)])
        if (SamePointKey(corners_[static_cast<std::size_t>(e)], p)) return true;
    return false;
}

void CornerStore::AddCorner(int index, const Vec3& p) {
    Slot& slot = slots_[Index(index)];
    if (slot.count < kScanLimit) {
        if (HasCorner(slot, p)) return;
    } else {
        auto [it, made] = largeSlots_.try_emplace(index);
        if (made)
            for (std::int32_t e = slot.head; e >= 0; e = next_[static_cast<std::size_t>(e)])
                it->second.Insert(corners_[static_cast<std::size_t>(e)]);
        if (!it->second.Insert(p)) return;
    }
    const auto entry = static_cast<std::int32_t>(corners_.size());
    corners_.push_back(p);
    next_.push_back(-1);
    if (slot.tail >= 0)
        next_[static_cast<std::size_t>(slot.tail)] = entry;
    else
        slot.head = entry;
    slot.tail = entry;
    ++slot.count;
}

std::vector<Vec3> CornerStore::Corners(int index) const {
    std::vector<Vec3> list;
    const Slot& slot = slots_[Index(index)];
    list.reserve(slot.count);
    for (std::int32_t e = slot.head; e >= 0; e = next_[static_cast<std::size_t>(e)])
        list.push_back(corners_[static_cast<std::size_t>(e)]);
    return list;
}

void CornerStore::FirstTwoCorners(int index, Vec3& first, Vec3& second) const {
    const Slot& slot = slots_[Index(index)];
    first = corners_[static_cast<std::size_t>(slot.head)];
    second = corners_[static_cast<std::size_t>(next_[static_cast<std::size_t>(slot.head)])];
}

void CornerStore::Matrix(int index, Points& out) const {
    const Slot& slot = slots_[Index(index)];
    if (slot.outlineBegin >= 0) {
        out.resize(3, static_cast<Eigen::Index>(slot.outlineCount));
        for (std::uint32_t j = 0; j < slot.outlineCount; ++j)
            out.col(j) = outlines_[static_cast<std::size_t>(slot.outlineBegin) + j];
        return;
    }
    out.resize(3, static_cast<Eigen::Index>(slot.count));
    Eigen::Index j = 0;
    for (std::int32_t e = slot.head; e >= 0; e = next_[static_cast<std::size_t>(e)])
        out.col(j++) = corners_[static_cast<std::size_t>(e)];
}

void CornerStore::SetOutline(int index, const Points& vertices) {
    Slot& slot = slots_[Index(index)];
    slot.outlineBegin = static_cast<std::int32_t>(outlines_.size());
    slot.outlineCount = static_cast<std::uint32_t>(vertices.cols());
    for (Eigen::Index j = 0; j < vertices.cols(); ++j) outlines_.push_back(vertices.col(j));
}

Points CornerStore::CollectOutlinePoints(const std::vector<std::string>& keyTexts) const {
    std::vector<int> order(slots_.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [this, &keyTexts](int a, int b) {
        return keyTexts[static_cast<std::size_t>(slots_[Index(a)].keyIndex)] <
               keyTexts[static_cast<std::size_t>(slots_[Index(b)].keyIndex)];
    });
    std::size_t columns = 0;
    for (const Slot& s : slots_) columns += s.outlineBegin >= 0 ? s.outlineCount : s.count;
    PointKeySet keys;
    keys.Reserve(columns);
    std::vector<Vec3> list;
    list.reserve(columns / 2);
    const auto add = [&](const Vec3& p) {
        if (keys.Insert(p * 10.0)) list.push_back(p);
    };
    for (int index : order) {
        const Slot& slot = slots_[Index(index)];
        if (slot.outlineBegin >= 0) {
            for (std::uint32_t j = 0; j < slot.outlineCount; ++j)
                add(outlines_[static_cast<std::size_t>(slot.outlineBegin) + j]);
        } else {
            for (std::int32_t e = slot.head; e >= 0; e = next_[static_cast<std::size_t>(e)])
                add(corners_[static_cast<std::size_t>(e)]);
        }
    }
    return ListToMatrix(list);
}

void CornerStore::Release() {
    ReleaseStorage(slots_);
    ReleaseStorage(corners_);
    ReleaseStorage(next_);
    std::unordered_map<int, PointKeySet>().swap(largeSlots_);
    ReleaseStorage(outlines_);
}

}  // namespace jov::orient
