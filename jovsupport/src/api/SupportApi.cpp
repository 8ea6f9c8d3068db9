// The exported interface: each export forwards to the generator operation of
// the same stem and adds the progress reports the caller sees. No exception
// leaves the library.
#include "jovsupport/JovSupport.h"

#include <cmath>
#include <exception>

#include "core/SupInterface.h"
#include "core/SupportMeshsBase.h"
#include "templates/SupportTemplates.h"

using JovSupport::CurrentGenerator;
using JovSupport::kSupportInvalidArgument;
using JovSupport::kSupportNoGenerator;
using JovSupport::kSupportNoGeneratorAfterCreate;
using JovSupport::kSupportNothingStored;
using JovSupport::kSupportOk;
using JovSupport::ReleaseGenerator;
using JovSupport::ReportingGenerator;
using JovSupport::SupportData;
using JovSupport::SupportMeshsBase;
using JovSupport::TemplateImage;

namespace {

// Sends one percentage to the callback held by the generator and does nothing when there is none,
// so exports may call it without a check of their own. The cancel byte is a fresh local for each
// report and is dropped on return: a stop request set during one of these reports is not carried
// into any later work by this function.
void Report(float percent) {
    if (SupportMeshsBase* g = ReportingGenerator()) {
        char cancel = 0;
        g->ReportProgress(percent, &cancel);
    }
}

// Runs an export's body and turns any exception into an int result, so a failure deep in the
// generator reaches the caller as JOVSUPPORT_INVALID_ARGUMENT, the same code as a bad argument.
// The body must return int. Where a lambda has several returns, all must deduce the same type,
// hence the casts to int on the result constants. Exports that return a pointer cannot use this
// and carry their own try block.
template <typename F>
int Guarded(F&& f) {
    try {
        return f();
    } catch (...) {
        return kSupportInvalidArgument;
    }
}

}  // namespace

JOV_API int SP3_Create(int editMode, int typeCode, unsigned char innerSupport, float newBaseZScale,
                       unsigned char enableEasyReleaseTab, int baseType, int haveBrim,
                       float plateWidth, float plateDepth, SupportProgressCallback progress) {
    return Guarded([&] {
        const int result = JovSupport::SUP_Create(editMode, typeCode, innerSupport, newBaseZScale,
                                                  enableEasyReleaseTab, baseType, haveBrim,
                                                  plateWidth, plateDepth);
        // The generator is looked up only after creation, since creation replaces the previous one
        // and a pointer taken earlier would be stale. A combination the generator operation
        // rejects leaves none, so the caller gets JOVSUPPORT_NO_GENERATOR_AFTER_CREATE here where
        // SUP_Create gives JOVSUPPORT_INVALID_ARGUMENT.
        SupportMeshsBase* g = CurrentGenerator();
        if (!g) return static_cast<int>(kSupportNoGeneratorAfterCreate);
        // The callback must be stored before the first report, or the 0 percent would not reach
        // it. A null callback leaves the generator's own value in place.
        if (progress) g->progress = progress;
        Report(0.0f);
        return result;
    });
}

JOV_API int SP3_SetModelAndTrans(const unsigned char* model, const float* transform) {
    return Guarded([&] {
        const int result = JovSupport::SUP_SetModelAndTrans(model, transform);
        // Tested after the operation so that a missing generator gives this family's own code
        // instead of the operation's result. With a generator, 5 percent is reported even when the
        // model was refused; the caller must read the result, not the progress, to know whether
        // the model was taken.
        if (!ReportingGenerator()) return static_cast<int>(kSupportNoGeneratorAfterCreate);
        Report(5.0f);
        return result;
    });
}

JOV_API int SP3_AddSupportPointAuto(const jov_wchar* density, double radius, const int* thresholds,
                                    const jov_wchar* workFolder, const jov_wchar* slicerLibraryPath,
                                    const jov_wchar* thirdPath, SupportProgressCallback progress) {
    return Guarded([&] {
        return JovSupport::SUP_AddSupportPointAuto(density, radius, thresholds, workFolder,
                                                   slicerLibraryPath, thirdPath, progress);
    });
}

