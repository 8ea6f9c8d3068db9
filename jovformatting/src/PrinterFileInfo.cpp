/*
 * Fills the print file record from a fixed row per printer model, with the same start values for
 * the remaining fields.
 */
#include "PrinterFileInfo.h"

#include "ModelNames.h"

namespace JovFormatting {
namespace {

struct ModelRow {
    const char* versionText;
    int width, height, mode;
    const char* materialCode;
    int modelValue;
};

// Returns false and leaves the row untouched for a name without one, Durano3400 vR included.
bool RowFor(const std::string& m, ModelRow& row) {
    if (m == kZerin10A) {
        row = {"1.5.5.3", 3024, 3024, 2, "A1", 0};
    } else if (m == kZerinUltrafine || m == kBrisa100vR || m == kVemmoTarsaXS || m == kArvo100vR) {
        row = {"1.6.4.3", 1280, 800, 2, "E1", 0};
    } else if (m == kArvo120vR) {
        row = {"0.2.0.5", 1920, 1080, 0, "K1", 24};
    } else if (m == kArvo150vR) {
        row = {"0.1.0.3", 3552, 3552, 2, "A1", 0};
    } else {
        return false;
    }
    return true;
}

}  // namespace

void PrinterFileInfo::LoadForModel(const std::string& modelName) {
    ModelRow row{};
    // The reset drops an earlier job's values; only headerFlag is set afterwards.
    if (!RowFor(modelName, row)) {
        *this = PrinterFileInfo{};
        headerFlag = 1;
        return;
    }
    // Each field is assigned, as the record may still hold another model's values.
    versionText = row.versionText;
    headerFlag = 1;
    imageWidth = row.width;
    imageHeight = row.height;
    imageMode = row.mode;
    stlTail = {0.0f, 0.0f, 0.0f};
    materialCode = row.materialCode;
    modelValue = row.modelValue;
    heightValue = 0.1f;
    qualityIndex = 0;
    lowResoDefault = false;
}

}  // namespace JovFormatting
