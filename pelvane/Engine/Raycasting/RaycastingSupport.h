#pragma once
// The support pass: the ray against the supports or symbols of one model
// that the support mode edits (CONTACTAREA: contact supports, then tree
// supports when none was hit; USER: the manual symbols; CONE, TREE,
// TREEBRANCH: the supports of that kind), each with its shared support mesh
// under its model matrix. The nearest hit wins; ids end as one entry.
#include <QString>

#include "Engine/Raycasting/RaycastingTriangle.h"

class SupportData;

class RaycastingSupport : public RaycastingTriangle {
  public:
    /// supportMode: a SupportMode.
    RaycastingSupport(int supportMode, const QString& modelId)
        : supportMode_(supportMode), modelId_(modelId) {}

    /// USER, CONE, TREE and TREEBRANCH also set the normal (the hit face's,
    /// in the mesh's coordinates, normalised); CONTACTAREA leaves it.
    bool Intersect(float x, float y, PickResult* result) override;

  private:
    struct Hit;
    template <typename Object>
    static void CastObjects(const Ray& ray, const SupportData* supports,
                            const QList<Object*>& objects, bool setNormal, PickResult* result,
                            Hit* hit);

    int supportMode_;
    QString modelId_;
};
