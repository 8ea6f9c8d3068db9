// A support library of the tests' own: it answers the SP3_ calls of the
// generation tasks from a configured set of records and points, reports
// progress through the stored callback like the real one, and keeps a log
// of every call with its arguments, so the tests can see what a task asked
// for, in which order, and how often the generator was released.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Export.h"
#include "platform/WideChar.h"

namespace {

typedef void (*Progress)(float percent, char* cancel);

struct State {
    std::vector<int> kinds;
    int points = 0;
    int dropped = 0;  ///< points the build leaves without support
    bool generator = false;
    bool cancelled = false;
    Progress progress = nullptr;
    std::string log;
};

State& S() {
    static State state;
    return state;
}

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    S().log += line;
    S().log += ';';
}

std::string Ascii(const jov_wchar* text) {
    std::string out;
    for (; text && *text; ++text) out += char(*text < 128 ? *text : '?');
    return out;
}

// Reports percent; true when the callback asked to stop.
bool Report(float percent) {
    if (!S().progress) return false;
    char cancel = 0;
    S().progress(percent, &cancel);
    if (cancel) S().cancelled = true;
    return cancel != 0;
}

}  // namespace

extern "C" {

/// Records of these kinds and this many support points for the next runs;
/// clears the log.
JOV_API void jov_fake_support_configure(const int* kinds, int kindCount, int points) {
    S() = State();
    S().kinds.assign(kinds, kinds + kindCount);
    S().points = points;
}

/// The build then drops this many of the points.
JOV_API void jov_fake_support_drop(int points) {
    S().dropped = points;
}

JOV_API const char* jov_fake_support_log() {
    return S().log.c_str();
}

JOV_API int SP3_Create(int editMode, int typeCode, unsigned char innerSupport, float newBaseZScale,
                       unsigned char enableEasyReleaseTab, int baseType, int haveBrim,
                       float plateWidth, float plateDepth, Progress progress) {
    Log("Create(%d,%d,%d,%g,%d,%d,%d,%g,%g)", editMode, typeCode, innerSupport, newBaseZScale,
        enableEasyReleaseTab, baseType, haveBrim, plateWidth, plateDepth);
    S().generator = true;
    S().cancelled = false;
    S().progress = progress;
    Report(0);
    return 0;
}

JOV_API int SP3_SetModelAndTrans(const unsigned char* model, const float* transform) {
    unsigned facets = 0;
    if (model) std::memcpy(&facets, model + 80, 4);
    Log("Model(%u,%g,%g,%g)", facets, transform[3], transform[7], transform[11]);
    Report(5);
    return 0;
}

JOV_API int SP3_AddSupportPointAuto(const jov_wchar* density, double radius, const int* thresholds,
                                    const jov_wchar* workFolder, const jov_wchar* slicerPath,
                                    const jov_wchar* thirdPath, Progress) {
    Log("Auto(%s,%g,%d,%d,%d,%d,%s,%s,%s)", Ascii(density).c_str(), radius, thresholds[0],
        thresholds[1], thresholds[2], thresholds[3], Ascii(workFolder).c_str(),
        Ascii(slicerPath).c_str(), Ascii(thirdPath).c_str());
    for (float percent : {20.0f, 35.5f, 50.0f}) {
        if (Report(percent)) {
            Log("Cancelled");
            break;
        }
    }
    return 0;
}

JOV_API int SP3_AddSupportPointManual(const double* position, const double* direction,
                                      double radius) {
    Log("Point(%.6f,%.6f,%.6f,%g,%g,%g,%g)", position[0], position[1], position[2], direction[0],
        direction[1], direction[2], radius);
    return 0;
}

JOV_API int SP3_GenSupportDataWOMesh(unsigned* count) {
    *count = S().cancelled ? 0u : unsigned(S().kinds.size());
    S().points = S().dropped < S().points ? S().points - S().dropped : 0;
    Log("Gen(%u)", *count);
    Report(99.9f);
    return 0;
}

JOV_API int SP3_GetSupportDataWOMesh(int index, int* type, double* value1, double* value2,
                                     double* value3, double* value4, float* matrix) {
    if (index < 0 || index >= int(S().kinds.size())) return -9;
    *type = S().kinds[index];
    *value1 = 0.7;
    *value2 = 3.0;
    *value3 = 0.4;
    *value4 = 0.8;
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(index), 1, 0, 1};
    std::memcpy(matrix, m, sizeof m);
    return 0;
}

JOV_API int SP3_GetSupportPointsCount(void) {
    return S().generator ? S().points : -1;
}

JOV_API int SP3_GetSupportPoint(int index, double* position, double* direction, double* radius) {
    if (index < 0 || index >= S().points) return -9;
    position[0] = 2.0 + index;
    position[1] = 3.0;
    position[2] = 4.0;
    direction[0] = 0.0;
    direction[1] = 0.0;
    direction[2] = -1.0;
    *radius = 0.4;
    return 0;
}

JOV_API int SP3_Release(void) {
    Log("Release");
    Report(100);
    S().generator = false;
    S().progress = nullptr;
    return 0;
}

}  // extern "C"
