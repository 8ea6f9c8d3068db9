/*
 * Implements the SUP_ calls around one process-wide generator: SUP_Create picks its class,
 * SUP_SetModelAndTrans gives it a model, the add calls fill its symbols, and
 * SUP_GenSupportDataWOMesh turns them into records that the getters read by index. Welding the
 * model is put off in g_build, and calls that may need the model go through Generator(), which
 * completes it first. The generator and the pending welding are shared without a lock, so the
 * calls must come one at a time. Failures come back as status codes, or as null from the mesh
 * getter, but a failed welding is thrown.
 */
#include "core/SupInterface.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "autopoints/SupportPointsList.h"
#include "core/DebugLog.h"
#include "core/FirstTouch.h"
#include "core/SupportMeshsCone.h"
#include "core/SupportMeshsCylinder.h"
#include "core/SupportMeshsMark.h"
#include "core/SupportMeshsTree.h"
#include "mesh/MeshPrimitives.h"
#include "platform/ThreadsByLoad.h"
#include "platform/WideChar.h"

namespace JovSupport {

namespace {

// Owned here: made by SUP_Create and deleted by ReleaseGenerator. Null means that no generator
// exists.
SupportMeshsBase* g_generator = nullptr;

// The welded model SUP_SetModelAndTrans leaves pending: the image it welds
// from and its target. The automatic run, whose point search reads only the
// transformed image, welds it on a thread of its own meanwhile, and there
// builds the cylinder generator's grid aside too; any call that may read the
// model finishes it first (joined, or welded there).
struct ModelBuild {
    // While this is joinable, the thread is using image, target and gridOwner, so they may be
    // changed only after a join.
    std::thread worker;
    std::vector<std::uint8_t> image;
    TopoModel* target = nullptr;                ///< null when nothing is pending
    SupportMeshsCylinder* gridOwner = nullptr;  ///< whose grid the thread builds
    std::exception_ptr error;

