#pragma once
// The objects, components and build items of one 3MF model part, as a quick
// scan finds them, and the size of the object trees they stand for. A
// components object that holds another one twice is read once per path to
// it, so a tree can double with each level of a small file.
#include <cstdint>
#include <unordered_map>
#include <vector>

class ThreemfComponentGraph {
  public:
    /// Starts the object id; the components that follow are its own. False
    /// when the id was given before (the part is then unusable).
    bool AddObject(std::int64_t id);
    /// The objects that follow an object's end have no components.
    void EndObject() { current_ = -1; }
    /// A component of the current object; ignored outside an object.
    void AddComponent(std::int64_t childId);
    void AddBuildItem(std::int64_t objectId);

    /// Whether the tree of every object, and the tree of the whole build
    /// (each item and each component one object, the items at level 0),
    /// hold at most mostObjects objects and mostLevels levels below the
    /// items. A cycle never fits. Linear in the objects and components.
    bool FitsWithin(std::uint64_t mostObjects, int mostLevels) const;

    int ObjectCount() const { return int(children_.size()); }

  private:
    std::unordered_map<std::int64_t, int> index_;
    std::vector<std::vector<std::int64_t>> children_;
    std::vector<std::int64_t> items_;
    int current_ = -1;
};
