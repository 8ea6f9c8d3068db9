/*
 * Declares an abstract print job that is set up, fed with layer images and then turned into a
 * print file. Initial names the model and the layer count, the setters add resin, exposure and
 * preview data, and the layer calls follow, either blocking or queued to threads. Queued layers
 * have to be waited for before their buffers change, and GeneratePrintFile reports a queued layer
 * that failed. Close ends the job. The int results follow the code list in JovFormatting.h.
 */
#pragma once
// The operations behind every API_ export, in slot order. An instance made
// by CreateFormattingInstance is driven through this interface and owned by
// the caller, who deletes it through the virtual destructor (the last slot).
#include <string>

namespace JovFormatting {

/// Progress callback handed with a layer to the container; may be null.
typedef void (*FormattingProgress)(float percent);

// Compiled callers reach these methods by their position in the virtual table, so moving or
// inserting one makes them call the wrong method. Texts cross as std::string and std::u16string
// objects, which requires caller and library to use the same standard library layout.
class IFormattingFramework {
  public:
    virtual int SetFile(std::u16string path) = 0;
    virtual int Initial(std::string modelName, int layerCount, int jobValue3, bool calibration,
                        int jobValue5, int jobValue6, int jobValue7) = 0;
    virtual int SetSTL2(const void* bytes, unsigned count, float v1, float v2, float v3, float v4,
                        float v5, float v6, float v7, float v8, float v9) = 0;
    virtual int SetSTL(const void* bytes, unsigned count, float v1, float v2, float v3, float v4,
                       float v5, float v6) = 0;
    virtual int SetTempDirectory(std::u16string path) = 0;
    virtual int SetPreviewImageData(const void* bytes, unsigned count) = 0;
    virtual int SetPreviewImageFile(std::u16string path) = 0;
    virtual int SetResin2(std::string tableName, float layerHeight) = 0;
    virtual int SetResin(std::string tableName, std::string materialCode, int resinPosition,
                         float layerHeight, int qualityPosition) = 0;
    virtual void SetLowResoResin(bool enable, int layerCount) = 0;
    virtual int SetProjectKey(const std::string& projectId, const std::string& projectKey) = 0;
    virtual void SetModulesVersion(std::string v0, std::string v1, std::string v2, std::string v3,
                                   std::string v4, std::string v5, std::string v6, std::string v7,
                                   std::string v8, std::string v9, std::string v10,
                                   std::string v11) = 0;
    virtual void SetFileVersion(std::string version) = 0;
    virtual std::string GetModuleVersion() = 0;
    virtual void SetHWID(std::string hardwareId) = 0;
    virtual int SetPrintParameter(int r1, int r2, int r3, int r4, int r5, double r6, int r7, int r8,
                                  double r9, int r10, int r11, int r12) = 0;
    // Takes r16, which the export of the same name lacks; that export passes 0 for it.
    virtual int SetPrintParameterDLP(int r1, int r2, int r3, int r4, int r5, int r6, int r7, int r8,
                                     int r9, int r10, int r11, double r12, int r13, int r14,
                                     int r15, int r16) = 0;
    virtual int SetPrintParameterLSU(int r1, int r2, int r3, int r4, int r5, int r6, int r7, int r8,
                                     int r9, int r10, int r11) = 0;
    virtual int GenerateLayerData2(int layerIndex, std::u16string pngPath,
                                   FormattingProgress progress) = 0;
    virtual int GenerateLayerData(int layerIndex, const void* pixels, int byteCount,
                                  FormattingProgress progress) = 0;
    virtual double GetResinConsumption() = 0;
    virtual double GetPrintTime() = 0;
    virtual int GeneratePrintFile() = 0;
    virtual void SetDCFTable(const unsigned char* table, unsigned width, unsigned height) = 0;
    virtual int AddPrintParameter(int r1, int r2, int r3, int r4, int r5, double r6, int r7, int r8,
                                  double r9, int r10, int r11, int r12) = 0;
    virtual int AddPrintParameterDLP(int r1, int r2, int r3, int r4, int r5, int r6, int r7, int r8,
                                     int r9, int r10, int r11, double r12, int r13, int r14,
                                     int r15, int r16) = 0;
    // Has the same parameter types as AddPrintParameterDLP, sixteen values with a double at r12,
    // so a call to the wrong one of the two still compiles.
    virtual int AddPrintParameterAV120vR(int r1, int r2, int r3, int r4, int r5, int r6, int r7,
                                         int r8, int r9, int r10, int r11, double r12, int r13,
                                         int r14, int r15, int r16) = 0;
    virtual int AddPrintParameterLSU(int r1, int r2, int r3, int r4, int r5, int r6, int r7, int r8,
                                     int r9, int r10, int r11) = 0;
    virtual int AddPrintParameterAV150vR(int r1, int r2, int r3, int r4, int r5, int r6, int r7,
                                         int r8, int r9, int r10, int r11, int r12, int r13,
                                         int r14, int r15, int r16, int r17, int r18, int r19) = 0;
    // Carries no image index, so a wait call is what tells the caller that the pixels may be
    // reused.
    virtual int GenerateLayerDataThread(int layerIndex, const void* pixels, int byteCount,
                                        FormattingProgress progress) = 0;
    virtual int WaitAllThreads() = 0;
    virtual void SetThreadNumber(int count) = 0;
    // The image index names the caller's buffer. The usual round is to get a free index, fill that
    // buffer, queue it here, and touch it again once the index is handed out anew.
    virtual int GenerateLayerDataThread3(int layerIndex, int imageIndex, const void* pixels,
                                         int byteCount, FormattingProgress progress) = 0;
    // A negative result means no buffer came free in time and must be checked before it is used as
    // an index.
    virtual int GetAvailableImageIndex(int timeoutMs) = 0;
    virtual int WaitAllThreads2(int timeoutMs) = 0;
    virtual int Close() = 0;
    virtual ~IFormattingFramework() = default;
};

}  // namespace JovFormatting