JOV_API int SP3_AddSupportPointManual(const double* position, const double* direction,
                                      double radius) {
    return Guarded(
        [&] { return JovSupport::SUP_AddSupportPointManual(position, direction, radius); });
}

JOV_API int SP3_AddSupportSymbolCone(double a, const double* position, double b, double c) {
    return Guarded([&] {
        const double direction[3] = {0.0, 0.0, 0.0};
        return JovSupport::SUP_AddSupportSymbolCone(a, 0, position, direction, b, c);
    });
}

JOV_API int SP3_AddSupportPointTree(const double* position) {
    return Guarded([&] {
        const double direction[3] = {0.0, 0.0, 0.0};
        // The caller gives a position only, so points added this way all have a zero direction and
        // a radius of 0.3. SUP_AddSupportPointTree takes both from its caller.
        return JovSupport::SUP_AddSupportPointTree(position, direction, 0.3);
    });
}

// Fills the generator's longer argument list from two points. For a trunk, p1 is the top and p2
// goes in as the head, with the axis up and both foot and direction zero. For a branch, p1 is the
// head and p2 the foot, with the axis down. The kind is checked before the points, and both checks
// come before the generator is touched, so bad arguments give JOVSUPPORT_INVALID_ARGUMENT even
// when no generator exists.
JOV_API int SP3_AddSupportSymbolTree(double a, const double* p1, const double* p2, double b,
                                     double c, int type) {
    return Guarded([&] {
        if (type != JOVSUPPORT_TREE_TRUNK && type != JOVSUPPORT_TREE_BRANCH)
            return static_cast<int>(kSupportInvalidArgument);
        if (!p1 || !p2) return static_cast<int>(kSupportInvalidArgument);
        const double dx = p1[0] - p2[0], dy = p1[1] - p2[1], dz = p1[2] - p2[2];
        const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (type == JOVSUPPORT_TREE_TRUNK) {
            const double up[3] = {0, 0, 1}, zero[3] = {0, 0, 0};
            return JovSupport::SUP_AddSupportSymbolTree(a, up, 0, zero, zero, p2, p1, b, c, length,
                                                        type);
        }
        const double down[3] = {0, 0, -1};
        double unit[3] = {0, 0, 0};
        // The direction runs from head to foot, the opposite sign to dx, dy and dz above, which
        // serve only for the length. With p1 = (0, 0, 10) and p2 = (3, 0, 6) the length is 5 and
        // the unit vector is (0.6, 0, -0.8).
        const double ux = p2[0] - p1[0], uy = p2[1] - p1[1], uz = p2[2] - p1[2];
        const double ulen = std::sqrt(ux * ux + uy * uy + uz * uz);
        // When both points coincide the direction stays zero; dividing would put NaN into the
        // stored symbol.
        if (ulen != 0.0) {
            unit[0] = ux / ulen;
            unit[1] = uy / ulen;
            unit[2] = uz / ulen;
        }
        // A branch still needs a top: the point straight above the head at the branch's length.
        // For a head at (0, 0, 10) and length 5 it is (0, 0, 15).
        const double fifth[3] = {p1[0], p1[1], p1[2] + length};
        return JovSupport::SUP_AddSupportSymbolTree(a, down, 0, p2, unit, p1, fifth, b, c, length,
                                                    type);
    });
}

JOV_API int SP3_GenSupportDataWOMesh(unsigned* count) {
    return Guarded([&] { return JovSupport::SUP_GenSupportDataWOMesh(count); });
}

JOV_API int SP3_AddSupportDataWOMesh(int, int type, double value1, double value2, double value3,
                                     double value4, const float* finalTransform) {
    return Guarded([&] {
        SupportMeshsBase* g = CurrentGenerator();
        // A missing generator is reported ahead of a null transform. The kind is not checked here
        // but passed on to the generator, whose result is returned as it is.
        if (!g) return static_cast<int>(kSupportNoGenerator);
        if (!finalTransform) return static_cast<int>(kSupportInvalidArgument);
        const double values[4] = {value1, value2, value3, value4};
        return g->AddSupportDataWOMesh(type, values, finalTransform);
    });
}

