#pragma once
// What the job senders read of a print-job file: its arguments, machine id,
// preview, the three header parts and the layers. The container library's
// reader stands behind this interface; the senders use nothing else of it.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CommandProcs.h"

namespace Jov::Connect {

using Bytes = std::vector<std::uint8_t>;

class IJobFile {
  public:
    virtual ~IJobFile() = default;
    /// Opens the file (UTF-8 path); false when it cannot be read.
    virtual bool Load(const std::string& path) = 0;
    virtual void Close() = 0;
    virtual FileArguments GetFileArguments() = 0;
    /// The 17-character model identifier the job was made for.
    virtual std::string GetMachineId() = 0;
    virtual std::string GetMaterialID() = 0;
    virtual std::string GetProjectID() = 0;
    virtual int GetLayerCount() = 0;
    /// False when the layer cannot be read.
    virtual bool ReadLayer(int index, Bytes& bytes) = 0;
    virtual bool ReadPreImg(Bytes& bytes) = 0;
    /// The header parts 101, 102 and 103.
    virtual bool ReadHeaderPart(int part, Bytes& bytes) = 0;
};

using JobFileFactory = std::function<std::unique_ptr<IJobFile>()>;

/// The reader the senders use: the container library's, unless a test set
/// a factory of its own (an empty factory restores the container's).
void SetJobFileFactory(JobFileFactory factory);
std::unique_ptr<IJobFile> MakeJobFile();
std::unique_ptr<IJobFile> MakeContainerJobFile();

/// The container holds one open job for the whole process: its lock is held
/// from load to close, so an interleaved load cannot change the job being sent.
std::mutex& JobFileLock();

}  // namespace Jov::Connect
