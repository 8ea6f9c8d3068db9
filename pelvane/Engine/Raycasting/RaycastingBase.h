#pragma once
// The base of the ray casters. A caster is made for one query, run once and
// deleted. The ray under the mouse is rebuilt from the matrices, viewport
// and device pixel ratio that the last applied camera recorded
// (ViewState::Current), the numbers a draw pass leaves in OpenGL, so picking
// needs no GL context. Mouse positions are logical widget pixels, x to the
// right and y downwards. GUI thread only.
#include "Engine/Camera/ViewState.h"
#include "Engine/Raycasting/PickResult.h"
#include "Engine/Raycasting/Ray.h"

class MeshData;
class QMatrix4x4;

class RaycastingBase {
  public:
    RaycastingBase() = default;
    virtual ~RaycastingBase() = default;

    /// True when at least one hit was found; the base finds nothing.
    virtual bool Intersect(float x, float y, PickResult* result);

    /// The ray under (x, y) in ViewState::Current.
    Ray MakeRay(float x, float y) const;
    /// The ray under (x, y) in view: unprojected at depth 0 and 1 through the
    /// viewport scaled to logical pixels, y flipped. Invalid (Ray::IsValid)
    /// when the viewport is empty or the matrices are singular.
    static Ray MakeRay(float x, float y, const ViewState& view);

  protected:
    /// The nearest triangle of mesh under matrix along ray, through the SIMD
    /// geometry tool; false for a mesh without triangles.
    static bool CastMesh(const Ray& ray, const QMatrix4x4& matrix, const MeshData* mesh,
                         int* triangle, float* distance);
    /// normalize((v1 - v0) x (v2 - v0)) of triangle in the mesh's coordinates.
    static QVector3D FaceNormal(const MeshData* mesh, int triangle);
};
