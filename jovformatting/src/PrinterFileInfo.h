#pragma once
// What the print file needs to know about a printer model.
#include <array>
#include <cstdint>
#include <string>

namespace JovFormatting {

struct PrinterFileInfo {
    std::string versionText;
    uint8_t headerFlag = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    int imageMode = 0;  // extra bytes per raster row
    std::array<float, 3> stlTail{};
    std::string materialCode;
    int modelValue = 0;
    float heightValue = 0.0f;
    int qualityIndex = 0;
    bool lowResoDefault = false;

    /// Fills the record for a model display name. A name without its own row
    /// leaves the record empty (no image size), so that no model inherits
    /// the image size of an earlier job.
    void LoadForModel(const std::string& modelName);
    bool HasImageSize() const { return imageWidth > 0 && imageHeight > 0; }
};

}  // namespace JovFormatting
