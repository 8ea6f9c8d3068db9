#pragma once
// Binding of the print-file formatting library. Calls run on the caller's
// thread and pass the library's result codes through; -1 also stands for a
// missing export.
#include "Common/LibraryBinding.h"

class Formatting : public LibraryBinding {
  public:
    using LayerProgress = void (*)(int);

    Formatting();
    ~Formatting() override;

    /// Loads "libjovformatting.so" on first use; throws
    /// "jovformatting.dll: Failed to load library." when that fails.
    static Formatting& Instance();

    int API_Initial(const char* printerModelName, unsigned layerCount, unsigned a, bool b, int c,
                    int d, int e) const;
    int API_SetFile(const char16_t* path) const;
    int API_SetFileVersion(const char* version) const;
    int API_SetHWID(const char* hardwareId) const;
    /// versions: twelve texts.
    void API_SetModulesVersion(const char* const* versions) const;
    int API_SetPreviewImageData(const void* png, unsigned byteCount) const;
    /// Size x, y, z, position x, y, z and STL scale x, y, z of the model.
    int API_SetSTL2(const void* stl, unsigned byteCount, float sizeX, float sizeY, float sizeZ,
                    float posX, float posY, float posZ, float scaleX, float scaleY,
                    float scaleZ) const;
    int API_SetResin(const char* name, const char* resin, unsigned index, float value,
                     int level) const;
    void API_SetLowResoResin(bool enable, unsigned value) const;
    int API_AddPrintParameterLSU(const int* values11) const;
    /// The projector records: eleven int, one double, four int.
    int API_AddPrintParameterDLP(const int* first11, double layerValue, const int* last4) const;
    int API_AddPrintParameterAV120vR(const int* first11, double layerValue, const int* last4) const;
    int API_AddPrintParameterAV150vR(const int* values19) const;
    int API_SetThreadNumber(unsigned count) const;
    int API_GetAvailableImageIndex(int timeoutMs) const;
    int API_GenerateLayerDataThread3(unsigned layer, unsigned image, const void* bits,
                                     unsigned byteCount, LayerProgress progress) const;
    /// Draws a layer into a buffer on the library's thread: 0 when drawn.
    using DrawLayer = int (*)(void* context, int layer, void* bits, int byteCount, int* drawnRows);
    /// The layer is drawn by draw on the library's thread that encodes it;
    /// -1 without the export.
    int API_GenerateLayerDataThread4(unsigned layer, unsigned image, void* bits, unsigned byteCount,
                                     DrawLayer draw, void* context, LayerProgress progress) const;
    /// 1: the image-index calls take one grey byte per pixel; 4 (default):
    /// 32-bit pixels. -1 without the export.
    int API_SetLayerPixelBytes(int bytes) const;
    int API_WaitAllThreads2(int timeoutMs) const;
    int API_GeneratePrintFile() const;
    void API_Close() const;
};
