// The exported interface: one process-wide framework, created by
// API_Initial and destroyed by API_Close. Each export checks the instance,
// converts its texts and forwards; no exception leaves an export.
#include <cstring>
#include <string>

#include "FormattingFramework.h"
#include "jovformatting/JovFormatting.h"

using JovFormatting::FormattingFramework;

namespace {

// Null means no job. Access is unlocked, which is why callers must not overlap their calls. The
// concrete type is held because two exports call methods that IFormattingFramework does not have.
FormattingFramework* g_instance = nullptr;

// Building a std::string from a null pointer is undefined, so null becomes an empty text here and
// the framework judges it like any other empty one.
std::string Text(const char* s) {
    return s ? std::string(s) : std::string();
}

// Runs f on the current job and passes its result through. The lambdas may capture by reference
// because f finishes before Forward returns. Texts are converted inside them, so a failed
// allocation during conversion also ends as 10 and does not cross the library boundary.
template <typename F>
int Forward(F&& f) noexcept {
    if (!g_instance) return -1;
    try {
        return f(*g_instance);
    } catch (...) {
        return 10;
    }
}

// As Forward, for exports without a result: a missing job and an exception both pass unnoticed by
// the caller.
template <typename F>
void ForwardVoid(F&& f) noexcept {
    if (!g_instance) return;
    try {
        f(*g_instance);
    } catch (...) {
    }
}

}  // namespace

JOV_API int API_Initial(const char* modelName, int layerCount, int jobValue3, bool calibration,
                        int jobValue5, int jobValue6, int jobValue7) {
    // Checked before anything is created, so a null name leaves a running job, or the lack of one,
    // as it was. It also allows the direct conversion to std::string below.
    if (modelName == nullptr) return -1;
    try {
        // A second API_Initial reuses the object, and the framework's Initial has to replace the
        // old job's state.
        if (!g_instance) g_instance = new FormattingFramework();
    } catch (...) {
        return 10;
    }
    // The object stays when Initial fails. After a layer count of 0, for example, this returns 1,
    // and later exports reach the framework instead of stopping at -1.
    return Forward([&](FormattingFramework& f) {
        return f.Initial(modelName, layerCount, jobValue3, calibration, jobValue5, jobValue6,
                         jobValue7);
    });
}

JOV_API int API_SetFile(const jov_wchar* path) {
    return Forward([&](FormattingFramework& f) { return f.SetFile(jov::WideString(path)); });
}

JOV_API int API_SetTempDirectory(const jov_wchar* folder) {
    return Forward(
        [&](FormattingFramework& f) { return f.SetTempDirectory(jov::WideString(folder)); });
}

JOV_API int API_SetSTL(const void* stlBytes, unsigned byteCount, float v1, float v2, float v3,
                       float v4, float v5, float v6) {
    // The bytes go on as pointer and count without a check here; a count of 0 is turned down by
    // the framework with 1.
    return Forward([&](FormattingFramework& f) {
        return f.SetSTL(stlBytes, byteCount, v1, v2, v3, v4, v5, v6);
    });
}

JOV_API int API_SetSTL2(const void* stlBytes, unsigned byteCount, float v1, float v2, float v3,
                        float v4, float v5, float v6, float v7, float v8, float v9) {
    return Forward([&](FormattingFramework& f) {
        return f.SetSTL2(stlBytes, byteCount, v1, v2, v3, v4, v5, v6, v7, v8, v9);
    });
}

// The second names of the two STL exports are the same functions.
JOV_API int API_SetSTL3(const void*, unsigned, float, float, float, float, float, float)
    __attribute__((alias("API_SetSTL")));
// An alias needs its target defined in this same source file, and its parameter list is not
// compared with the target's use of them. A change to API_SetSTL2 must therefore be repeated here,
// as one to API_SetSTL must be for API_SetSTL3.
JOV_API int API_SetSTL4(const void*, unsigned, float, float, float, float, float, float, float,
                        float, float) __attribute__((alias("API_SetSTL2")));

JOV_API int API_SetPreviewImageData(const void* pngBytes, unsigned byteCount) {
    return Forward(
        [&](FormattingFramework& f) { return f.SetPreviewImageData(pngBytes, byteCount); });
}

JOV_API int API_SetPreviewImageFile(const jov_wchar* pngPath) {
    return Forward(
        [&](FormattingFramework& f) { return f.SetPreviewImageFile(jov::WideString(pngPath)); });
}

JOV_API int API_SetResin(const char* tableName, const char* materialCode, int resinPosition,
                         float layerHeight, int qualityPosition) {
    // A null table name or material code arrives as an empty text, not as a crash or a separate
    // code.
    return Forward([&](FormattingFramework& f) {
        return f.SetResin(Text(tableName), Text(materialCode), resinPosition, layerHeight,
                          qualityPosition);
    });
}

JOV_API int API_SetResin2(const char* tableName, float layerHeight) {
    return Forward(
        [&](FormattingFramework& f) { return f.SetResin2(Text(tableName), layerHeight); });
}

