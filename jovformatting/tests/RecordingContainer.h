/*
 * Implements IJobContainer so that a test can look at what a job writer handed over. The overrides
 * take the arguments, and the public fields have a matching place for them: texts and numbers for
 * the job as a whole, one struct for each layer and one for each power table. The result fields
 * work the other way round, since a test sets them to choose what the caller is told. They start
 * at 0, so another answer has to be set before the call it is meant for.
 */
#pragma once
// A container that records every call of the formatting library.
#include <mutex>
#include <string>
#include <vector>

#include "JobContainer.h"

namespace JovFormatting::test {

// WriteLayer receives the encoded data as a bare pointer and the floats as a pointer that can be
// null. The vectors here own their elements, and hadData and withFloats leave room to tell a null
// pointer from an empty buffer.
struct RecordedLayer {
    int index;
    unsigned size;
    int firstRow, lastRow, value5, value6, resin;
    bool hadData;
    std::vector<unsigned char> data, bytes;
    std::vector<uint16_t> shorts;
    std::vector<float> floats;
    bool withFloats;
};

struct RecordedPowerTable {
    std::string tableName, powerValue;
    std::vector<int> power;
    float layerHeight;
    std::string qualityWord;
    uint16_t qualityFlag;
    bool arvoFlag;
    std::size_t layersBefore;  // layers written when the table came
};

class RecordingContainer : public IJobContainer {
  public:
    int Create(const std::string& toolVersion, const std::string& text2,
               const std::string& infoText, const std::string& versionText, int headerFlag,
               int layerCount, int jobValue5, int jobValue6, int jobValue7, int dcfOff,
               const std::string& model, int jobValue3, float layerHeight, int quality,
               const std::string& qualityWord, int modelValue) override;
    int SetFile(const std::u16string& path) override;
    int SetTempDir(const std::u16string& folder) override;
    int SetSTL(const void* bytes, unsigned count, const float (&values)[9]) override;
    int SetPreImg(const void* bytes, unsigned count) override;
    int SetPowerTable(const std::string& tableName, const std::string& powerValue,
                      const int (&power)[5], float layerHeight, const std::string& qualityWord,
                      uint16_t qualityFlag, bool arvoFlag) override;
    int SetFileVersion(const std::string& version) override;
    int SetModulesVersion(const std::vector<std::string>& versions) override;
    int SetHWID(const std::string& hardwareId) override;
    int SetProjectKey(const std::string& id, const std::string& key) override;
    int SetMaterialID(const std::string& materialId) override;
    int WriteLayer(int layerIndex, unsigned compressedSize, int firstRow, int lastRow, int value5,
                   int value6, int resinAmount, const unsigned char* data,
                   const std::vector<unsigned char>& bytes, const std::vector<uint16_t>& shorts,
                   const std::vector<float>* floats, ProgressCallback callback) override;
    int GenerateFile(double printTime, double resin, unsigned compressedTotal) override;
    int Close() override;

    // A std::mutex can be neither copied nor moved, so the whole container has to be passed by
    // reference or pointer.
    std::mutex mutex;
    std::vector<std::string> calls;  // names in calling order
    std::vector<std::string> createTexts;
    // The positions follow the int parameters of Create with the texts and layerHeight left out,
    // so quality is element 7 and modelValue element 8.
    std::vector<int>
        createInts;  // headerFlag, layerCount, jv5, jv6, jv7, dcfOff, jv3, quality, modelValue
    float createHeight = 0;
    std::vector<float> stlValues;
    std::vector<RecordedPowerTable> powerTables;
    std::vector<RecordedLayer> layers;
    std::vector<std::string> modules;
    std::string fileVersion, hardwareId, materialId;
    std::vector<unsigned char> preview;
    double printTime = 0, resin = 0;
    unsigned compressedTotal = 0;
    int createResult = 0;  // what Create answers
    int writeResult = 0;   // what WriteLayer answers
    int projectKeyResult = 0;
};

}  // namespace JovFormatting::test
