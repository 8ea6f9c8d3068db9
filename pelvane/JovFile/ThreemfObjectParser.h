#pragma once
// Turns a standard 3MF file's build into a tree of ThreemfObjects with
// world matrices and flat triangle arrays. GUI thread, after the read.
#include <QList>
#include <QMatrix4x4>
#include <QObject>
#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

#include "JovFile/ThreemfObject.h"
#include "JovFile/ThreemfTypes.h"

namespace JovCore {
class ThreemfReader;
}

class ThreemfObjectParser : public QObject {
    Q_OBJECT
  public:
    /// reader is not owned and must outlive the parser.
    explicit ThreemfObjectParser(JovCore::ThreemfReader* reader);
    ~ThreemfObjectParser() override;

    /// Builds the tree from the build items; false (with the objects added
    /// so far kept) when an item cannot be parsed.
    bool Parse();
    /// Depth first in child order; composites only when asked for, each
    /// before its content.
    QList<ThreemfObject*> GetObjects(bool includeComposites) const;
    /// Sum of the leaves' triangle counts.
    int GetTriangleCount() const;
    /// Nine floats a triangle in the object's own coordinates; empty for a
    /// composite or an unreadable object.
    QVector<float> GetVertices(const ThreemfObject& object) const;
    /// M(top) x ... x M(parent) x M(object).
    QMatrix4x4 GetWorldMatrix(const ThreemfObject& object) const;

    /// Appends the corners of each triangle; false at the first index that
    /// is not below the vertex count (the triangles before it stay).
    static bool ConvertStl(const std::vector<float>& vertices,
                           const std::vector<std::uint32_t>& triangles, QVector<float>& out);

    /// At most this many objects in the tree, and this many levels: a shared
    /// component is copied once per path to it, which doubles at each level
    /// of a file that nests pairs.
    static constexpr int kMostObjects = 100000;
    static constexpr int kMostLevels = 64;

  private:
    bool ParseItem(const ThreemfItemEntry& entry, ThreemfComposite* parent, int level = 0);
    static void Collect(const ThreemfComposite& composite, bool includeComposites,
                        QList<ThreemfObject*>& out);

    JovCore::ThreemfReader* reader_;
    std::unique_ptr<ThreemfComposite> root_;
    int objects_ = 0;
    bool tooLarge_ = false;
};