JOV_API void API_SetLowResoResin(bool enable, int layerCount) {
    ForwardVoid([&](FormattingFramework& f) { f.SetLowResoResin(enable, layerCount); });
}

JOV_API int API_SetProjectKey(const char* projectId, const char* projectKey) {
    return Forward(
        [&](FormattingFramework& f) { return f.SetProjectKey(Text(projectId), Text(projectKey)); });
}

JOV_API int API_SetFileVersion(const char* version) {
    return Forward([&](FormattingFramework& f) {
        f.SetFileVersion(Text(version));
        // The framework's setter returns nothing, so 0 says that a job existed and no exception
        // was thrown, not that the version was accepted.
        return 0;
    });
}

JOV_API void API_SetModulesVersion(const char* v0, const char* v1, const char* v2, const char* v3,
                                   const char* v4, const char* v5, const char* v6, const char* v7,
                                   const char* v8, const char* v9, const char* v10,
                                   const char* v11) {
    // All twelve texts are built before the call, so if one conversion throws, none of the
    // versions is set.
    ForwardVoid([&](FormattingFramework& f) {
        f.SetModulesVersion(Text(v0), Text(v1), Text(v2), Text(v3), Text(v4), Text(v5), Text(v6),
                            Text(v7), Text(v8), Text(v9), Text(v10), Text(v11));
    });
}

JOV_API int API_SetHWID(const char* hardwareId) {
    return Forward([&](FormattingFramework& f) {
        f.SetHWID(Text(hardwareId));
        return 0;
    });
}

JOV_API int API_SetDCFTable(const unsigned char* table, unsigned width, unsigned height) {
    return Forward([&](FormattingFramework& f) {
        // The pointer is passed on without a copy, unlike the texts of the neighbouring exports,
        // which become strings of their own.
        f.SetDCFTable(table, width, height);
        return 0;
    });
}

JOV_API int API_SetThreadNumber(int count) {
    return Forward([&](FormattingFramework& f) {
        f.SetThreadNumber(count);
        return 0;
    });
}

JOV_API int API_GetModuleVersion(char* buffer, int bufferLength) {
    // The version is asked of the job object, so this gives -1 and leaves the buffer untouched
    // before API_Initial. With a bufferLength of 4 the caller gets "1.3" and the zero.
    return Forward([&](FormattingFramework& f) {
        jov::CopyToBuffer(f.GetModuleVersion(), buffer, bufferLength);
        return 0;
    });
}

JOV_API int API_SetPrintParameter(int r1, int r2, int r3, int r4, int r5, double r6, int r7, int r8,
                                  double r9, int r10, int r11, int r12) {
    // Apart from the doubles r6 and r9 the values are all int, so two swapped arguments would
    // compile without a warning. The same care applies to the parameter exports below.
    return Forward([&](FormattingFramework& f) {
        return f.SetPrintParameter(r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12);
    });
}

JOV_API int API_SetPrintParameterDLP(int r1, int r2, int r3, int r4, int r5, int r6, int r7, int r8,
                                     int r9, int r10, int r11, double r12, int r13, int r14,
                                     int r15) {
    return Forward([&](FormattingFramework& f) {
        // This export has fifteen values and the framework method sixteen; the last is fixed at 0.
        // API_AddPrintParameterDLP lets the caller give it.
        return f.SetPrintParameterDLP(r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14,
                                      r15, 0);
    });
}

JOV_API int API_SetPrintParameterLSU(int r1, int r2, int r3, int r4, int r5, int r6, int r7, int r8,
                                     int r9, int r10, int r11) {
    return Forward([&](FormattingFramework& f) {
        return f.SetPrintParameterLSU(r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11);
    });
}

JOV_API int API_AddPrintParameter(int r1, int r2, int r3, int r4, int r5, double r6, int r7, int r8,
                                  double r9, int r10, int r11, int r12) {
    return Forward([&](FormattingFramework& f) {
        return f.AddPrintParameter(r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12);
    });
}

JOV_API int API_AddPrintParameterDLP(int r1, int r2, int r3, int r4, int r5, int r6, int r7, int r8,
                                     int r9, int r10, int r11, double r12, int r13, int r14,
                                     int r15, int r16) {
    return Forward([&](FormattingFramework& f) {
        return f.AddPrintParameterDLP(r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14,
                                      r15, r16);
    });
}

JOV_API int API_AddPrintParameterLSU(int r1, int r2, int r3, int r4, int r5, int r6, int r7, int r8,
                                     int r9, int r10, int r11) {
    return Forward([&](FormattingFramework& f) {
        return f.AddPrintParameterLSU(r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11);
    });
}

JOV_API int API_AddPrintParameterAV120vR(int r1, int r2, int r3, int r4, int r5, int r6, int r7,
                                         int r8, int r9, int r10, int r11, double r12, int r13,
                                         int r14, int r15, int r16) {
    return Forward([&](FormattingFramework& f) {
        return f.AddPrintParameterAV120vR(r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13,
                                          r14, r15, r16);
    });
}

