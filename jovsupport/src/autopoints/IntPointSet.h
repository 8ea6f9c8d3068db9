#pragma once
// An insertion-ordered set of integer plane points.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <polyclipping/clipper.hpp>

namespace JovSupport {

class IntPointSet {
  public:
    /// The points in the order they were first inserted.
    std::vector<ClipperLib::IntPoint> points;

    /// Adds p unless an equal point is present; true when it was added.
    bool Insert(const ClipperLib::IntPoint& p);
    bool Contains(const ClipperLib::IntPoint& p) const { return index_.count(p) != 0; }
    void Clear();

    /// Y * 1500450271 + X * 5915587277 in wrapping unsigned 64-bit arithmetic.
    static std::uint64_t Key(const ClipperLib::IntPoint& p);

  private:
    struct KeyHash {
        std::size_t operator()(const ClipperLib::IntPoint& p) const {
            return static_cast<std::size_t>(Key(p));
        }
    };
    // Keyed on the exact point, hashed by Key: points whose keys collide
    // stay distinct.
    std::unordered_map<ClipperLib::IntPoint, std::size_t, KeyHash> index_;
};

}  // namespace JovSupport