    // Needs a non-null target, which Start and Finish check. Exceptions are kept in error, because
    // one that left the thread's function would end the program.
    void Run(bool aside) noexcept {
        try {
            const jov::platform::ThreadsByLoad threads;
            StlImageToTopoModel(image.data(), image.size(), *target);
            // Only the worker prepares the grid; a welding done on the calling thread by Finish
            // skips it.
            if (aside && gridOwner) gridOwner->PrepareGrid();
        } catch (...) {
            error = std::current_exception();
        }
    }
    // Starts the pending welding on a thread; without one it stays pending.
    void Start() noexcept {
        // Nothing to weld, or a thread already started; assigning over a joinable std::thread
        // would end the program.
        if (!target || worker.joinable()) return;
        try {
            worker = std::thread([this] { Run(true); });
        } catch (const std::system_error&) {
        }
    }
    // Leaves nothing pending, so a second call does nothing. The join also makes the thread's
    // writes to the model and to error visible here.
    void Finish() noexcept {
        if (worker.joinable())
            worker.join();
        else if (target)
            Run(false);
        // Clears the target after a failure too, so a welding that threw is not tried again.
        Drop();
    }
    // Forgets the pending welding (its model goes with its generator).
    void Discard() noexcept {
        // The result is unwanted, but the thread still writes into the generator's model and must
        // end before that generator is deleted.
        if (worker.joinable()) worker.join();
        Drop();
        // Otherwise the failure of a released generator would be thrown at a call on the next one.
        error = nullptr;
    }
    void Drop() noexcept {
        target = nullptr;
        gridOwner = nullptr;
        // Swapping with an empty vector gives the memory back, which clear() would not do.
        std::vector<std::uint8_t>().swap(image);
    }
    ~ModelBuild() {
        // Destroying a joinable std::thread ends the program, so a worker still running at exit is
        // waited for.
        if (worker.joinable()) worker.join();
    }
};
ModelBuild g_build;

// Finishes the model; a welding that failed throws its error here, once.
void AwaitModel() {
    g_build.Finish();
    if (g_build.error) std::rethrow_exception(std::exchange(g_build.error, nullptr));
}

// The generator, its model complete.
SupportMeshsBase* Generator() {
    // Waits even if g_generator is null; then nothing is pending and it returns at once.
    AwaitModel();
    return g_generator;
}

// Reads three doubles; callers check for null first.
RHVector3 Vec(const double* v) {
    return {v[0], v[1], v[2]};
}

// The sign is tested before the cast, which would turn -1 into a huge index.
bool ValidIndex(int index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

// Mode 8 also makes a cylinder generator in SUP_Create but is not among these, so that generator
// takes no cones and gives out no points.
bool PointMode(int editMode) {
    return editMode == 1 || editMode == 2 || editMode == 7;
}

// The list a new cone symbol goes to in this generator's edit mode, or null
// when the mode takes no cones.
std::vector<SupportSymbolPtr>* ConeList(SupportMeshsBase& g) {
    // The cylinder generator keeps its cones in symbols, a list apart from the Symbols that
    // SUP_GetSupportPointsCount counts.
    if (auto* cylinder = dynamic_cast<SupportMeshsCylinder*>(&g))
        return PointMode(g.editMode) ? &cylinder->symbols : nullptr;
    // The cone generator, and the mark generator in a mode that takes cones,
    // which shows them among its other symbols.
    if (PointMode(g.editMode) || g.editMode == 3) {
        if (dynamic_cast<SupportMeshsCone*>(&g) || dynamic_cast<SupportMeshsMark*>(&g))
            return &g.Symbols;
    }
    return nullptr;
}

}  // namespace

// Completes a pending welding first, so it can block and can throw that welding's error.
SupportMeshsBase* CurrentGenerator() {
    return Generator();
}

// Returns at once, even while the worker is still filling the model, so the caller must not read
// the model through it.
SupportMeshsBase* ReportingGenerator() {
    return g_generator;
}

void ReleaseGenerator() {
    DebugLog("SUP_Release[IN]");
    // Must come before the delete: the worker may be writing into this generator's model.
    g_build.Discard();
    SupportMeshsBase* old = g_generator;
    // Cleared before the delete, so the global does not point to a generator that is being
    // destroyed.
    g_generator = nullptr;
    delete old;
    DebugLog("SUP_Release[OUT]");
}

// Type 1 takes any edit mode. Type 0 takes modes 1, 2, 7 and 8 for cylinders, 3 for cones and 4
// for trees; the arguments after typeCode reach only the cylinder generator.
int SUP_Create(int editMode, int typeCode, std::uint8_t innerSupport, float newBaseZScale,
               std::uint8_t enableEasyReleaseTab, int baseType, int haveBrim, float plateWidth,
               float plateDepth) {
    DebugLog("SUP_Create[IN]===> editMode: %d, typeCode: %d (0: Normal, 1: Mark)", editMode,
             typeCode);
    // The old generator goes before the arguments are judged, so a refused call leaves none and
    // later calls return kSupportNoGenerator.
    if (g_generator) ReleaseGenerator();
    if (typeCode == 1) {
        g_generator = new SupportMeshsMark(editMode);
    } else if (typeCode == 0 &&
               (editMode == 1 || editMode == 2 || editMode == 7 || editMode == 8)) {
        g_generator =
            new SupportMeshsCylinder(editMode, innerSupport, newBaseZScale, enableEasyReleaseTab,
                                     baseType, haveBrim, plateWidth, plateDepth);
    } else if (typeCode == 0 && editMode == 3) {
        g_generator = new SupportMeshsCone();
    } else if (typeCode == 0 && editMode == 4) {
        g_generator = new SupportMeshsTree();
    } else {
        return kSupportInvalidArgument;
    }
    DebugLog("SUP_Create[OUT]");
    return kSupportOk;
}

// Copies the image and records the welding as pending; the model itself is filled later, by the
// worker or by the first call that goes through Generator().
int SUP_SetModelAndTrans(const std::uint8_t* model, const float* transform) {
    const jov::platform::ThreadsByLoad threads;
    SupportMeshsBase* g = g_generator;
    if (!g) return kSupportNoGenerator;
    // A missing image or transform leaves the model as it was.
    if (!model || !transform) return kSupportInvalidArgument;
    // An earlier welding may still be reading g_build.image, which is about to be overwritten. If
    // it failed, its error is thrown here and the new model is not taken.
    AwaitModel();
    // The call has no length argument, so the length is found from the image itself, which must be
    // complete.
    const std::size_t size = StlImageLength(model);
    // The caller's image need not outlive the call: the welding reads a copy.
    ReserveTouched(g_build.image, size);
    g_build.image.assign(model, model + size);
    // Only modes 1 and 7 get the transformed image here, and SUP_AddSupportPointAuto refuses to
    // run without one.
    if (g->editMode == 1 || g->editMode == 7)
        TransformStlImage(model, size, transform, g->modelImage);
    g->trans = Matrix4::FromArray(transform);
    LogMatrixRows(transform, "SetModelTransMatrix()===> trans: ");
    // Set only after the copy and the transform have succeeded; if either throws, nothing is left
    // pending on a partial image.
    g_build.target = &g->model;
    // Null for the other generator classes, which makes the worker skip the grid.
    g_build.gridOwner = dynamic_cast<SupportMeshsCylinder*>(g);
    if (g_build.gridOwner) g_build.gridOwner->DropPreparedGrid();
    return kSupportOk;
}

// Searches the transformed image for contact points and appends them to Symbols. Entries already
// there stay, so a second run adds to the first, and finding no point still returns kSupportOk.
int SUP_AddSupportPointAuto(const char16_t* density, double radius, const int* thresholds,
                            const char16_t* workDirectory, const char16_t* slicerLibraryPath,
                            const char16_t* thirdPath, SupportProgressCallback progress) {
    const jov::platform::ThreadsByLoad threads;
    DebugLog("SUP_AddSupportPointAuto[IN]");
    DebugLog("SUP_AddSupportPointAuto===> radius_contactSize: %f", radius);
    if (thresholds)
        DebugLog("SUP_AddSupportPointAuto===> threshholds: %d %d %d %d", thresholds[0],
                 thresholds[1], thresholds[2], thresholds[3]);
    // Read directly and not through Generator(), which would weld the model here before the search
    // and lose the overlap with it. The worker may still be running on return; the next call that
    // needs the model joins it.
    SupportMeshsBase* g = g_generator;
    if (!g) return kSupportNoGenerator;
    if (g->modelImage.empty() || !thresholds) return kSupportInvalidArgument;
    auto list = std::make_unique<SupportPointsList>();
    list->progress = g->progress;
    // The model is welded beside the search's serial start, not beside the
    // slicer's team; a run that ends before the search leaves it pending.
    list->sliced = [] { g_build.Start(); };
    // Reads exactly four values from the caller's array.
    const std::vector<int> limits(thresholds, thresholds + 4);
    const std::vector<SupportPoint> found = list->GenerateAuto(
        jov::WideString(density), radius, limits, g->modelImage, jov::WideString(workDirectory),
        jov::WideString(slicerLibraryPath), jov::WideString(thirdPath), progress);
    for (const SupportPoint& p : found)
        g->Symbols.push_back(std::make_shared<SupportPoint>(p.position, p.direction, p.radius));
    DebugLog("SUP_AddSupportPointAuto[OUT]");
    return kSupportOk;
}

int SUP_AddSupportPointManual(const double* position, const double* direction, double radius) {
    SupportMeshsBase* g = Generator();
    if (!g) return kSupportNoGenerator;
    if (!position || !direction) return kSupportInvalidArgument;
    g->Symbols.push_back(std::make_shared<SupportPoint>(Vec(position), Vec(direction), radius));
    return kSupportOk;
}

int SUP_AddSupportSymbolCone(double a, std::uint8_t flag, const double* position,
                             const double* direction, double b, double c) {
    SupportMeshsBase* g = Generator();
    if (!g) return kSupportNoGenerator;
    if (!position || !direction) return kSupportInvalidArgument;
    // Chosen by class and edit mode; when there is no list, nothing is stored.
    std::vector<SupportSymbolPtr>* list = ConeList(*g);
    if (!list) return kSupportNotApplicable;
    list->push_back(
        std::make_shared<SupportSymbolCone>(a, flag != 0, Vec(position), Vec(direction), b, c));
    return kSupportOk;
}

int SUP_AddSupportPointTree(const double* position, const double* direction, double radius) {
    SupportMeshsBase* g = Generator();
    if (!g) return kSupportNoGenerator;
    if (!position || !direction) return kSupportInvalidArgument;
    g->Symbols.push_back(std::make_shared<SupportPointTree>(Vec(position), Vec(direction), radius));
    return kSupportOk;
}

int SUP_AddSupportSymbolTree(double a, const double* first, std::uint8_t flag, const double* second,
                             const double* third, const double* fourth, const double* fifth,
                             double b, double c, double length, int type) {
    SupportMeshsBase* g = Generator();
    if (!g) return kSupportNoGenerator;
    if (!first || !second || !third || !fourth || !fifth) return kSupportInvalidArgument;
    // Only trunks and branches: the generators read a tree symbol by its kind.
    if (type != JOVSUPPORT_TREE_TRUNK && type != JOVSUPPORT_TREE_BRANCH)
        return kSupportInvalidArgument;
    g->Symbols.push_back(std::make_shared<SupportSymbolTree>(a, Vec(first), flag != 0, Vec(second),
                                                             Vec(third), Vec(fourth), Vec(fifth), b,
                                                             c, length, type));
    return kSupportOk;
}

// Runs the generator and reports how many records it holds. The getters then take indices from 0
// to count - 1; count may be null.
int SUP_GenSupportDataWOMesh(unsigned* count) {
    const jov::platform::ThreadsByLoad threads;
    DebugLog("SUP_GenSupportDataWOMesh[IN]");
    SupportMeshsBase* g = Generator();
    if (!g) return kSupportNoGenerator;
    g->Generate();
    const unsigned n = static_cast<unsigned>(g->_items2.size());
    if (count) *count = n;
    DebugLog("SUP_GenSupportDataWOMesh===> countSupportData: %d", static_cast<int>(n));
    DebugLog("SUP_GenSupportDataWOMesh[OUT]");
    return kSupportOk;
}

// Returns the mesh bytes of one record, or null without a generator or for an index out of range,
// in which case size and transform are left unwritten. The bytes belong to the generator, so the
// caller must not free them or use them after SUP_Release.
const std::uint8_t* SUP_GenSupportDataMesh(int index, int* size, float* transform) {
    SupportMeshsBase* g = Generator();
    if (!g || g->_items2.empty()) return nullptr;
    if (!ValidIndex(index, g->_items2.size())) return nullptr;
    const std::size_t i = static_cast<std::size_t>(index);
    const std::vector<std::uint8_t>& image = g->MeshImage(i);
    if (size) *size = static_cast<int>(image.size());
    if (transform) g->_items2[i]->transMatrix.CopyTo(transform);
    return image.data();
}

// Makes the images of a range of records in one go. The range is cut to the records that exist,
// and an empty one is not an error.
int SUP_GenSupportDataMeshes(int first, int count) {
    const jov::platform::ThreadsByLoad threads;
    SupportMeshsBase* g = Generator();
    if (!g) return kSupportNoGenerator;
    const auto n = static_cast<long long>(g->_items2.size());
    const auto from = std::clamp<long long>(first, 0, n);
    // Added as long long, so first + count cannot overflow an int. With 10 records, first = -2 and
    // count = 5 give records 0 to 2, and first = 8 with a huge count gives 8 and 9.
    const auto to = std::clamp<long long>(static_cast<long long>(first) + count, 0, n);
    if (from < to) g->MakeMeshImages(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
    return kSupportOk;
}

// Copies one record out without making its mesh. Null outputs are skipped; the others need room
// for 3 values in each vector, 16 floats in each matrix and 6 doubles in the box, minimum corner
// first.
int SUP_GetSupportDataWOMesh(int index, float* position, float* scale, float* rotation, int* type,
                             double* direction, float* orientation, float* baseMatrix,
                             float* workMatrix, double* box, double* value1, double* value2,
                             double* value3, double* value4, float* finalTransform) {
    SupportMeshsBase* g = Generator();
    if (!g) return kSupportNoGenerator;
    if (!ValidIndex(index, g->_items2.size())) return kSupportNothingStored;
    const SupportData& r = *g->_items2[static_cast<std::size_t>(index)];
    if (position) {
        position[0] = r.position.x;
        position[1] = r.position.y;
        position[2] = r.position.z;
    }
    if (scale) {
        scale[0] = r.scale.x;
        scale[1] = r.scale.y;
        scale[2] = r.scale.z;
    }
    if (rotation) {
        rotation[0] = r.rotation.x;
        rotation[1] = r.rotation.y;
        rotation[2] = r.rotation.z;
    }
    if (type) *type = r.type;
    if (direction) {
        direction[0] = r.direction.x;
        direction[1] = r.direction.y;
        direction[2] = r.direction.z;
    }
    if (orientation) r.orientMatrix.CopyTo(orientation);
    if (baseMatrix) r.rotMatrix.CopyTo(baseMatrix);
    if (workMatrix) r.workMatrix.CopyTo(workMatrix);
    if (box) {
        const RHVector3& lo = r.boundingBox.minPoint;
        const RHVector3& hi = r.boundingBox.maxPoint;
        const double values[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
        for (int i = 0; i < 6; ++i) box[i] = values[i];
    }
    double* out[4] = {value1, value2, value3, value4};
    for (int i = 0; i < 4; ++i)
        if (out[i]) *out[i] = r.values[i];
    if (finalTransform) r.transMatrix.CopyTo(finalTransform);
    return kSupportOk;
}

int SUP_GetSupportPoint(int index, double* position, double* direction, double* radius) {
    SupportMeshsBase* g = Generator();
    if (!g) return kSupportNoGenerator;
    // Tested before the mode, so an empty list gives kSupportNothingStored in every mode.
    if (g->Symbols.empty()) return kSupportNothingStored;
    if (!PointMode(g->editMode)) return kSupportNotApplicable;
    if (!ValidIndex(index, g->Symbols.size())) return kSupportNothingStored;
    // Only a contact point has a point to give; a tree point or symbol among
    // the entries is refused and nothing is written.
    const auto* s =
        dynamic_cast<const SupportPoint*>(g->Symbols[static_cast<std::size_t>(index)].get());
    if (!s) return kSupportNotApplicable;
    const double r = s->GetRadius();
    const RHVector3 pos = s->GetPosition(), dir = s->GetDirection();
    if (position) {
        position[0] = pos.x;
        position[1] = pos.y;
        position[2] = pos.z;
    }
    if (direction) {
        direction[0] = dir.x;
        direction[1] = dir.y;
        direction[2] = dir.z;
    }
    if (radius) *radius = r;
    return kSupportOk;
}

int SUP_GetTopoModelProperties(int index, std::uint8_t* first, std::uint8_t* second,
                               std::uint8_t* third) {
    SupportMeshsBase* g = Generator();
    if (!g) return kSupportNoGenerator;
    if (!ValidIndex(index, g->_items2.size())) return kSupportNothingStored;
    const auto& p = g->_items2[static_cast<std::size_t>(index)]->mesh.properties;
    if (first) *first = p[0];
    if (second) *second = p[1];
    if (third) *third = p[2];
    return kSupportOk;
}

// A generator that is neither cone nor tree goes straight to its own OnAdjustGenerate, even with
// no symbols.
int SUP_OnAdjustGenerate() {
    DebugLog("SUP_OnAdjustGenerate[IN]");
    SupportMeshsBase* g = Generator();
    if (!g) return kSupportNoGenerator;
    // Cones and trees adjust their first symbol: without one, or with one of
    // another class, nothing is made and the caller hears why.
    const bool cone = dynamic_cast<SupportMeshsCone*>(g) != nullptr;
    const bool tree = dynamic_cast<SupportMeshsTree*>(g) != nullptr;
    if (cone || tree) {
        if (g->Symbols.empty()) return kSupportNothingStored;
        const SupportSymbol* first = g->Symbols.front().get();
        if (cone && !dynamic_cast<const SupportSymbolCone*>(first)) return kSupportNotApplicable;
        if (tree && !dynamic_cast<const SupportSymbolTree*>(first)) return kSupportNotApplicable;
    }
    g->OnAdjustGenerate();
    DebugLog("SUP_OnAdjustGenerate[OUT]");
    return kSupportOk;
}

// Succeeds without a generator too, as deleting null does nothing.
int SUP_Release() {
    ReleaseGenerator();
    return kSupportOk;
}

int SUP_GetSupportPointsCount() {
    // Needs only the list, so it does not wait for a pending welding. It counts entries of every
    // kind, including those SUP_GetSupportPoint refuses.
    SupportMeshsBase* g = g_generator;
    if (!g) return kSupportNoGenerator;
    return static_cast<int>(g->Symbols.size());
}

}  // namespace JovSupport
