#pragma once
// The process-wide container behind the exports: either a job being written
// or a job file opened for reading, and the one lock that guards it.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "JobFileFormat.h"
#include "JobRecord.h"
#include "LayerSpool.h"

namespace jovfile {

/// A lock that one thread may take several times and that other threads
/// wait for; it lets a caller hold the container across several exports.
class ContainerLock {
  public:
    void Lock();
    /// False when the calling thread does not hold the lock.
    bool Unlock();

  private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::thread::id owner_;
    int depth_ = 0;
};

class JobContainer {
  public:
    enum class State { Empty, Writing, Loaded };

    static JobContainer& Instance();
    ContainerLock& Lock() { return lock_; }

    State GetState() const { return state_; }
    void Reset();

    // Writing.
    int Create(JobHeader header);
    int SetFile(std::string pathUtf8);
    int SetTempDir(std::string folderUtf8);
    int SetModel(const void* bytes, unsigned int count, const std::array<float, 9>& values);
    int SetPreview(const void* bytes, unsigned int count);
    int AddPowerTable(PowerTable table);
    JobHeader* WritableHeader();
    int WriteLayer(LayerRecord layer);
    int Generate(double printTimeSeconds, double resinAmount, unsigned int compressedTotal);

    // Reading.
    int Load(const std::string& pathUtf8, bool headerOnly);
    /// The header, power tables, preview and model of the job, written or loaded.
    const JobContent* Content() const;
    int LayerCount() const;
    int ReadLayer(int layerIndex, LayerRecord& layer) const;
    /// Header part 101, 102 or 103 of a loaded job: 0; 1 another part;
    /// 2 no job loaded (103: not loaded in full).
    int HeaderPart(int part, std::vector<unsigned char>& bytes) const;

  private:
    ContainerLock lock_;
    State state_ = State::Empty;
    // Writing.
    JobContent content_;
    std::string path_, tempDir_;
    // The encoded layers by index, in a temporary file: memory holds only
    // the layers in flight, whatever the layer count.
    LayerSpool layers_;
    // Reading.
    OpenedJob opened_;
};

/// Holds the container's lock for one export.
class ContainerGuard {
  public:
    ContainerGuard() : lock_(JobContainer::Instance().Lock()) { lock_.Lock(); }
    ~ContainerGuard() { lock_.Unlock(); }
    ContainerGuard(const ContainerGuard&) = delete;
    ContainerGuard& operator=(const ContainerGuard&) = delete;

  private:
    ContainerLock& lock_;
};

}  // namespace jovfile
