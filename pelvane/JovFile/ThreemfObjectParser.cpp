/*
 * Walks the build items that a reader reports and copies them into a tree of composites and
 * leaves, then answers queries on that tree. Parse has to run first, since the listing, the
 * triangle count and the world matrices all start from what it hung under root_. An object count
 * and a sticky flag shared by the recursion stop trees that grow too large. Triangle data stays
 * out of the tree and is read from the reader object by object on request.
 */
#include "JovFile/ThreemfObjectParser.h"

#include <QDebug>

#include <algorithm>
#include <climits>
#include <cstring>

#include "JovFile/LargeArray.h"
#include "JovFile/ThreemfMatrix.h"
#include "JovFile/ThreemfReader.h"

ThreemfObjectParser::ThreemfObjectParser(JovCore::ThreemfReader* reader)
    : reader_(reader), root_(ThreemfComposite::MakeRoot()) {}

ThreemfObjectParser::~ThreemfObjectParser() = default;

bool ThreemfObjectParser::Parse() {
    ThreemfItemEntries items;
    if (!reader_ || !reader_->GetBuildObjects(items)) {
        qWarning() << "GetBuildObjects returns false";
        return false;
    }
    objects_ = 0;
    tooLarge_ = false;
    // Build items are parsed with the root as parent at level 0. The first failing item ends the
    // loop, while a failing component deeper down is only skipped by ParseItem.
    for (const ThreemfItemEntry& item : items) {
        if (!ParseItem(item, root_.get()) || tooLarge_) {
            qWarning().noquote() << "Parse returns false, object Id=" << item.objectId;
            return false;
        }
    }
    return true;
}

bool ThreemfObjectParser::ParseItem(const ThreemfItemEntry& entry, ThreemfComposite* parent,
                                    int level) {
    if (tooLarge_) return false;
    // Each visit counts, whether or not it adds an object, so shared components count once per
    // path. Pairs nested over 17 levels would ask for 1 + 2 + ... + 65536 = 131071 objects and
    // stop here. The level test also ends a chain of components that leads back to itself.
    if (++objects_ > kMostObjects || level > kMostLevels) {
        qWarning() << "3MF object tree too large: more than" << kMostObjects << "objects or"
                   << kMostLevels << "levels.";
        // The flag tells this failure from an ordinary one: callers skip a bad component but must
        // unwind completely once it is set.
        tooLarge_ = true;
        return false;
    }
    int type = THREEMF_MODEL;
    bool isComponents = false;
    if (!reader_->GetObjectType(entry.objectId, type, isComponents)) {
        qWarning() << "GetObjectType returns false.";
        return false;
    }
    const QMatrix4x4 matrix = ModelTransformToMatrix(entry.transform);
    if (!isComponents) {
        parent->AddObject(new ThreemfObject(entry.objectId, matrix));
        return true;
    }
    // The unique_ptr frees the composite on the early returns below. It is attached to the parent
    // only after its components are done, so a tree that hits the limit is not linked in half
    // built.
    auto composite = std::make_unique<ThreemfComposite>(entry.objectId, matrix);
    ThreemfItemEntries components;
    if (!reader_->GetComponentItems(entry.objectId, components)) {
        qWarning() << "GetComponentItems returns false.";
        return false;
    }
    // A component that fails is left out; the others still count.
    for (const ThreemfItemEntry& component : components) {
        ParseItem(component, composite.get(), level + 1);
        if (tooLarge_) return false;
    }
    parent->AddObject(composite.release());
    return true;
}

void ThreemfObjectParser::Collect(const ThreemfComposite& composite, bool includeComposites,
                                  QList<ThreemfObject*>& out) {
    for (ThreemfObject* child : composite.GetObjects()) {
        if (!child->IsComposite()) {
            out.append(child);
            continue;
        }
        if (includeComposites) out.append(child);
        Collect(static_cast<const ThreemfComposite&>(*child), includeComposites, out);
    }
}

QList<ThreemfObject*> ThreemfObjectParser::GetObjects(bool includeComposites) const {
    QList<ThreemfObject*> objects;
    Collect(*root_, includeComposites, objects);
    return objects;
}

int ThreemfObjectParser::GetTriangleCount() const {
    // Summed in 64 bits and held at INT_MAX, so that a huge file fails the
    // memory check instead of wrapping round to a small count.
    qint64 total = 0;
    // Only leaves are summed, and a shared object appears once per path, so its triangles count
    // each time. A leaf whose count cannot be read adds nothing.
    for (const ThreemfObject* object : GetObjects(false)) {
        int count = 0;
        if (reader_->GetTriangleCount(object->GetObjectId(), count)) total += std::max(0, count);
    }
    return int(std::min<qint64>(total, INT_MAX));
}

bool ThreemfObjectParser::ConvertStl(const std::vector<float>& vertices,
                                     const std::vector<std::uint32_t>& triangles,
                                     QVector<float>& out) {
    const std::size_t vertexCount = vertices.size() / 3;
    // Leftover indices that do not make a whole triangle are dropped: 8 indices give 6 usable ones
    // and 18 floats.
    const std::size_t usable = triangles.size() - triangles.size() % 3;
    if (usable > std::size_t(kMostVectorFloats) / 3) {
        out.clear();
        return false;
    }
    // Sized once and written through a pointer: an append a float costs
    // more than the copy itself.
    AllocateLargeArray(out, int(usable * 3));
    float* target = out.data();
    for (std::size_t t = 0; t < usable; t += 3, target += 9) {
        const std::uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) {
            // t counts indices, and three indices yield nine floats, so t * 3 is what is already
            // written. A bad third triangle has t = 6 and leaves 18 floats.
            out.resize(int(t * 3));
            return false;
        }
        std::memcpy(target, vertices.data() + std::size_t(a) * 3, 3 * sizeof(float));
        std::memcpy(target + 3, vertices.data() + std::size_t(b) * 3, 3 * sizeof(float));
        std::memcpy(target + 6, vertices.data() + std::size_t(c) * 3, 3 * sizeof(float));
    }
    return true;
}

QVector<float> ThreemfObjectParser::GetVertices(const ThreemfObject& object) const {
    QVector<float> out;
    if (object.IsComposite()) return out;
    std::vector<float> vertices;
    std::vector<std::uint32_t> triangles;
    if (!reader_->GetModelObject(object.GetObjectId(), vertices, triangles)) {
        qWarning() << "GetModelObject returns false.";
        return out;
    }
    if (!ConvertStl(vertices, triangles, out)) qWarning() << "ConvertStl returns false.";
    return out;
}

QMatrix4x4 ThreemfObjectParser::GetWorldMatrix(const ThreemfObject& object) const {
    QMatrix4x4 world = object.GetMatrix();
    // Each parent is multiplied from the left, so the object's own matrix acts on a point first. A
    // shift by 1 in x inside a composite that scales by 2 puts the object's origin at x = 2.
    for (const ThreemfObject* up = object.GetParent(); up && !up->IsRoot(); up = up->GetParent()) {
        world = up->GetMatrix() * world;
    }
    return world;
}
