/*
 * Records what callers pass to a container, so that tests can inspect it, and writes no file. Each
 * method takes the same mutex, so worker threads may call in parallel, and adds its name to one
 * list that shows the order of the calls. Arguments of interest are copied into fields. Create,
 * SetProjectKey and WriteLayer return a stored result, which lets a failure be played through; the
 * others return 0.
 */
#include "RecordingContainer.h"

namespace JovFormatting::test {

int RecordingContainer::Create(const std::string& toolVersion, const std::string& text2,
                               const std::string& infoText, const std::string& versionText,
                               int headerFlag, int layerCount, int jobValue5, int jobValue6,
                               int jobValue7, int dcfOff, const std::string& model, int jobValue3,
                               float layerHeight, int quality, const std::string& qualityWord,
                               int modelValue) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back("Create");
    createTexts = {toolVersion, text2, infoText, versionText, model, qualityWord};
    // Numbers and texts go into separate lists, each in parameter order, so an index counts only
    // its own kind: here layerCount is at 1 and quality at 7.
    createInts = {headerFlag, layerCount, jobValue5, jobValue6, jobValue7,
                  dcfOff,     jobValue3,  quality,   modelValue};
    createHeight = layerHeight;
    return createResult;
}

int RecordingContainer::SetFile(const std::u16string&) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back("SetFile");
    return 0;
}

int RecordingContainer::SetTempDir(const std::u16string&) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back("SetTempDir");
    return 0;
}

int RecordingContainer::SetSTL(const void*, unsigned, const float (&values)[9]) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back("SetSTL");
    // The parameter type fixes the length at nine, so no count has to be checked. The pointer and
    // the number before it are not kept.
    stlValues.assign(values, values + 9);
    return 0;
}

int RecordingContainer::SetPreImg(const void* bytes, unsigned count) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back("SetPreImg");
    const auto* p = static_cast<const unsigned char*>(bytes);
    // The bytes are copied because the caller's buffer need not outlive the call. A later preview
    // replaces this one.
    preview.assign(p, p + count);
    return 0;
}

int RecordingContainer::SetPowerTable(const std::string& tableName, const std::string& powerValue,
                                      const int (&power)[5], float layerHeight,
                                      const std::string& qualityWord, uint16_t qualityFlag,
                                      bool arvoFlag) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back("SetPowerTable");
    // The last field is the number of layers recorded so far, so a test can see where among the
    // layers a table was set; 0 means before the first.
    powerTables.push_back({tableName, powerValue, std::vector<int>(power, power + 5), layerHeight,
                           qualityWord, qualityFlag, arvoFlag, layers.size()});
    return 0;
}

int RecordingContainer::SetFileVersion(const std::string& version) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back("SetFileVersion");
    fileVersion = version;
    return 0;
}

int RecordingContainer::SetModulesVersion(const std::vector<std::string>& versions) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back("SetModulesVersion");
    modules = versions;
    return 0;
}

int RecordingContainer::SetHWID(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back("SetHWID");
    hardwareId = id;
    return 0;
}

int RecordingContainer::SetProjectKey(const std::string&, const std::string&) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back("SetProjectKey");
    // Neither text is kept; only the call itself is on record.
    return projectKeyResult;
}

int RecordingContainer::SetMaterialID(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back("SetMaterialID");
    materialId = id;
    return 0;
}

int RecordingContainer::WriteLayer(int layerIndex, unsigned compressedSize, int firstRow,
                                   int lastRow, int value5, int value6, int resinAmount,
                                   const unsigned char* data,
                                   const std::vector<unsigned char>& bytes,
                                   const std::vector<uint16_t>& shorts,
                                   const std::vector<float>* floats, ProgressCallback callback) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(floats ? "WriteLayer2" : "WriteLayer");
    // A null floats pointer and an empty list both end up as an empty vector, so the last field
    // keeps them apart. The empty braces are the layer data, filled in below.
    RecordedLayer l{layerIndex,
                    compressedSize,
                    firstRow,
                    lastRow,
                    value5,
                    value6,
                    resinAmount,
                    data != nullptr,
                    {},
                    bytes,
                    shorts,
                    floats ? *floats : std::vector<float>{},
                    floats != nullptr};
    // The caller must provide compressedSize readable bytes. With null data the copy stays empty,
    // but the size passed in is still recorded.
    if (data) l.data.assign(data, data + compressedSize);
    layers.push_back(std::move(l));
    // The callback runs with the mutex held, so it must not call back into this container: one
    // thread cannot lock a std::mutex twice. It reports 100 whatever writeResult is.
    if (callback) callback(100.0f);
    return writeResult;
}

int RecordingContainer::GenerateFile(double t, double r, unsigned total) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back("GenerateFile");
    // These are single values, so a second call overwrites the totals of the first.
    printTime = t;
    resin = r;
    compressedTotal = total;
    return 0;
}

int RecordingContainer::Close() {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back("Close");
    return 0;
}

}  // namespace JovFormatting::test