JOV_API int SP3_GetSupportDataWOMesh(int index, int* type, double* value1, double* value2,
                                     double* value3, double* value4, float* finalTransform) {
    return Guarded([&] {
        SupportMeshsBase* g = CurrentGenerator();
        if (!g) return static_cast<int>(kSupportNoGenerator);
        // Covers the empty list too, where no index is valid. On this path none of the outputs is
        // written, so the caller's variables keep their old values.
        if (index < 0 || static_cast<std::size_t>(index) >= g->_items2.size())
            return static_cast<int>(kSupportNothingStored);
        const SupportData& r = *g->_items2[static_cast<std::size_t>(index)];
        if (type) *type = r.type;
        // Each output is optional: a null pointer skips that value alone. finalTransform, when
        // given, must have room for sixteen floats.
        double* out[4] = {value1, value2, value3, value4};
        for (int i = 0; i < 4; ++i)
            if (out[i]) *out[i] = r.values[i];
        if (finalTransform) r.transMatrix.CopyTo(finalTransform);
        return static_cast<int>(kSupportOk);
    });
}

JOV_API const unsigned char* SP3_GenSupportDataMesh(int index, int* size, float* finalTransform) {
    try {
        SupportMeshsBase* g = CurrentGenerator();
        const std::size_t n = g ? g->_items2.size() : 0;
        // Reported only for an existing record, so the value stays between
        // 95 and 100 (never a division by zero).
        if (g && index >= 0 && static_cast<std::size_t>(index) < n)
            Report(static_cast<float>(index * 5.0 / static_cast<double>(n) + 95.0));
        return JovSupport::SUP_GenSupportDataMesh(index, size, finalTransform);
    } catch (...) {
        return nullptr;
    }
}

JOV_API int SP3_GenSupportDataMeshes(int first, int count) {
    return Guarded([&] { return JovSupport::SUP_GenSupportDataMeshes(first, count); });
}

JOV_API int SP3_GetSupportPointsCount(void) {
    return JovSupport::SUP_GetSupportPointsCount();
}

JOV_API int SP3_GetSupportPoint(int index, double* position, double* direction, double* radius) {
    return Guarded(
        [&] { return JovSupport::SUP_GetSupportPoint(index, position, direction, radius); });
}

JOV_API int SP3_Release(void) {
    try {
        // The last report must come before the deletion, because the callback is kept in the
        // generator and goes with it.
        Report(100.0f);
        ReleaseGenerator();
    } catch (...) {
    }
    return 0;
}

// Maps a base kind to its slot in the built-in template table. Any other kind keeps slot -1, so
// the table is not consulted and the result is null. size, when given, is written in both cases:
// the image's byte count, or 0.
JOV_API const unsigned char* SP3_GenBasicMesh(int kind, int* size) {
    int slot = -1;
    if (kind == JOVSUPPORT_KIND_BASE_CELL) slot = 6;
    if (kind == JOVSUPPORT_KIND_CUBOID_CELL) slot = 10;
    if (kind == JOVSUPPORT_KIND_TAB_CELL) slot = 11;
    std::size_t bytes = 0;
    const std::uint8_t* image = slot >= 0 ? TemplateImage(slot, bytes) : nullptr;
    if (size) *size = image ? static_cast<int>(bytes) : 0;
    return image;
}

// The SUP_ family: the generator operations without progress reports.

JOV_API int SUP_Create(int editMode, int typeCode, unsigned char innerSupport, float newBaseZScale,
                       int enableEasyReleaseTab, int baseType, int haveBrim, float plateWidth,
                       float plateDepth) {
    return Guarded([&] {
        // The mask keeps the low byte, so 1 and 257 both arrive as 1, while 256 arrives as 0. The
        // operation's result is returned unchanged and no callback is installed.
        return JovSupport::SUP_Create(editMode, typeCode, innerSupport, newBaseZScale,
                                      static_cast<std::uint8_t>(enableEasyReleaseTab & 0xff),
                                      baseType, haveBrim, plateWidth, plateDepth);
    });
}

JOV_API int SUP_SetModelAndTrans(const unsigned char* model, const float* transform) {
    return Guarded([&] { return JovSupport::SUP_SetModelAndTrans(model, transform); });
}

