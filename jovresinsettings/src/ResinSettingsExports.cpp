// The exported C functions: each converts, calls the facade under its lock,
// and converts back. Nothing thrown inside leaves an export.
#include <vector>

#include "DebugLog.h"
#include "ResinSettingsFacade.h"
#include "jovresinsettings/JovResinSettings.h"

using JovResin::ResinSettingsFacade;

namespace {

/// Runs call(facade) under the facade's lock; fallback when anything throws.
template <typename Result, typename Call>
Result Guarded(Result fallback, Call&& call) {
    // Instance is called inside the try because the first call builds the facade and may throw.
    // The lock is held until the result has been made. The mutex is not recursive, so a call
    // passed in here must not go through another export.
    try {
        ResinSettingsFacade& facade = ResinSettingsFacade::Instance();
        std::lock_guard<std::mutex> lock(facade.Mutex());
        return call(facade);
    } catch (...) {
        // Catches everything, including the plain C string thrown for an unknown printer index,
        // since no exception may cross the C boundary.
        return fallback;
    }
}

// The pointer leads into a list that the facade owns. The caller must not free it, and should copy
// the values before the next call that refills the same list.
template <typename T>
const T* Publish(const std::vector<T>& values, int* count) {
    if (count) *count = static_cast<int>(values.size());
    return values.data();
}

/// A pointer export: the result array and its count, or null and 0.
template <typename T, typename Call>
const T* GuardedArray(int* count, Call&& call) {
    // Publish needs a reference to the facade's own list. That is why the lambdas in the exports
    // spell out a reference return type: without it they would return a copy, and the pointer
    // would lead into a destroyed temporary.
    const T* result = Guarded<const T*>(
        nullptr, [&](ResinSettingsFacade& facade) { return Publish(call(facade), count); });
    // Covers a throw that came before Publish could write the count, so a null result always goes
    // with 0.
    if (!result && count) *count = 0;
    return result;
}

/// The result of a pointer export that has no answer.
template <typename T>
const T* Empty(int* count) {
    if (count) *count = 0;
    return nullptr;
}

}  // namespace

JOV_API void SetProfessional(bool professional) {
    // The 0 is a dummy, because Guarded needs a result type other than void.
    Guarded(0, [&](ResinSettingsFacade& facade) {
        facade.SetProfessional(professional);
        return 0;
    });
}

JOV_API bool GetProfessional() {
    return Guarded(false, [](ResinSettingsFacade& facade) { return facade.GetProfessional(); });
}

JOV_API void Set_printertype(const char* printerModelName) {
    Guarded(0, [&](ResinSettingsFacade& facade) {
        // Without this test a late call would be logged as an unknown model, because
        // SelectPrinterByName also returns false once closed.
        if (facade.Closed()) return 0;  // the process is exiting
        // A null or unknown name is logged and the current selection stays. An exception while the
        // new printer is being built also keeps the old selection, but Guarded swallows it without
        // this message.
        if (!printerModelName || !facade.SelectPrinterByName(printerModelName)) {
            JovResin::DebugLog("ResinSetting -> Unknown printer model: %s",
                               printerModelName ? printerModelName : "(null)");
        }
        return 0;
    });
}

JOV_API const int* GetResinMaterialTypes(int* count) {
    return GuardedArray<int>(count, [&](ResinSettingsFacade& f) -> const std::vector<int>& {
        return f.FillResinList();
    });
}

JOV_API const int* GetResinTypes(int resin, int* count) {
    return GuardedArray<int>(count, [&](ResinSettingsFacade& f) -> const std::vector<int>& {
        return f.FillCodeList(resin);
    });
}

JOV_API const double* GetLayerHeightsAll(int resin, int materialCode, int* count) {
    // Takes no lock of its own, as GetLayerHeights does so. The model's minimum height still
    // applies here, worked out for a measure and height of 1.0.
    return GetLayerHeights(resin, materialCode, 1.0, 1.0, count);
}

JOV_API const double* GetLayerHeights(int resin, int materialCode, double modelMeasure,
                                      double modelHeight, int* count) {
    return GuardedArray<double>(count, [&](ResinSettingsFacade& f) -> const std::vector<double>& {
        return f.FillLayerHeights(resin, materialCode, modelMeasure, modelHeight);
    });
}

JOV_API const int* GetPrintQuality(int resin, int materialCode, double layerHeight, int* count) {
    return GuardedArray<int>(count, [&](ResinSettingsFacade& f) -> const std::vector<int>& {
        return f.FillQualities(resin, materialCode, layerHeight);
    });
}

