/*
 * Decides which supports a draw pass may skip. Cull has MakePlan sort the object list into models
 * that can hide something and supports that can be skipped, then tests the bounds of each such
 * support against the view and a depth image. OccluderDepth makes that image by drawing the
 * models' existing vertex buffers into a temporary framebuffer and reading it back to main memory.
 * Nothing is kept between calls, so each one plans and renders anew. A step that fails yields an
 * empty result, which leads to more supports being drawn, not fewer.
 */
#include "Controller/Scene/SupportCulling.h"

#include <QHash>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_2_1>

#include <utility>

#include "Controller/Model/DrawImplementor.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/ObjectBase.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Support/SupportData.h"
#include "Engine/Camera/ViewState.h"
#include "Engine/Draw/DepthOcclusion.h"
#include "Engine/Draw/LegacyGL.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"

namespace SupportCulling {

namespace {

/// The mesh a support draws, when its record is the one in its drawer's
/// buffers; null otherwise.
const MeshData* DrawnMesh(const SupportObject& support, const ModelDrawImplementor& drawer,
                          QHash<QString, const SupportData*>& owners) {
    // The registry is searched once per model id and the answer kept in owners, a null one
    // included, since many supports can share a model.
    auto owner = owners.find(support.GetModelId());
    if (owner == owners.end())
        owner = owners.insert(support.GetModelId(),
                              ObjectIdList::Find(SupportDataRegistry(), support.GetModelId()));
    MeshData* mesh = nullptr;
    if (!owner.value() || !owner.value()->FindSupportMesh(support.GetMeshKey(), mesh) || !mesh)
        return nullptr;
    // The bounds tested later are those of this mesh. If the drawer holds another buffer or
    // another number of corners, they may not enclose what is really drawn, so the support is not
    // offered for skipping.
    if (mesh->VertexBuffer() != drawer.VertexBuffer() ||
        mesh->VertexCount() != drawer.CornerCount())
        return nullptr;
    return mesh;
}

/// The window depths of the occluders alone, drawn as the frame draws them
/// into a depth buffer of their own, bottom row first; empty when they could
/// not be read.
std::vector<float> OccluderDepth(QOpenGLFunctions_2_1* gl, const QList<ModelObject*>& occluders,
                                 int width, int height,
                                 const std::function<void()>& bindViewFramebuffer) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) return {};
    QOpenGLFunctions* fbo = context->functions();
    // Errors of earlier calls must not count as this render's.
    for (int i = 0; i < 32 && gl->glGetError() != GL_NO_ERROR; ++i) {
    }
    // The attribute stacks do not cover the renderbuffer binding, so it is saved and put back by
    // hand.
    GLint previousRenderbuffer = 0;
    gl->glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);
    gl->glPushAttrib(GL_ALL_ATTRIB_BITS);
    gl->glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;
    fbo->glGenFramebuffers(1, &framebuffer);
    fbo->glGenRenderbuffers(1, &renderbuffer);
    fbo->glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    fbo->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    fbo->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    fbo->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                   renderbuffer);
    // Depth only: no colour buffer to draw to or read from.
    gl->glDrawBuffer(GL_NONE);
    gl->glReadBuffer(GL_NONE);
    std::vector<float> depth;
    // An incomplete framebuffer leaves depth empty, and the clean-up below still runs.
    if (fbo->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        gl->glViewport(0, 0, width, height);
        for (GLenum off : {GLenum(GL_BLEND), GLenum(GL_CULL_FACE), GLenum(GL_STENCIL_TEST),
                           GLenum(GL_CLIP_PLANE0), GLenum(GL_SCISSOR_TEST), GLenum(GL_LIGHTING)})
            gl->glDisable(off);
        // glClear obeys the depth mask, so writing must be on before the clear. Cleared to 1.0,
        // the far end, and drawn with GL_LESS, each pixel ends with its nearest surface.
        gl->glDepthMask(GL_TRUE);
        gl->glClearDepth(1.0);
        gl->glClear(GL_DEPTH_BUFFER_BIT);
        gl->glEnable(GL_DEPTH_TEST);
        gl->glDepthFunc(GL_LESS);
        // Only positions are bound here. A normal or colour array left enabled would still be read
        // by glDrawArrays through a pointer set for some other mesh.
        gl->glDisableClientState(GL_NORMAL_ARRAY);
        gl->glDisableClientState(GL_COLOR_ARRAY);
        gl->glEnableClientState(GL_VERTEX_ARRAY);
        // The modelview holds the camera, as for the frame's objects.
        gl->glMatrixMode(GL_MODELVIEW);
        for (const ModelObject* occluder : occluders) {
            const ModelDrawImplementor* drawer = occluder->GetModelImplementor();
            gl->glPushMatrix();
            LegacyGL::MultMatrix(gl, occluder->GetMatrix());
            // Must come before glVertexPointer, which ties the array to the buffer bound at that
            // moment; its null pointer then means offset zero in that buffer.
            gl->glBindBuffer(GL_ARRAY_BUFFER, drawer->VertexBuffer());
            gl->glVertexPointer(3, GL_FLOAT, 0, nullptr);
            gl->glDrawArrays(GL_TRIANGLES, 0, drawer->CornerCount());
            gl->glPopMatrix();
        }
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        // The rows must be read without gaps to fit width * height floats exactly. A row of floats
        // is a multiple of 4 bytes, so this alignment adds no padding, and a row length left by
        // other code could write past the vector.
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        gl->glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        depth.resize(std::size_t(width) * std::size_t(height));
        gl->glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        // resize filled the vector with zeros, the nearest possible depth. Kept after a failed
        // read, they would make everything look hidden.
        if (gl->glGetError() != GL_NO_ERROR) depth.clear();
    }
    // Comes before the attributes are popped: the draw and read buffer settings go back to
    // whichever framebuffer is bound, and that has to be the view's.
    bindViewFramebuffer();
    gl->glPopClientAttrib();
    gl->glPopAttrib();
    fbo->glBindRenderbuffer(GL_RENDERBUFFER, GLuint(previousRenderbuffer));
    fbo->glDeleteFramebuffers(1, &framebuffer);
    fbo->glDeleteRenderbuffers(1, &renderbuffer);
    return depth;
}

}  // namespace