JOV_API int API_AddPrintParameterAV150vR(int r1, int r2, int r3, int r4, int r5, int r6, int r7,
                                         int r8, int r9, int r10, int r11, int r12, int r13,
                                         int r14, int r15, int r16, int r17, int r18, int r19) {
    return Forward([&](FormattingFramework& f) {
        return f.AddPrintParameterAV150vR(r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13,
                                          r14, r15, r16, r17, r18, r19);
    });
}

JOV_API int API_GenerateLayerData(int layerIndex, const void* image, int byteCount,
                                  JovFormattingProgress progress) {
    // The callback needs no cast, as JovFormattingProgress and the framework's FormattingProgress
    // are the same function pointer type.
    return Forward([&](FormattingFramework& f) {
        return f.GenerateLayerData(layerIndex, image, byteCount, progress);
    });
}

JOV_API int API_GenerateLayerData2(int layerIndex, const jov_wchar* pngPath,
                                   JovFormattingProgress progress) {
    return Forward([&](FormattingFramework& f) {
        return f.GenerateLayerData2(layerIndex, jov::WideString(pngPath), progress);
    });
}

JOV_API int API_GenerateLayerDataThread(int layerIndex, const void* image, int byteCount,
                                        JovFormattingProgress progress) {
    // Forward catches what goes wrong while queueing. A layer that fails later on a library thread
    // is out of its reach and shows up as 7 from API_GeneratePrintFile.
    return Forward([&](FormattingFramework& f) {
        return f.GenerateLayerDataThread(layerIndex, image, byteCount, progress);
    });
}

JOV_API int API_WaitAllThreads() {
    return Forward([](FormattingFramework& f) { return f.WaitAllThreads(); });
}

JOV_API int API_GenerateLayerDataThread3(int layerIndex, int imageIndex, const void* image,
                                         int byteCount, JovFormattingProgress progress) {
    return Forward([&](FormattingFramework& f) {
        return f.GenerateLayerDataThread3(layerIndex, imageIndex, image, byteCount, progress);
    });
}

JOV_API int API_GenerateLayerDataThread4(int layerIndex, int imageIndex, void* image, int byteCount,
                                         JovFormattingDrawLayer draw, void* context,
                                         JovFormattingProgress progress) {
    // The image is not const here because draw writes into it on a library thread. The image and
    // the context go on as bare pointers, so both must stay valid after this call has returned.
    return Forward([&](FormattingFramework& f) {
        return f.GenerateLayerDataThread4(layerIndex, imageIndex, image, byteCount, draw, context,
                                          progress);
    });
}

JOV_API int API_SetLayerPixelBytes(int bytes) {
    // Has to follow API_Initial: before it there is no job to hold the setting, and a later
    // API_Initial puts it back to 4.
    return Forward([&](FormattingFramework& f) { return f.SetLayerPixelBytes(bytes); });
}

JOV_API int API_GetAvailableImageIndex(int timeoutMs) {
    // A result of -1 can mean that there is no job as well as that no index came free, so a caller
    // polling in a loop should know that its job exists.
    return Forward([&](FormattingFramework& f) { return f.GetAvailableImageIndex(timeoutMs); });
}

JOV_API int API_WaitAllThreads2(int timeoutMs) {
    return Forward([&](FormattingFramework& f) { return f.WaitAllThreads2(timeoutMs); });
}

JOV_API int API_GeneratePrintFile() {
    return Forward([](FormattingFramework& f) { return f.GeneratePrintFile(); });
}

JOV_API double API_GetPrintTime() {
    // Forward is not used because its int result would cut an estimate such as 12.7 to 12, and its
    // error code 10 would read as a real estimate. A negative value cannot be mistaken for one.
    if (!g_instance) return -1.0;
    try {
        return g_instance->GetPrintTime();
    } catch (...) {
        return -1.0;
    }
}

JOV_API double API_GetResinConsumption() {
    // Handles a missing job and an exception as API_GetPrintTime does, for the same reasons.
    if (!g_instance) return -1.0;
    try {
        return g_instance->GetResinConsumption();
    } catch (...) {
        return -1.0;
    }
}

JOV_API void API_Close() {
    if (!g_instance) return;
    try {
        // Close drains the queued layers while the object still exists, since they work on it. An
        // exception is swallowed so that the object is deleted even when closing fails.
        g_instance->Close();
    } catch (...) {
    }
    // The global is cleared before the delete, so it never points to a destroyed object. A second
    // API_Close then returns at once, and API_Initial can start afresh.
    FormattingFramework* instance = g_instance;
    g_instance = nullptr;
    delete instance;
}

JOV_API JovFormatting::IFormattingFramework* CreateFormattingInstance() {
    try {
        // The object is new and without a job, so the caller has to call Initial on it. Calls
        // through the returned pointer bypass Forward: an exception they raise is not turned into
        // 10. A failed construction gives null.
        return new FormattingFramework();
    } catch (...) {
        return nullptr;
    }
}
