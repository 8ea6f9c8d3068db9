/*
 * Keeps the one job of the process, in a state that decides which calls are accepted: Create
 * starts writing, a successful Load opens a file for reading, and both first discard what was
 * there. While writing, encoded layers go to a spool on disk, and Generate copies them into the
 * job file once all are present. Calls report 0 or a small result code, where 2 mostly means the
 * wrong state. The container's methods take no lock themselves; callers hold ContainerGuard around
 * them. That lock belongs to an owner number rather than a thread, so several threads can share
 * it.
 */
#include "JobContainer.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include <filesystem>

#include <cstring>

#include "jovfile/JovFile.h"

namespace jovfile {

namespace {

// Numbering starts at 1 because 0 stands for no owner, both in owner_ and in t_actingFor.
std::atomic<ContainerLock::Owner> g_nextOwner{1};
thread_local const ContainerLock::Owner t_ownOwner = g_nextOwner++;
thread_local ContainerLock::Owner t_actingFor = 0;

}  // namespace

ContainerLock::Owner ContainerLock::CallerOwner() {
    return t_actingFor != 0 ? t_actingFor : t_ownOwner;
}

// Changing owner while holding the lock makes this thread's Unlock fail until it acts for the
// former owner again.
void ContainerLock::ActFor(Owner owner) {
    t_actingFor = owner;
}

void ContainerLock::Lock() {
    const Owner self = CallerOwner();
    std::unique_lock<std::mutex> lock(mutex_);
    // A lock already held by this owner is only counted, even when another of its threads took it;
    // waiting here would deadlock a nested call.
    if (depth_ > 0 && owner_ == self) {
        ++depth_;
        return;
    }
    released_.wait(lock, [this] { return depth_ == 0; });
    owner_ = self;
    depth_ = 1;
}

bool ContainerLock::TryLock(int timeoutMs) {
    const Owner self = CallerOwner();
    std::unique_lock<std::mutex> lock(mutex_);
    if (depth_ > 0 && owner_ == self) {
        ++depth_;
        return true;
    }
    // A negative time-out counts as 0. The predicate is still tested once, so a free lock is taken
    // even then.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    if (!released_.wait_until(lock, deadline, [this] { return depth_ == 0; })) return false;
    owner_ = self;
    depth_ = 1;
    return true;
}

bool ContainerLock::Unlock() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The owner is compared, not the thread, so a thread may release what another thread of the
    // same owner took.
    if (depth_ == 0 || owner_ != CallerOwner()) return false;
    // Two Locks need two Unlocks; only the last one frees the lock and wakes the waiters. The
    // mutex is released first so that a woken thread does not block on it at once.
    if (--depth_ == 0) {
        owner_ = 0;
        lock.unlock();
        released_.notify_all();
    }
    return true;
}

JobContainer& JobContainer::Instance() {
    static JobContainer* container = new JobContainer();  // never destroyed
    return *container;
}

// Closes an opened file's descriptor and drops the spooled layers as well as the fields. The locks
// are left alone, since the caller may be holding them.
void JobContainer::Reset() {
    CloseJob(opened_);
    content_ = JobContent{};
    path_.clear();
    tempDir_.clear();
    layers_.Clear();
    state_ = State::Empty;
}

int JobContainer::Create(JobHeader header) {
    // Checked before Reset, so a bad layer count leaves the current job untouched.
    if (header.layerCount <= 0 || header.layerCount > JOVFILE_MAX_LAYER_COUNT) return 1;
    Reset();
    // Replaces any machineId the caller set; it follows from the model and must be read before
    // header is moved.
    header.machineId = MachineIdForModel(header.model);
    content_.header = std::move(header);
    state_ = State::Writing;
    return 0;
}

int JobContainer::SetFile(std::string pathUtf8) {
    if (state_ != State::Writing) return 2;
    if (pathUtf8.empty()) return 1;
    path_ = std::move(pathUtf8);
    return 0;
}

int JobContainer::SetTempDir(std::string folderUtf8) {
    if (state_ != State::Writing) return 2;
    tempDir_ = std::move(folderUtf8);
    return 0;
}

int JobContainer::SetModel(const void* bytes, unsigned int count,
                           const std::array<float, 9>& values) {
    if (state_ != State::Writing) return 2;
    if (bytes == nullptr || count == 0) return 1;
    const auto* p = static_cast<const unsigned char*>(bytes);
    content_.model.bytes.assign(p, p + count);
    content_.model.values = values;
    content_.hasModel = true;
    return 0;
}

int JobContainer::SetPreview(const void* bytes, unsigned int count) {
    if (state_ != State::Writing) return 2;
    // A count of 0 is accepted, even with a null pointer, and removes the preview.
    if (count > 0 && bytes == nullptr) return 1;
    const auto* p = static_cast<const unsigned char*>(bytes);
    content_.preview.assign(p, p + count);
    return 0;
}

