#pragma once
// The content of one print job, as the writer collects it and the reader
// finds it in a file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace jovfile {

struct JobHeader {
    std::string toolVersion, text2, infoText, versionText;
    int32_t headerFlag = 0, layerCount = 0, jobValue5 = 0, jobValue6 = 0, jobValue7 = 0, dcfOff = 0;
    std::string model;
    int32_t jobValue3 = 0;
    float layerHeight = 0.0f;
    int32_t quality = 0;
    std::string qualityWord;
    int32_t modelValue = 0;
    std::string fileVersion;
    std::array<std::string, 12> moduleVersions;
    std::string hardwareId, projectId, projectKeyDigest;
    double printTimeSeconds = 0.0, resinAmount = 0.0;
    uint32_t compressedTotal = 0;
    std::string machineId;
    // Appended in format 1.1.
    std::string materialId;
};

struct PowerTable {
    std::string tableName, powerValue;
    std::array<int32_t, 5> power{};
    float layerHeight = 0.0f;
    std::string qualityWord;
    uint16_t qualityFlag = 0;
    bool arvoFlag = false;
};

constexpr uint32_t kNoPowerTable = 0xFFFFFFFFu;

struct LayerRecord {
    int32_t layerIndex = 0, firstRow = 0, lastRow = 0, value5 = 0, value6 = 0, resinAmount = 0;
    uint32_t powerTableIndex = kNoPowerTable;
    std::vector<unsigned char> bytes;
    std::vector<uint16_t> shorts;
    std::vector<float> floats;
    std::vector<unsigned char> data;
};

struct ModelData {
    std::array<float, 9> values{};
    std::vector<unsigned char> bytes;
};

/// "MZPRQMT" + model digit + "3KVL00001" for the models that have a code;
/// empty for any other name.
std::string MachineIdForModel(const std::string& model);

}  // namespace jovfile
