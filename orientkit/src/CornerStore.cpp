/*
 * Keeps for each slot a list of distinct corners in insertion order, and possibly an outline that
 * stands in for it. The lists share two arrays: next_ holds, for each entry of corners_, the index
 * of the following one in the same slot, or -1. Lists grow corner by corner or are built in one go
 * by Fill; outlines are attached afterwards, and the collection at the end merges the slots into
 * one matrix of distinct points. An outline attached after that is not in the matrix.
 */
#include "CornerStore.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>

#include "Rounding.h"
#include "platform/HugePages.h"
#include "platform/PieceSort.h"

namespace jov::orient {

// Corners are equal when their keys are. The integer keys are compared if both points have one,
// the texts only if neither has.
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

// Short lists are scanned for an equal corner; from kScanLimit corners on a key set answers
// instead, which spares large facets a full scan per corner.
void CornerStore::AddCorner(int index, const Vec3& p) {
    Slot& slot = slots_[Index(index)];
    if (slot.count < kScanLimit) {
        if (HasCorner(slot, p)) return;
    } else {
        // The set is filled from the list the first time it is needed, which also serves slots
        // made by Fill; later corners go into both.
        auto [it, made] = largeSlots_.try_emplace(index);
        if (made)
            for (std::int32_t e = slot.head; e >= 0; e = next_[static_cast<std::size_t>(e)])
                it->second.Insert(corners_[static_cast<std::size_t>(e)]);
        if (!it->second.Insert(p)) return;
    }
    // corners_ and next_ grow together, so one index serves both. Appending at the tail keeps
    // insertion order: if slots 0 and 1 take turns, slot 0 owns entries 0 and 2, and next_[0] is
    // 2.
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

// Replaces the whole content. Each slot lists its corners in triangle order, as AddCorner would
// one by one. Every slotOf value must be below slotCount, since it is used as an index unchecked.
void CornerStore::Fill(std::size_t slotCount, const std::vector<std::uint32_t>& slotOf,
                       const std::vector<Triangle>& triangles) {
    Release();
    const std::size_t count = std::min(slotOf.size(), triangles.size());
    // The triangles of each slot, in order.
    std::vector<std::uint32_t> begin(slotCount + 1, 0);
    // A counting sort: slotOf {1, 0, 1} makes begin {0, 1, 3} and members {1, 0, 2}, that is
    // triangle 1 in slot 0, triangles 0 and 2 in slot 1.
    for (std::size_t t = 0; t < count; ++t) ++begin[slotOf[t] + 1];
    for (std::size_t s = 0; s < slotCount; ++s) begin[s + 1] += begin[s];
    std::vector<std::uint32_t> members;
    platform::ReserveOnHugePages(members, count);
    members.resize(count);
    {
        std::vector<std::uint32_t> at(begin.begin(), begin.end() - 1);
        for (std::size_t t = 0; t < count; ++t)
            members[at[slotOf[t]]++] = static_cast<std::uint32_t>(t);
    }
    // Each slot's unique corners, counted first and then written in place.
    const auto uniqueCorners = [&](std::size_t s, Vec3* out, PointKeySet& keys) {
        // Follows the rule of AddCorner, but out must already have the room. keys passes from slot
        // to slot on a thread, so it is emptied when a slot first reaches the limit.
        std::uint32_t n = 0;
        bool large = false;
        for (std::uint32_t m = begin[s]; m < begin[s + 1]; ++m)
            for (const Vec3& p : triangles[members[m]].c) {
                if (n < kScanLimit) {
                    bool seen = false;
                    for (std::uint32_t k = 0; k < n && !seen; ++k) seen = SamePointKey(out[k], p);
                    if (seen) continue;
                } else {
                    if (!large) {
                        large = true;
                        keys.Clear();
                        for (std::uint32_t k = 0; k < n; ++k) keys.Insert(out[k]);
                    }
                    if (!keys.Insert(p)) continue;
                }
                out[n++] = p;
            }
        return n;
    };
    std::vector<std::uint32_t> unique(slotCount + 1, 0);
    const auto slots = static_cast<std::ptrdiff_t>(slotCount);
#pragma omp parallel if (count >= 65536)
    {
        PointKeySet keys;
        std::vector<Vec3> scratch;
#pragma omp for schedule(dynamic, 4096)
        for (std::ptrdiff_t s = 0; s < slots; ++s) {
            const auto i = static_cast<std::size_t>(s);
            scratch.resize(3 * std::size_t{begin[i + 1] - begin[i]});
            unique[i + 1] = uniqueCorners(i, scratch.data(), keys);
        }
    }
    for (std::size_t s = 0; s < slotCount; ++s) unique[s + 1] += unique[s];
    platform::ReserveOnHugePages(slots_, slotCount);
    platform::ReserveOnHugePages(corners_, unique[slotCount]);
    platform::ReserveOnHugePages(next_, unique[slotCount]);
    // The arrays get their final size before the threads write to them, because growth could move
    // the elements meanwhile.
    slots_.resize(slotCount);
    corners_.resize(unique[slotCount]);
    next_.resize(unique[slotCount]);
#pragma omp parallel if (count >= 65536)
    {
        PointKeySet keys;
#pragma omp for schedule(dynamic, 4096)
        for (std::ptrdiff_t s = 0; s < slots; ++s) {
            const auto i = static_cast<std::size_t>(s);
            // The second run over the same triangles finds the same n, so each slot exactly fills
            // its own stretch, from unique[i] to unique[i + 1].
            const std::uint32_t at = unique[i];
            const std::uint32_t n = uniqueCorners(i, corners_.data() + at, keys);
            // Entries of a slot are neighbours here: at = 7 and n = 3 give the links 8, 9 and -1.
            for (std::uint32_t k = 0; k < n; ++k)
                next_[at + k] = k + 1 < n ? static_cast<std::int32_t>(at + k + 1) : -1;
            Slot& slot = slots_[i];
            slot = Slot{static_cast<std::int32_t>(s)};
            slot.count = n;
            if (n > 0) {
                slot.head = static_cast<std::int32_t>(at);
                slot.tail = static_cast<std::int32_t>(at + n - 1);
            }
        }
    }
}

std::vector<Vec3> CornerStore::Corners(int index) const {
    std::vector<Vec3> list;
    const Slot& slot = slots_[Index(index)];
    list.reserve(slot.count);
    for (std::int32_t e = slot.head; e >= 0; e = next_[static_cast<std::size_t>(e)])
        list.push_back(corners_[static_cast<std::size_t>(e)]);
    return list;
}

// The slot must hold at least two corners; the head and its link are used as indices unchecked.
void CornerStore::FirstTwoCorners(int index, Vec3& first, Vec3& second) const {
    const Slot& slot = slots_[Index(index)];
    first = corners_[static_cast<std::size_t>(slot.head)];
    second = corners_[static_cast<std::size_t>(next_[static_cast<std::size_t>(slot.head)])];
}

// An outline counts as soon as outlineBegin is set, even one without vertices, which gives a
// matrix without columns.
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

// vertices must hold the runs back to back in the order of the pairs. With 10 vertices stored and
// counts 4 and 3, the runs begin at 10 and 14; a slot named twice keeps the later run.
void CornerStore::AppendOutlines(const std::vector<std::pair<int, std::uint32_t>>& outlines,
                                 std::vector<Vec3>&& vertices) {
    auto at = static_cast<std::int32_t>(outlines_.size());
    for (const auto& [index, count] : outlines) {
        Slot& slot = slots_[Index(index)];
        slot.outlineBegin = at;
        slot.outlineCount = count;
        at += static_cast<std::int32_t>(count);
    }
    if (outlines_.empty())
        outlines_ = std::move(vertices);
    else
        outlines_.insert(outlines_.end(), vertices.begin(), vertices.end());
}

// Of several points with equal keys, the one met first in key text order survives, with its own
// coordinates.
Points CornerStore::CollectOutlinePoints(const std::vector<std::string>& keyTexts) const {
    // The slots in the order of their key texts; the index decides between
    // equal ones. Each text's first 16 bytes, read as two big-endian numbers
    // (zeros past its end), order two texts whenever they differ there.
    struct Entry {
        std::uint64_t head[2];
        const std::string* text;
        int index;
    };
    std::vector<Entry> entries(slots_.size());
    const auto slotCount = static_cast<std::ptrdiff_t>(entries.size());
#pragma omp parallel for schedule(static) if (slotCount >= 65536)
    for (std::ptrdiff_t i = 0; i < slotCount; ++i) {
        Entry& e = entries[static_cast<std::size_t>(i)];
        e.text = &keyTexts[static_cast<std::size_t>(slots_[Index(static_cast<int>(i))].keyIndex)];
        e.index = static_cast<int>(i);
        // For the text AB the first number is 0x4142000000000000. Going through unsigned char
        // keeps the order that string comparison uses for bytes from 0x80 up.
        for (int w = 0; w < 2; ++w) {
            std::uint64_t v = 0;
            for (std::size_t b = 0; b < 8; ++b) {
                const std::size_t at = 8 * static_cast<std::size_t>(w) + b;
                v = v << 8 | (at < e.text->size() ? static_cast<unsigned char>((*e.text)[at]) : 0u);
            }
            e.head[w] = v;
        }
    }
    const auto byKey = [](const Entry& a, const Entry& b) {
        if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
        // Reached when the first 16 bytes agree, or when zero padding hides a difference in
        // length.
        const int c = a.text->compare(*b.text);
        return c < 0 || (c == 0 && a.index < b.index);
    };
    // The order is total (ties by index): the pieces' sort is std::sort's.
    jov::platform::SortInPieces(entries.begin(), entries.end(), byKey,
                                entries.size() >= 65536 ? 16 : 1);
    std::vector<int> order(entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) order[k] = entries[k].index;
    std::vector<Entry>().swap(entries);
    const auto matrixOf = [this](int index, const Vec3*& run, std::size_t& count) {
        const Slot& slot = slots_[Index(index)];
        // A null run tells the caller to follow the list, since a slot's corners need not lie side
        // by side.
        run = nullptr;
        count = slot.outlineBegin >= 0 ? slot.outlineCount : slot.count;
        if (slot.outlineBegin >= 0) run = outlines_.data() + slot.outlineBegin;
    };
    // The columns of all matrices in order, each with the key of ten times it.
    std::vector<std::size_t> begin(order.size() + 1, 0);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const Vec3* run;
        std::size_t count;
        matrixOf(order[k], run, count);
        begin[k + 1] = begin[k] + count;
    }
    const std::size_t columns = begin.back();
    std::vector<const Vec3*> column(columns);
    // A single point without a compact key sends all columns to the set further down. Each thread
    // has a flag of its own, joined at the end.
    bool compact = true;
    const auto slots = static_cast<std::ptrdiff_t>(order.size());
#pragma omp parallel for schedule(static) reduction(&& : compact) if (columns >= 65536)
    for (std::ptrdiff_t k = 0; k < slots; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const Vec3* run;
        std::size_t count;
        matrixOf(order[i], run, count);
        std::size_t at = begin[i];
        if (run) {
            for (std::size_t j = 0; j < count; ++j) column[at++] = run + j;
        } else {
            for (std::int32_t e = slots_[Index(order[i])].head; e >= 0;
                 e = next_[static_cast<std::size_t>(e)])
                column[at++] = &corners_[static_cast<std::size_t>(e)];
        }
        std::array<std::int64_t, 3> key;
        for (std::size_t j = begin[i]; j < at; ++j)
            if (!CompactPointKey(*column[j] * 10.0, key)) compact = false;
    }
    if (compact) {
        const std::vector<std::uint32_t> first =
            FirstOccurrences<3>(columns, [&column](std::uint32_t j) {
                std::array<std::int64_t, 3> key;
                CompactPointKey(*column[j] * 10.0, key);
                return key;
            });
        // A column with first[j] == j is the first of its key: keys A, B, A give first {0, 1, 0}
        // and two points.
        std::size_t unique = 0;
        for (std::size_t j = 0; j < columns; ++j) unique += first[j] == j;
        Points points(3, static_cast<Eigen::Index>(unique));
        Eigen::Index at = 0;
        for (std::size_t j = 0; j < columns; ++j)
            if (first[j] == j) points.col(at++) = *column[j];
        return points;
    }
    // Serial, with the same order and the same rule that the first point of a key is kept.
    PointKeySet set;
    set.Reserve(columns);
    std::vector<Vec3> list;
    list.reserve(columns / 2);
    for (const Vec3* p : column)
        if (set.Insert(*p * 10.0)) list.push_back(*p);
    return ListToMatrix(list);
}

// Gives the memory back, not just the contents. Slot numbers handed out before are void
// afterwards.
void CornerStore::Release() {
    ReleaseStorage(slots_);
    ReleaseStorage(corners_);
    ReleaseStorage(next_);
    std::unordered_map<int, PointKeySet>().swap(largeSlots_);
    ReleaseStorage(outlines_);
}

}  // namespace jov::orient
