#pragma once
// The print-job container as the formatting library uses it. The library
// writes through the process-wide jovfile container; tests put a recording
// container in its place.
#include <cstdint>
#include <string>
#include <vector>

namespace JovFormatting {

using ProgressCallback = void (*)(float);

class IJobContainer {
  public:
    virtual ~IJobContainer() = default;
    virtual int Create(const std::string& toolVersion, const std::string& text2,
                       const std::string& infoText, const std::string& versionText, int headerFlag,
                       int layerCount, int jobValue5, int jobValue6, int jobValue7, int dcfOff,
                       const std::string& model, int jobValue3, float layerHeight, int quality,
                       const std::string& qualityWord, int modelValue) = 0;
    virtual int SetFile(const std::u16string& path) = 0;
    virtual int SetTempDir(const std::u16string& folder) = 0;
    virtual int SetSTL(const void* bytes, unsigned count, const float (&values)[9]) = 0;
    virtual int SetPreImg(const void* bytes, unsigned count) = 0;
    virtual int SetPowerTable(const std::string& tableName, const std::string& powerValue,
                              const int (&power)[5], float layerHeight,
                              const std::string& qualityWord, uint16_t qualityFlag,
                              bool arvoFlag) = 0;
    virtual int SetFileVersion(const std::string& version) = 0;
    virtual int SetModulesVersion(const std::vector<std::string>& versions) = 0;
    virtual int SetHWID(const std::string& hardwareId) = 0;
    virtual int SetProjectKey(const std::string& id, const std::string& key) = 0;
    /// The job's material identifier: the material code of its resin.
    virtual int SetMaterialID(const std::string& materialId) = 0;
    /// floats is null for WriteLayer, set for WriteLayer2.
    virtual int WriteLayer(int layerIndex, unsigned compressedSize, int firstRow, int lastRow,
                           int value5, int value6, int resinAmount, const unsigned char* data,
                           const std::vector<unsigned char>& bytes,
                           const std::vector<uint16_t>& shorts, const std::vector<float>* floats,
                           ProgressCallback callback) = 0;
    virtual int GenerateFile(double printTime, double resin, unsigned compressedTotal) = 0;
    virtual int Close() = 0;
};

/// The jovfile container of the process.
IJobContainer& DefaultJobContainer();

}  // namespace JovFormatting