Plan MakePlan(const QList<ObjectBase*>& objects) {
    // The run: from the first model or support to the last.
    int first = -1;
    int last = -1;
    // Other types between the two ends belong to the run and are checked too. For floor, model,
    // symbol, support the run is 1 to 3, with the symbol inside it.
    for (int i = 0; i < objects.size(); ++i) {
        const OBJECTTYPE type = objects.at(i)->GetType();
        if (type != OBJECTTYPE::MODEL && type != OBJECTTYPE::SUPPORT) continue;
        if (first < 0) first = i;
        last = i;
    }
    Plan plan;
    if (first < 0) return plan;
    QHash<QString, const SupportData*> owners;
    for (int i = first; i <= last; ++i) {
        ObjectBase* object = objects.at(i);
        if (!object->IsVisible() || !object->GetImplementor()) continue;
        // Anything but an opaque mesh in the run may read what a left-out
        // support would have left.
        const auto* drawer = dynamic_cast<const ModelDrawImplementor*>(object->GetImplementor());
        // One such drawer voids the whole plan, including what earlier entries added. The test
        // stands before the clip test, so an editing object that is also clipped still counts.
        if (!drawer || drawer->IsEditing()) return Plan();
        // A clipped model shows only part of itself, but OccluderDepth would draw it whole and
        // hide supports that can be seen.
        if (!drawer->IsDrawable() || drawer->ClipMode() != 0) continue;
        if (object->GetType() == OBJECTTYPE::MODEL) {
            if (auto* model = qobject_cast<ModelObject*>(object)) {
                plan.occluders.append(model);
                plan.occluderCorners += drawer->CornerCount();
            }
        } else if (object->GetType() == OBJECTTYPE::SUPPORT && !drawer->IsSelected()) {
            const auto* support = qobject_cast<const SupportObject*>(object);
            const MeshData* mesh = support ? DrawnMesh(*support, *drawer, owners) : nullptr;
            if (!mesh) continue;
            plan.candidates.push_back({i, mesh});
            plan.candidateCorners += drawer->CornerCount();
        }
    }
    return plan;
}

std::vector<char> Cull(const QList<ObjectBase*>& objects, QOpenGLFunctions_2_1* gl,
                       const ViewState& view, std::int64_t minCorners,
                       const std::function<void()>& bindViewFramebuffer) {
    if (!gl) return {};
    const Plan plan = MakePlan(objects);
    // Settled from the list alone, before any GL call, so a small scene pays only for the plan.
    if (plan.candidates.empty() || plan.candidateCorners < minCorners) return {};
    GLint viewport[4] = {0, 0, 0, 0};
    gl->glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2];
    const int height = viewport[3];
    if (width <= 0 || height <= 0) return {};
    // The models' extra render pays only when it is smaller than what it
    // may save; without it only supports outside the view are left out.
    std::vector<float> depth;
    // With 3 million model corners against 2 million support corners the render is skipped; with
    // equal counts it is made.
    if (!plan.occluders.isEmpty() && plan.occluderCorners <= plan.candidateCorners)
        depth = OccluderDepth(gl, plan.occluders, width, height, bindViewFramebuffer);
    const DepthOcclusion occlusion(view.projection * view.modelView, width, height,
                                   std::move(depth));
    // Sized by the object list, not by the candidates, so the drawing loop can look up a flag with
    // its own index.
    std::vector<char> culled(std::size_t(objects.size()), 0);
    bool any = false;
    for (const Plan::Candidate& candidate : plan.candidates) {
        // The bounds are the mesh's own, so the object's matrix goes with them to place them in
        // the scene.
        if (occlusion.IsHidden(candidate.mesh->Bounds(),
                               objects.at(candidate.index)->GetMatrix())) {
            culled[std::size_t(candidate.index)] = 1;
            any = true;
        }
    }
    if (!any) culled.clear();
    return culled;
}

}  // namespace SupportCulling
