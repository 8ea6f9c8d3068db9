#pragma once
// Writing and reading the container file (layout documented in JovFile.h).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "JobRecord.h"

namespace jovfile {

constexpr uint16_t kFormatMajor = 1;
constexpr uint16_t kFormatMinor = 1;
constexpr std::size_t kFileHeaderSize = 32;
constexpr std::size_t kChunkHeaderSize = 16;

/// Everything a job file holds except the layers' own bytes.
struct JobContent {
    JobHeader header;
    std::vector<PowerTable> powerTables;
    std::vector<unsigned char> preview;
    bool hasModel = false;
    ModelData model;
};

/// Gives the encoded payload (EncodeLayer) of the i-th layer to write;
/// false when it cannot.
using LayerPayloadSource = std::function<bool(std::size_t i, std::vector<unsigned char>& payload)>;

/// Writes the file through a temporary file beside path (created
/// exclusively) that is renamed over path when complete. The layers come
/// one at a time from source, in ascending index. Returns 0, or 4 when the
/// file could not be written (nothing is left behind then).
int WriteJobFile(const std::string& path, const JobContent& content, std::size_t layerCount,
                 const LayerPayloadSource& source);
/// The same with the layers in memory.
int WriteJobFile(const std::string& path, const JobContent& content,
                 const std::vector<const LayerRecord*>& layers);

/// Where a layer's chunk lies in an opened file.
struct LayerLocation {
    uint64_t offset = 0;  // of the chunk header
    uint64_t length = 0;  // of the payload
};

/// An opened job file: its content, its layer chunks and the open descriptor.
struct OpenedJob {
    int fd = -1;
    uint64_t fileSize = 0;
    bool headerOnly = false;
    JobContent content;
    std::vector<LayerLocation> layers;  // by layer index; full loads only
    /// The layers' records without their compressed data, by layer index,
    /// with the data's byte count; full loads only.
    std::vector<LayerRecord> layerParameters;
    std::vector<uint64_t> layerDataSizes;
};

/// Opens and checks a job file; the result codes of JovFile.h's Load. On
/// success job holds the open descriptor, which CloseJob releases.
int OpenJobFile(const std::string& path, bool headerOnly, OpenedJob& job);
void CloseJob(OpenedJob& job);

/// Reads layer chunk again from the opened file and checks its CRC and its
/// index: 0, or 5 when it no longer matches.
int ReadLayerChunk(const OpenedJob& job, int layerIndex, LayerRecord& layer);

/// Payload encodings, shared by the writer and the reader.
std::vector<unsigned char> EncodeHeader(const JobHeader& h);
bool DecodeHeader(const std::vector<unsigned char>& payload, JobHeader& h);
std::vector<unsigned char> EncodePowerTable(const PowerTable& t);
bool DecodePowerTable(const std::vector<unsigned char>& payload, PowerTable& t);
std::vector<unsigned char> EncodeLayer(const LayerRecord& l);
bool DecodeLayer(const std::vector<unsigned char>& payload, LayerRecord& l);

/// The header parts sent ahead of the layers (layouts in JovFile.h):
/// 101 the job header, 102 the power tables, 103 the layer parameters.
std::vector<unsigned char> EncodeHeaderPart101(const JobContent& c);
std::vector<unsigned char> EncodeHeaderPart102(const JobContent& c);
std::vector<unsigned char> EncodeHeaderPart103(const std::vector<LayerRecord>& layers,
                                               const std::vector<uint64_t>& dataSizes);

}  // namespace jovfile
