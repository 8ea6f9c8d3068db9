#pragma once
// The supports a frame of the 3D view leaves out with its picture
// unchanged: those outside the view and those the models hide. The scene's
// models, supports and symbols are drawn as one run of opaque, depth-tested
// meshes; in such a run a fragment lying behind another fragment of the run
// at the same pixel never decides that pixel, whatever the order. A support
// is left out only when every pixel it could reach holds a model nearer
// than all of it, read from a depth-only render of those models. A frame
// leaves nothing out when the run holds a blended (editing) or unknown
// drawer, or when its candidates hold too few corners for the models'
// extra render to pay. Selected, editing and clipped supports are always
// drawn. GUI thread, in the draw pass.
#include <QList>

#include <cstdint>
#include <functional>
#include <vector>

class MeshData;
class ModelObject;
class ObjectBase;
class QOpenGLFunctions_2_1;
struct ViewState;

namespace SupportCulling {

/// Below this many corners of supports that could be left out, a frame
/// draws them all.
constexpr std::int64_t kDefaultMinCorners = 1000000;

/// What a frame may leave out, worked out from the list alone.
struct Plan {
    /// Models whose depth hides supports: visible, drawable, neither
    /// editing nor clipped.
    QList<ModelObject*> occluders;
    /// A support that may be left out: its list index and the mesh it draws.
    struct Candidate {
        int index;
        const MeshData* mesh;
    };
    std::vector<Candidate> candidates;
    std::int64_t occluderCorners = 0;
    std::int64_t candidateCorners = 0;
};

/// The plan for objects in drawing order; no candidates when nothing may be
/// left out.
Plan MakePlan(const QList<ObjectBase*>& objects);

/// Flags by list index, 1 for a support the frame leaves out; empty when it
/// draws them all. Needs the view's context current and the camera applied
/// (view: its matrices); renders the occluders into a framebuffer of its
/// own, then rebinds the view's through bindViewFramebuffer. Leaves every
/// other GL state as it found it.
std::vector<char> Cull(const QList<ObjectBase*>& objects, QOpenGLFunctions_2_1* gl,
                       const ViewState& view, std::int64_t minCorners,
                       const std::function<void()>& bindViewFramebuffer);

}  // namespace SupportCulling
