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

/// A lock held by an owner, which may take it several times; callers of
/// other owners wait. Each thread acts for an owner of its own unless it
/// acts for another's (ActFor): the threads of one job share its owner.
class ContainerLock {
  public:
    using Owner = uint64_t;

    /// The owner the calling thread acts for.
    static Owner CallerOwner();
    /// The calling thread acts for owner from now on (0: its own again).
    static void ActFor(Owner owner);

    void Lock();
    /// False when another owner held the lock for the whole time-out.
    bool TryLock(int timeoutMs);
    /// False when the caller's owner does not hold the lock.
    bool Unlock();

  private:
    std::mutex mutex_;
    std::condition_variable released_;
    Owner owner_ = 0;
    int depth_ = 0;
};

class JobContainer {
  public:
    enum class State { Empty, Writing, Loaded };

    static JobContainer& Instance();
    ContainerLock& Lock() { return lock_; }
    /// Held for one export's duration: the threads of one owner may call
    /// exports at the same time.
    std::mutex& DataMutex() { return data_; }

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
    std::mutex data_;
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

/// Holds the container's lock, and its data, for one export.
class ContainerGuard {
  public:
    ContainerGuard() : lock_(JobContainer::Instance().Lock()) {
        lock_.Lock();
        data_ = std::unique_lock<std::mutex>(JobContainer::Instance().DataMutex());
    }
    ~ContainerGuard() {
        data_.unlock();
        lock_.Unlock();
    }
    ContainerGuard(const ContainerGuard&) = delete;
    ContainerGuard& operator=(const ContainerGuard&) = delete;

  private:
    ContainerLock& lock_;
    std::unique_lock<std::mutex> data_;
};

}  // namespace jovfile