JOV_API int SUP_AddSupportPointAuto(const jov_wchar* density, double radius, const int* thresholds,
                                    const jov_wchar* workFolder, const jov_wchar* slicerLibraryPath,
                                    const jov_wchar* thirdPath, SupportProgressCallback progress) {
    return Guarded([&] {
        return JovSupport::SUP_AddSupportPointAuto(density, radius, thresholds, workFolder,
                                                   slicerLibraryPath, thirdPath, progress);
    });
}

JOV_API int SUP_AddSupportPointManual(const double* position, const double* direction,
                                      double radius) {
    return Guarded(
        [&] { return JovSupport::SUP_AddSupportPointManual(position, direction, radius); });
}

JOV_API int SUP_AddSupportSymbolCone(double sinkRatio, int adjusted, const double* position,
                                     const double* direction, double headRadius,
                                     double footRadius) {
    return Guarded([&] {
        // adjusted is cut to its low byte, so a nonzero value such as 256 counts as 0.
        return JovSupport::SUP_AddSupportSymbolCone(sinkRatio,
                                                    static_cast<std::uint8_t>(adjusted & 0xff),
                                                    position, direction, headRadius, footRadius);
    });
}

JOV_API int SUP_AddSupportPointTree(const double* position, const double* direction,
                                    double radius) {
    return Guarded(
        [&] { return JovSupport::SUP_AddSupportPointTree(position, direction, radius); });
}

JOV_API int SUP_AddSupportSymbolTree(double sinkRatio, const double* axis, int adjusted,
                                     const double* foot, const double* direction,
                                     const double* head, const double* top, double headRadius,
                                     double footRadius, double length, int kind) {
    return Guarded([&] {
        // The kind is not checked here, unlike in SP3_AddSupportSymbolTree; the generator
        // operation decides on it. adjusted keeps only its low byte, as for cones.
        return JovSupport::SUP_AddSupportSymbolTree(
            sinkRatio, axis, static_cast<std::uint8_t>(adjusted & 0xff), foot, direction, head, top,
            headRadius, footRadius, length, kind);
    });
}

JOV_API int SUP_GenSupportDataWOMesh(unsigned* count) {
    return Guarded([&] { return JovSupport::SUP_GenSupportDataWOMesh(count); });
}

JOV_API int SUP_OnAdjustGenerate(void) {
    return Guarded([&] { return JovSupport::SUP_OnAdjustGenerate(); });
}

JOV_API int SUP_GetSupportDataWOMesh(int index, float* position, float* scale, float* rotation,
                                     int* type, double* direction, float* orientation,
                                     float* secondOrientation, float* worldMatrix, double* worldBox,
                                     double* value1, double* value2, double* value3, double* value4,
                                     float* finalTransform) {
    return Guarded([&] {
        return JovSupport::SUP_GetSupportDataWOMesh(
            index, position, scale, rotation, type, direction, orientation, secondOrientation,
            worldMatrix, worldBox, value1, value2, value3, value4, finalTransform);
    });
}

JOV_API const unsigned char* SUP_GenSupportDataMesh(int index, int* size, float* finalTransform) {
    try {
        return JovSupport::SUP_GenSupportDataMesh(index, size, finalTransform);
    } catch (...) {
        return nullptr;
    }
}

JOV_API int SUP_GetSupportPoint(int index, double* position, double* direction, double* radius) {
    return Guarded(
        [&] { return JovSupport::SUP_GetSupportPoint(index, position, direction, radius); });
}

JOV_API int SUP_GetSupportPointsCount(void) {
    return JovSupport::SUP_GetSupportPointsCount();
}

JOV_API int SUP_GetTopoModelProperties(int index, unsigned char* first, unsigned char* second,
                                       unsigned char* third) {
    return Guarded(
        [&] { return JovSupport::SUP_GetTopoModelProperties(index, first, second, third); });
}

JOV_API int SUP_Release(void) {
    // Sends no closing report, unlike SP3_Release. An exception during deletion still gives 0.
    try {
        return JovSupport::SUP_Release();
    } catch (...) {
        return 0;
    }
}