// Order matters: WriteLayer ties each layer to the table added last, so a table must be added
// before the layers that use it.
int JobContainer::AddPowerTable(PowerTable table) {
    if (state_ != State::Writing) return 2;
    content_.powerTables.push_back(std::move(table));
    return 0;
}

// Points into the job itself, so edits take effect without a further call; null unless a job is
// being written.
JobHeader* JobContainer::WritableHeader() {
    return state_ == State::Writing ? &content_.header : nullptr;
}

// Gives 1 for an index out of range, 3 for a layer already written and 4 when the spool cannot
// store it.
int JobContainer::WriteLayer(LayerRecord layer) {
    if (state_ != State::Writing) return 2;
    if (layer.layerIndex < 0 || layer.layerIndex >= content_.header.layerCount) return 1;
    if (layers_.Has(layer.layerIndex)) return 3;
    // Overrides the caller's value: after two tables the layer gets index 1, and with no table it
    // gets kNoPowerTable.
    layer.powerTableIndex = content_.powerTables.empty()
                                ? kNoPowerTable
                                : static_cast<uint32_t>(content_.powerTables.size() - 1);
    // The spool lies in the temporary folder, else beside the job file.
    std::string folder = tempDir_;
    if (folder.empty() && !path_.empty()) {
        folder = std::filesystem::path(path_).parent_path().string();
    }
    return layers_.Append(layer.layerIndex, EncodeLayer(layer), folder) ? 0 : 4;
}

// Gives 1 without a path, 5 while layers are missing and 4 when writing fails. The state stays
// Writing.
int JobContainer::Generate(double printTimeSeconds, double resinAmount,
                           unsigned int compressedTotal) {
    if (state_ != State::Writing) return 2;
    if (path_.empty()) return 1;
    // Every index is below the layer count, so a full map holds each once.
    if (layers_.Size() != static_cast<std::size_t>(content_.header.layerCount)) return 5;
    const std::vector<int32_t> indices = layers_.Indices();
    // Set before the write because the header is the first chunk to go out.
    content_.header.printTimeSeconds = printTimeSeconds;
    content_.header.resinAmount = resinAmount;
    content_.header.compressedTotal = compressedTotal;
    // Layers are fetched one at a time into the writer's buffer, so the whole job is never in
    // memory. A failed spool read ends the write with 4.
    return WriteJobFile(path_, content_, indices.size(),
                        [this, &indices](std::size_t i, std::vector<unsigned char>& payload) {
                            return layers_.Read(indices[i], payload);
                        });
}

int JobContainer::Load(const std::string& pathUtf8, bool headerOnly) {
    // A failed load leaves the container empty, so no query can answer with
    // the job that was open before.
    Reset();
    OpenedJob job;
    const int result = OpenJobFile(pathUtf8, headerOnly, job);
    if (result != 0) return result;
    // opened_ now owns the file descriptor, which stays open for ReadLayer until Reset closes it.
    opened_ = std::move(job);
    state_ = State::Loaded;
    return 0;
}

const JobContent* JobContainer::Content() const {
    switch (state_) {
        case State::Writing:
            return &content_;
        case State::Loaded:
            return &opened_.content;
        default:
            return nullptr;
    }
}

int JobContainer::LayerCount() const {
    const JobContent* c = Content();
    return c ? c->header.layerCount : 0;
}

// While writing, layers come back from the spool: 1 if not written yet, 5 if unreadable. From a
// loaded job they are read from the file again on each call, with the chunk's CRC checked.
int JobContainer::ReadLayer(int layerIndex, LayerRecord& layer) const {
    if (state_ == State::Writing) {
        std::vector<unsigned char> payload;
        if (!layers_.Has(layerIndex)) return 1;
        return layers_.Read(layerIndex, payload) && DecodeLayer(payload, layer) ? 0 : 5;
    }
    if (state_ != State::Loaded || opened_.headerOnly) return 2;
    // ReadLayerChunk indexes the list without a check of its own, so the range must be tested
    // here.
    if (layerIndex < 0 || static_cast<std::size_t>(layerIndex) >= opened_.layers.size()) return 1;
    return ReadLayerChunk(opened_, layerIndex, layer);
}

int JobContainer::HeaderPart(int part, std::vector<unsigned char>& bytes) const {
    bytes.clear();
    if (part < 101 || part > 103) return 1;
    if (state_ != State::Loaded) return 2;
    switch (part) {
        case 101:
            bytes = EncodeHeaderPart101(opened_.content);
            return 0;
        case 102:
            bytes = EncodeHeaderPart102(opened_.content);
            return 0;
        default:
            // Part 103 is built from the layer parameters, which a header-only open does not read.
            if (opened_.headerOnly) return 2;
            bytes = EncodeHeaderPart103(opened_.layerParameters, opened_.layerDataSizes);
            return 0;
    }
}

}  // namespace jovfile