JOV_API int ParseMaterialType(int resinPosition) {
    // A result of 0 can be resin index 0 or mean that the position has no resin.
    return Guarded(0, [&](ResinSettingsFacade& f) { return f.ParseMaterialType(resinPosition); });
}

JOV_API const int* GetPowerTable_By_Enum(int materialCode, int resin, double layerHeight,
                                         int quality, int variant, int* count) {
    // Resin and quality are catalogue indices here, while the By_Idx and By_Str forms take
    // positions in the offered lists.
    return GuardedArray<int>(count, [&](ResinSettingsFacade& f) -> const std::vector<int>& {
        return f.FillPowerRowByEnum(materialCode, resin, layerHeight, quality, variant);
    });
}

JOV_API const int* GetPowerTable_By_Idx(const char* materialCodeName, int resinPosition,
                                        double layerHeight, int qualityPosition, int variant,
                                        int* count) {
    // Checked before the call because a string_view cannot be built from a null pointer.
    if (!materialCodeName) return Empty<int>(count);
    return GuardedArray<int>(count, [&](ResinSettingsFacade& f) -> const std::vector<int>& {
        return f.FillPowerRowByIdx(materialCodeName, resinPosition, layerHeight, qualityPosition,
                                   variant);
    });
}

JOV_API const int* GetPowerTable_By_Str(const char* materialCodeName, const char* resinKey,
                                        double layerHeight, int qualityPosition, int variant,
                                        int* count) {
    if (!materialCodeName || !resinKey) return Empty<int>(count);
    return GuardedArray<int>(count, [&](ResinSettingsFacade& f) -> const std::vector<int>& {
        return f.FillPowerRowByStr(materialCodeName, resinKey, layerHeight, qualityPosition,
                                   variant);
    });
}

JOV_API int get_powertable2(std::string materialCodeName, std::string resinKey, double layerHeight,
                            int qualityPosition, int variant, int* out) {
    return Guarded(0, [&](ResinSettingsFacade& f) {
        // The row is a local copy, so the array last returned by a GetPowerTable export stays as
        // it was.
        const std::vector<int> row =
            f.PowerRowByStr(materialCodeName, resinKey, layerHeight, qualityPosition, variant);
        // The caller's buffer needs room for the whole row. With a null out only the length is
        // returned, so a caller can ask for the size first.
        if (out) std::copy(row.begin(), row.end(), out);
        return static_cast<int>(row.size());
    });
}

JOV_API int get_powertablelength() {
    return Guarded(0, [](ResinSettingsFacade& f) { return f.PowerTableLength(); });
}

JOV_API int get_qualityindex(std::string materialCodeName, int resinPosition, double layerHeight,
                             int qualityPosition) {
    // The fallback is -1 because 0 is a valid quality index.
    return Guarded(-1, [&](ResinSettingsFacade& f) {
        return f.QualityIndex(materialCodeName, resinPosition, layerHeight, qualityPosition);
    });
}

JOV_API int get_qualityindex2(std::string materialCodeName, std::string resinKey,
                              double layerHeight, int qualityPosition) {
    return Guarded(-1, [&](ResinSettingsFacade& f) {
        return f.QualityIndex2(materialCodeName, resinKey, layerHeight, qualityPosition);
    });
}

JOV_API bool GetThreshold(const char* materialCodeName, const char* resinKey, double layerHeight,
                          int qualityPosition, const int** column1, const int** column2,
                          const int** column3, const int** column4, int* rows) {
    if (!materialCodeName || !resinKey) return false;
    return Guarded(false, [&](ResinSettingsFacade& f) {
        // The columns are collected first and handed out only on success, so on false the caller's
        // pointers and row count are left untouched.
        const std::vector<int>* columns[4] = {};
        if (!f.Threshold(materialCodeName, resinKey, layerHeight, qualityPosition, columns)) {
            return false;
        }
        const int** out[4] = {column1, column2, column3, column4};
        for (int c = 0; c < 4; ++c) {
            // Each output is optional; a null argument skips that column.
            if (out[c]) *out[c] = columns[c]->data();
        }
        // The row count is taken from the first column and stands for all four.
        if (rows) *rows = static_cast<int>(columns[0]->size());
        return true;
    });
}

JOV_API int UpdatePowerTable(const char* path) {
    // A null path and an exception both give 1; otherwise the result comes from
    // ApplyParameterFile, where 0 means the file was read.
    if (!path) return 1;
    return Guarded(1, [&](ResinSettingsFacade& f) { return f.ApplyParameterFile(path); });
}
