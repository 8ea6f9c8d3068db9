// The exported interface: each export takes the container's lock, converts,
// calls the container or the helpers and converts back. No exception leaves.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Crypto.h"
#include "JobContainer.h"
#include "jovfile/JovFile.h"
#include "platform/WideChar.h"

using jovfile::ContainerGuard;
using jovfile::JobContainer;

namespace {

// Runs f with the container's lock held and returns its result. The failure value's type is taken
// from f and not deduced, so a JOVFILE code or a plain 0 converts to whatever f returns. For the
// same reason f cannot return void: the void getters below return a 0 that is dropped.
template <typename F>
auto Guarded(F&& f, decltype(f()) failure) noexcept -> decltype(f()) {
    try {
        // Constructed inside the try, so an exception from taking the lock also ends as the
        // failure value. The guard's destructor has run by the time the handler returns.
        ContainerGuard guard;
        return f();
    } catch (...) {
        return failure;
    }
}

// The pointer refers to data owned by the container, so it is used inside a Guarded lambda and
// whatever the caller needs is copied out before the lock is released. It can be null, which the
// users test for or pass to QualityOf.
const jovfile::JobContent* Content() {
    return JobContainer::Instance().Content();
}

// Copies a result into malloc memory that passes to the caller, who has to release it with the
// matching free. The return value is the byte count and no terminator is added, so text results
// need that count too. 0 is a valid empty result with a non-null pointer; failure is -1.
int HandOut(const jovfile::Bytes& bytes, unsigned char** output) {
    // malloc(0) may return null, which the next test would take for lack of memory; asking for one
    // byte keeps an empty result apart from a failed one.
    auto* p = static_cast<unsigned char*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (p == nullptr) return -1;
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    *output = p;
    return static_cast<int>(bytes.size());
}

// A null pointer or a length of zero or less becomes an empty vector, so the callers need no test
// of their own before building the range.
jovfile::Bytes ToBytes(const unsigned char* p, int n) {
    return p && n > 0 ? jovfile::Bytes(p, p + n) : jovfile::Bytes{};
}

// The print time comes from the file: bounded to the int range (NaN gives 0).
int WholeSeconds(double seconds) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it as it
    // is for values outside the int range. In range the fraction is cut off: 90.9 gives 90, while
    // 1e12 gives INT_MAX.
    if (std::isnan(seconds)) return 0;
    if (seconds >= double(INT_MAX)) return INT_MAX;
    if (seconds <= double(INT_MIN)) return INT_MIN;
    return static_cast<int>(seconds);
}

// What the job was built with: the layer height, quality flag and quality
// word of its first power table (the resin it was set up with; later tables
// come from the low-resolution switch). The header holds the model's
// defaults, which only stand in for a job without a table.
struct JobQuality {
    float layerHeight = 0.0f;
    int quality = 0;
    std::string word;
};

// Picks one source for all three values, so a height from the table is not mixed with a quality
// word from the header. With a header height of 0.1 and a first table of 0.05 the result is 0.05,
// whatever tables follow.
JobQuality QualityOf(const jovfile::JobContent* c) {
    JobQuality q;
    // Without a job the zeros and the empty word go back, which lets the getters assign their
    // outputs without a branch for this case.
    if (!c) return q;
    if (c->powerTables.empty()) {
        q.layerHeight = c->header.layerHeight;
        q.quality = c->header.quality;
        q.word = c->header.qualityWord;
    } else {
        const jovfile::PowerTable& t = c->powerTables.front();
        q.layerHeight = t.layerHeight;
        q.quality = t.qualityFlag;
        q.word = t.qualityWord;
    }
    return q;
}

}  // namespace

// Does not go through Guarded, whose guard would give the lock back on return: here the lock has
// to outlast the call, until UnlockContainer. A result of 1 means it was not obtained, so no
// unlock belongs to it.
JOV_API int LockContainer() {
    try {
        JobContainer::Instance().Lock().Lock();
        return 0;
    } catch (...) {
        return 1;
    }
}

// A timeout and an exception give the same JOVFILE_BUSY. Only a result of 0 calls for a later
// UnlockContainer.
JOV_API int TryLockContainer(int timeoutMs) {
    try {
        return JobContainer::Instance().Lock().TryLock(timeoutMs) ? 0 : JOVFILE_BUSY;
    } catch (...) {
        return JOVFILE_BUSY;
    }
}

// Returns the caller's owner value without taking the lock. It is the value that
// ActForContainerOwner accepts, so one caller can fetch it and another can pass it on.
JOV_API uint64_t GetContainerOwner() {
    return jovfile::ContainerLock::CallerOwner();
}

// The 0 says only that the owner was handed to the lock class; it does not tell whether that owner
// holds the lock.
JOV_API int ActForContainerOwner(uint64_t owner) {
    jovfile::ContainerLock::ActFor(owner);
    return 0;
}

// 1 covers both a refused unlock and an exception.
JOV_API int UnlockContainer() {
    try {
        return JobContainer::Instance().Lock().Unlock() ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

// Starts a job from a fresh header. The strings arrive by value and are moved on, so they are not
// copied again. Fields without a parameter here, such as fileVersion, moduleVersions, hardwareId,
// projectId and materialId, keep their defaults until their own setters run, which need the job to
// exist. The print time and the totals come with GenerateFile.
JOV_API int Create(std::string toolVersion, std::string text2, std::string infoText,
                   std::string versionText, int headerFlag, int layerCount, int jobValue5,
                   int jobValue6, int jobValue7, int dcfOff, std::string model, int jobValue3,
                   float layerHeight, int quality, std::string qualityWord, int modelValue) {
    return Guarded(
        [&] {
            jovfile::JobHeader h;
            h.toolVersion = std::move(toolVersion);
            h.text2 = std::move(text2);
            h.infoText = std::move(infoText);
            h.versionText = std::move(versionText);
            h.headerFlag = headerFlag;
            h.layerCount = layerCount;
            h.jobValue5 = jobValue5;
            h.jobValue6 = jobValue6;
            h.jobValue7 = jobValue7;
            h.dcfOff = dcfOff;
            h.model = std::move(model);
            h.jobValue3 = jobValue3;
            h.layerHeight = layerHeight;
            h.quality = quality;
            h.qualityWord = std::move(qualityWord);
            h.modelValue = modelValue;
            return JobContainer::Instance().Create(std::move(h));
        },
        JOVFILE_WRITE_IO_ERROR);
}

JOV_API int SetFile(std::u16string path) {
    // The path is converted within the lambda, so an exception from the conversion becomes the
    // error code as well.
    return Guarded([&] { return JobContainer::Instance().SetFile(jov::Utf16ToUtf8(path)); },
                   JOVFILE_WRITE_IO_ERROR);
}

JOV_API int SetTempDir(std::u16string folder) {
    return Guarded([&] { return JobContainer::Instance().SetTempDir(jov::Utf16ToUtf8(folder)); },
                   JOVFILE_WRITE_IO_ERROR);
}

JOV_API int SetSTL(const void* bytes, unsigned int byteCount, float v1, float v2, float v3,
                   float v4, float v5, float v6, float v7, float v8, float v9) {
    return Guarded(
        [&] {
            // The nine values keep their order, v1 first; GetModelValues returns the stored array
            // from its first element on.
            return JobContainer::Instance().SetModel(bytes, byteCount,
                                                     {v1, v2, v3, v4, v5, v6, v7, v8, v9});
        },
        JOVFILE_WRITE_IO_ERROR);
}

JOV_API int SetPreImg(const void* bytes, unsigned int byteCount) {
    return Guarded([&] { return JobContainer::Instance().SetPreview(bytes, byteCount); },
                   JOVFILE_WRITE_IO_ERROR);
}

// The order of calls matters to the readers: QualityOf and the resin fields of GetFileArguments
// and GetPrintInfo3 look at the front table, so the resin the job is set up with has to come
// first.
JOV_API int SetPowerTable(std::string tableName, std::string powerValue, int power1, int power2,
                          int power3, int power4, int power5, float layerHeight,
                          std::string qualityWord, uint16_t qualityFlag, bool arvoFlag) {
    return Guarded(
        [&] {
            jovfile::PowerTable t;
            t.tableName = std::move(tableName);
            t.powerValue = std::move(powerValue);
            // power1 lands in element 0 and power5 in element 4; GetPowerTable unpacks them by the
            // same positions.
            t.power = {power1, power2, power3, power4, power5};
            t.layerHeight = layerHeight;
            t.qualityWord = std::move(qualityWord);
            t.qualityFlag = qualityFlag;
            t.arvoFlag = arvoFlag;
            return JobContainer::Instance().AddPowerTable(std::move(t));
        },
        JOVFILE_WRITE_IO_ERROR);
}

// Optional for a job: while this text is empty, GetFileArguments reports the versionText given to
// Create in its place.
JOV_API int SetFileVersion(std::string version) {
    return Guarded(
        [&]() -> int {
            jovfile::JobHeader* h = JobContainer::Instance().WritableHeader();
            if (!h) return JOVFILE_WRITE_NO_JOB;
            h->fileVersion = std::move(version);
            return 0;
        },
        JOVFILE_WRITE_IO_ERROR);
}

JOV_API int SetModulesVersion(std::string v0, std::string v1, std::string v2, std::string v3,
                              std::string v4, std::string v5, std::string v6, std::string v7,
                              std::string v8, std::string v9, std::string v10, std::string v11) {
    return Guarded(
        [&]() -> int {
            jovfile::JobHeader* h = JobContainer::Instance().WritableHeader();
            if (!h) return JOVFILE_WRITE_NO_JOB;
            // The position is the only thing that identifies a module, so the order must stay as
            // it is: GetVersionTexts writes the array out from 0 to 11 without labels.
            h->moduleVersions = {std::move(v0), std::move(v1), std::move(v2),  std::move(v3),
                                 std::move(v4), std::move(v5), std::move(v6),  std::move(v7),
                                 std::move(v8), std::move(v9), std::move(v10), std::move(v11)};
            return 0;
        },
        JOVFILE_WRITE_IO_ERROR);
}

JOV_API int SetHWID(std::string hardwareId) {
    return Guarded(
        [&]() -> int {
            jovfile::JobHeader* h = JobContainer::Instance().WritableHeader();
            if (!h) return JOVFILE_WRITE_NO_JOB;
            h->hardwareId = std::move(hardwareId);
            return 0;
        },
        JOVFILE_WRITE_IO_ERROR);
}

// Puts the project id and the SHA-256 digest of the key into the header; the key itself is not
// stored there. Unlike the other header setters it has one code for everything: no writable job,
// an empty id, an empty key and an exception all give JOVFILE_WRITE_BAD_ARGUMENT.
JOV_API int SetProjectKey(const std::string& projectId, const std::string& projectKey) {
    return Guarded(
        [&]() -> int {
            jovfile::JobHeader* h = JobContainer::Instance().WritableHeader();
            if (!h || projectId.empty() || projectKey.empty()) return JOVFILE_WRITE_BAD_ARGUMENT;
            h->projectId = projectId;
            h->projectKeyDigest = jovfile::Sha256Hex(projectKey.data(), projectKey.size());
            return 0;
        },
        JOVFILE_WRITE_BAD_ARGUMENT);
}

JOV_API int SetMaterialID(std::string materialId) {
    return Guarded(
        [&]() -> int {
            jovfile::JobHeader* h = JobContainer::Instance().WritableHeader();
            if (!h) return JOVFILE_WRITE_NO_JOB;
            h->materialId = std::move(materialId);
            return 0;
        },
        JOVFILE_WRITE_IO_ERROR);
}

namespace {

// Common body of WriteLayer and WriteLayer2. It builds a complete record from the caller's
// buffers, hands it to the container under the lock and, if that returned 0, calls the callback
// once with 100; a failed write brings no callback. powerTableIndex is not set here and goes to
// the container as kNoPowerTable.
int StoreLayer(int layerIndex, unsigned int compressedSize, int firstRow, int lastRow, int value5,
               int value6, int resinAmount, const unsigned char* data,
               const std::vector<unsigned char>& bytes, const std::vector<uint16_t>& shorts,
               const std::vector<float>* floats, JovFileProgress callback) {
    // Null data is accepted together with size 0, which stores a layer with empty data. The test
    // needs no container state and so runs before the lock is taken.
    if (compressedSize > 0 && data == nullptr) return JOVFILE_WRITE_BAD_ARGUMENT;
    int result = Guarded(
        [&] {
            jovfile::LayerRecord l;
            l.layerIndex = layerIndex;
            l.firstRow = firstRow;
            l.lastRow = lastRow;
            l.value5 = value5;
            l.value6 = value6;
            l.resinAmount = resinAmount;
            // The vectors are the caller's and arrive as const references, so they are copied; the
            // finished record can then be moved into the container.
            l.bytes = bytes;
            l.shorts = shorts;
            // A null pointer is how WriteLayer says it has no floats. The record's vector then
            // stays empty, the same as when WriteLayer2 is given an empty one.
            if (floats) l.floats = *floats;
            if (compressedSize > 0) l.data.assign(data, data + compressedSize);
            return JobContainer::Instance().WriteLayer(std::move(l));
        },
        JOVFILE_WRITE_IO_ERROR);
    // Outside the lock: the callback may do anything.
    if (result == 0 && callback) callback(100.0f);
    return result;
}

}  // namespace

JOV_API int WriteLayer(int layerIndex, unsigned int compressedSize, int firstRow, int lastRow,
                       int value5, int value6, int resinAmount, const unsigned char* data,
                       const std::vector<unsigned char>& bytes, const std::vector<uint16_t>& shorts,
                       JovFileProgress callback) {
    return StoreLayer(layerIndex, compressedSize, firstRow, lastRow, value5, value6, resinAmount,
                      data, bytes, shorts, nullptr, callback);
}

JOV_API int WriteLayer2(int layerIndex, unsigned int compressedSize, int firstRow, int lastRow,
                        int value5, int value6, int resinAmount, const unsigned char* data,
                        const std::vector<unsigned char>& bytes,
                        const std::vector<uint16_t>& shorts, const std::vector<float>& floats,
                        JovFileProgress callback) {
    return StoreLayer(layerIndex, compressedSize, firstRow, lastRow, value5, value6, resinAmount,
                      data, bytes, shorts, &floats, callback);
}

// The print time, resin amount and compressed total are taken as the caller states them; nothing
// here compares them with the layers written before.
JOV_API int GenerateFile(double printTimeSeconds, double resinAmount,
                         unsigned int compressedTotal) {
    return Guarded(
        [&] {
            return JobContainer::Instance().Generate(printTimeSeconds, resinAmount,
                                                     compressedTotal);
        },
        JOVFILE_WRITE_IO_ERROR);
}

// The failure value is 0 too, so the result does not show whether Reset threw.
JOV_API int Close() {
    return Guarded(
        [] {
            JobContainer::Instance().Reset();
            return 0;
        },
        0);
}

// Differs from LoadHeader only in the flag passed to the container. Exceptions, including one from
// converting the path, are reported as JOVFILE_READ_ERROR.
JOV_API int Load(std::u16string path) {
    return Guarded([&] { return JobContainer::Instance().Load(jov::Utf16ToUtf8(path), false); },
                   JOVFILE_READ_ERROR);
}

JOV_API int LoadHeader(std::u16string path) {
    return Guarded([&] { return JobContainer::Instance().Load(jov::Utf16ToUtf8(path), true); },
                   JOVFILE_READ_ERROR);
}

// The empty string stands for several cases: no job, a job whose machine id is empty, or an
// exception.
JOV_API std::string GetMachineID() {
    return Guarded(
        [] {
            const jovfile::JobContent* c = Content();
            return c ? c->header.machineId : std::string();
        },
        std::string());
}

// Fills the outputs from the header and the first power table. Without a job they become zeros and
// empty strings, not the caller's old values. There is no return code, so a layer count of 0 with
// empty texts is the only hint that nothing is loaded.
JOV_API void GetFileArguments(int& layerCount, int& printTimeSeconds, std::string& resinId,
                              float& resinAmount, float& layerHeight, int& quality, int& modelValue,
                              int& compressedTotal, std::string& formatVersion,
                              std::string& fileVersion) {
    Guarded(
        [&] {
            const jovfile::JobContent* c = Content();
            // A default header takes the place of a missing one, so the plain fields below can be
            // read without testing c each time. It is a copy, and changing it does not touch the
            // job.
            const jovfile::JobHeader h = c ? c->header : jovfile::JobHeader{};
            const JobQuality q = QualityOf(c);
            layerCount = h.layerCount;
            printTimeSeconds = WholeSeconds(h.printTimeSeconds);
            // This is the first table's powerValue, whereas GetPrintInfo3 reports the same table's
            // tableName as its resin.
            resinId = c && !c->powerTables.empty() ? c->powerTables.front().powerValue : "";
            resinAmount = static_cast<float>(h.resinAmount);
            layerHeight = q.layerHeight;
            quality = q.quality;
            modelValue = h.modelValue;
            compressedTotal = static_cast<int>(h.compressedTotal);
            formatVersion = h.versionText;
            // With an empty fileVersion and a versionText of "1.1" both outputs read "1.1".
            fileVersion = h.fileVersion.empty() ? h.versionText : h.fileVersion;
            return 0;
        },
        0);
}

JOV_API void GetPrintInfo2(int& layerCount, std::string& model, std::string& tank,
                           std::string& hardwareId, float& layerHeight, int& quality,
                           std::string& qualityWord, float& printTimeSeconds, float& resinAmount,
                           int& calibrated) {
    Guarded(
        [&] {
            const jovfile::JobContent* c = Content();
            const jovfile::JobHeader h = c ? c->header : jovfile::JobHeader{};
            const JobQuality q = QualityOf(c);
            layerCount = h.layerCount;
            model = h.model;
            // jobValue7 as decimal text, so 7 gives "7". The test of c keeps a missing job apart
            // from a job whose value is 0: the first gives an empty string, the second "0".
            tank = c ? std::to_string(h.jobValue7) : "";
            hardwareId = h.hardwareId;
            layerHeight = q.layerHeight;
            quality = q.quality;
            qualityWord = q.word;
            // Passed on as a float with its fraction, while GetFileArguments cuts the same time to
            // whole seconds.
            printTimeSeconds = static_cast<float>(h.printTimeSeconds);
            resinAmount = static_cast<float>(h.resinAmount);
            // The flag is inverted: dcfOff 0 gives 1, any other value gives 0. The default header
            // also has dcfOff 0, so without the test of c a missing job would be reported as
            // calibrated.
            calibrated = c && h.dcfOff == 0 ? 1 : 0;
            return 0;
        },
        0);
}

// Takes the quality values from the same source as GetPrintInfo2 and adds the first table's name
// and the raw job values. jobValue7 is a number here, so a missing job and a stored 0 look alike.
JOV_API void GetPrintInfo3(int& layerCount, std::string& resin, std::string& model,
                           std::string& toolVersion, float& layerHeight, int& quality,
                           std::string& qualityWord, float& printTimeSeconds, float& resinAmount,
                           int& jobValue3, int& jobValue5, int& jobValue6, int& jobValue7) {
    Guarded(
        [&] {
            const jovfile::JobContent* c = Content();
            const jovfile::JobHeader h = c ? c->header : jovfile::JobHeader{};
            layerCount = h.layerCount;
            resin = c && !c->powerTables.empty() ? c->powerTables.front().tableName : "";
            const JobQuality q = QualityOf(c);
            model = h.model;
            toolVersion = h.toolVersion;
            layerHeight = q.layerHeight;
            quality = q.quality;
            qualityWord = q.word;
            printTimeSeconds = static_cast<float>(h.printTimeSeconds);
            resinAmount = static_cast<float>(h.resinAmount);
            jobValue3 = h.jobValue3;
            jobValue5 = h.jobValue5;
            jobValue6 = h.jobValue6;
            jobValue7 = h.jobValue7;
            return 0;
        },
        0);
}

JOV_API int ReadSTL(std::vector<unsigned char>& bytes) {
    return Guarded(
        [&]() -> int {
            const jovfile::JobContent* c = Content();
            // Cleared ahead of the test, so that bytes from an earlier call do not remain when
            // there is no job.
            bytes.clear();
            if (!c) return JOVFILE_NO_LOADED_JOB;
            bytes = c->model.bytes;
            // hasModel is not consulted: a job whose model bytes are empty gives 0 and an empty
            // vector, so the size has to be looked at as well as the code.
            return 0;
        },
        JOVFILE_NO_LOADED_JOB);
}

// A job without a preview is no error: the result is 0 with an empty vector. JOVFILE_NO_LOADED_JOB
// means there was no job, or that copying the bytes threw.
JOV_API int ReadPreImg(std::vector<unsigned char>& bytes) {
    return Guarded(
        [&]() -> int {
            const jovfile::JobContent* c = Content();
            bytes.clear();
            if (!c) return JOVFILE_NO_LOADED_JOB;
            bytes = c->preview;
            return 0;
        },
        JOVFILE_NO_LOADED_JOB);
}

JOV_API int GetModelValues(std::vector<float>& values) {
    return Guarded(
        [&]() -> int {
            const jovfile::JobContent* c = Content();
            values.clear();
            // The array has nine elements even without a model, all zero by default. hasModel is
            // what keeps those zeros from being passed off as real values.
            if (!c || !c->hasModel) return JOVFILE_NO_LOADED_JOB;
            values.assign(c->model.values.begin(), c->model.values.end());
            return 0;
        },
        JOVFILE_NO_LOADED_JOB);
}

// Reads the header field that SetMaterialID fills. That field was appended in format 1.1, so
// callers should be ready for an empty result from a loaded job too.
JOV_API std::string GetMaterialID() {
    return Guarded(
        [] {
            const jovfile::JobContent* c = Content();
            return c ? c->header.materialId : std::string();
        },
        std::string());
}

JOV_API std::string GetProjectID() {
    return Guarded(
        [] {
            const jovfile::JobContent* c = Content();
            return c ? c->header.projectId : std::string();
        },
        std::string());
}

namespace {

// The number selects the part: 101 the job header, 102 the power tables, 103 the layer parameters.
// The container's own result is passed through, and an exception gives 2.
int ReadHeaderPart(int part, std::vector<unsigned char>& bytes) {
    return Guarded([&] { return JobContainer::Instance().HeaderPart(part, bytes); }, 2);
}

}  // namespace

JOV_API int ReadL101(std::vector<unsigned char>& bytes) {
    return ReadHeaderPart(101, bytes);
}

JOV_API int ReadL102(std::vector<unsigned char>& bytes) {
    return ReadHeaderPart(102, bytes);
}

JOV_API int ReadL103(std::vector<unsigned char>& bytes) {
    return ReadHeaderPart(103, bytes);
}

// Asks the container for its count, whereas GetFileArguments and the GetPrintInfo exports report
// the layerCount stored in the header.
JOV_API int GetLayerCount() {
    return Guarded([] { return JobContainer::Instance().LayerCount(); }, 0);
}

// Reads into a local record first and fills the outputs after success, so a code other than 0 from
// the container leaves the caller's variables as they were. An exception, lack of memory for
// instance, is reported as JOVFILE_CORRUPTED.
JOV_API int ReadLayer(int layerIndex, std::vector<unsigned char>& data, int& firstRow, int& lastRow,
                      int& value5, int& value6, int& resinAmount, std::vector<unsigned char>& bytes,
                      std::vector<uint16_t>& shorts, std::vector<float>& floats,
                      int& powerTableIndex) {
    return Guarded(
        [&] {
            jovfile::LayerRecord l;
            const int result = JobContainer::Instance().ReadLayer(layerIndex, l);
            if (result != 0) return result;
            // The local record is not needed afterwards, so its vectors are moved out, which
            // avoids a second copy of the layer's data.
            data = std::move(l.data);
            firstRow = l.firstRow;
            lastRow = l.lastRow;
            value5 = l.value5;
            value6 = l.value6;
            resinAmount = l.resinAmount;
            bytes = std::move(l.bytes);
            shorts = std::move(l.shorts);
            floats = std::move(l.floats);
            // The marker 0xFFFFFFFF becomes -1, which GetPowerTable rejects as an index; a stored
            // 2 stays 2 and can be given to GetPowerTable directly.
            powerTableIndex =
                l.powerTableIndex == jovfile::kNoPowerTable ? -1 : int(l.powerTableIndex);
            return 0;
        },
        JOVFILE_CORRUPTED);
}

JOV_API int GetPowerTableCount() {
    return Guarded(
        [] {
            const jovfile::JobContent* c = Content();
            return c ? static_cast<int>(c->powerTables.size()) : 0;
        },
        0);
}

// Valid indexes run from 0 to GetPowerTableCount minus 1: with two tables 0 and 1 work and 2 is
// refused. A missing job gives the same code as a bad index, and the outputs are not touched in
// either case.
JOV_API int GetPowerTable(int tableIndex, std::string& tableName, std::string& powerValue,
                          int& power1, int& power2, int& power3, int& power4, int& power5,
                          float& layerHeight, std::string& qualityWord, uint16_t& qualityFlag,
                          bool& arvoFlag) {
    return Guarded(
        [&]() -> int {
            const jovfile::JobContent* c = Content();
            if (!c || tableIndex < 0 ||
                static_cast<std::size_t>(tableIndex) >= c->powerTables.size()) {
                return JOVFILE_INDEX_OUT_OF_RANGE;
            }
            // A reference into the container's own table; the strings are copied from it while the
            // lock is still held.
            const jovfile::PowerTable& t = c->powerTables[static_cast<std::size_t>(tableIndex)];
            tableName = t.tableName;
            powerValue = t.powerValue;
            power1 = t.power[0];
            power2 = t.power[1];
            power3 = t.power[2];
            power4 = t.power[3];
            power5 = t.power[4];
            layerHeight = t.layerHeight;
            qualityWord = t.qualityWord;
            qualityFlag = t.qualityFlag;
            arvoFlag = t.arvoFlag;
            return 0;
        },
        JOVFILE_INDEX_OUT_OF_RANGE);
}

// Returns one text per line: the file version, the hardware id, then the twelve module versions,
// 14 lines with 13 line breaks. An empty text still takes up its line, so a reader can go by line
// number. The file version appears as stored, without the fallback used in GetFileArguments.
JOV_API std::string GetVersionTexts() {
    return Guarded(
        [] {
            const jovfile::JobContent* c = Content();
            // No job gives a string without any line breaks, which sets it apart from a job whose
            // texts are all empty.
            if (!c) return std::string();
            std::string out = c->header.fileVersion + "\n" + c->header.hardwareId;
            for (const std::string& v : c->header.moduleVersions) out += "\n" + v;
            return out;
        },
        std::string());
}

// The crypto exports do not touch the container, so they take no lock and catch exceptions
// themselves. The cipher is Base64-encoded before it is handed out, and the return value counts
// the characters of that text.
JOV_API int Encrypt_AES_ECB_PKSC7_BASE64(const unsigned char* input, int inputLength,
                                         unsigned char** output, const unsigned char* key,
                                         int keyLength) {
    if (output == nullptr) return -1;
    *output = nullptr;
    try {
        // The empty last argument stands where the CBC export passes its 16 IV bytes.
        const auto cipher =
            jovfile::AesEncrypt(ToBytes(input, inputLength), ToBytes(key, keyLength), {});
        if (!cipher) return -1;
        const std::string text = jovfile::Base64Encode(*cipher);
        return HandOut(jovfile::Bytes(text.begin(), text.end()), output);
    } catch (...) {
        return -1;
    }
}

// Undoes the steps in reverse order, Base64 first and then AES. Input that does not decode and a
// decryption that yields nothing both give -1. An empty plain text gives 0 and a pointer to
// release, so failure has to be tested as a negative result.
JOV_API int Decrypt_AES_ECB_PKSC7_BASE64(const unsigned char* input, int inputLength,
                                         unsigned char** output, const unsigned char* key,
                                         int keyLength) {
    if (output == nullptr) return -1;
    *output = nullptr;
    try {
        const jovfile::Bytes text = ToBytes(input, inputLength);
        const auto cipher = jovfile::Base64Decode(std::string(text.begin(), text.end()));
        if (!cipher) return -1;
        const auto plain = jovfile::AesDecrypt(*cipher, ToBytes(key, keyLength), {});
        if (!plain) return -1;
        return HandOut(*plain, output);
    } catch (...) {
        return -1;
    }
}

// Hands out the raw cipher bytes, not Base64 text. They may contain zero bytes, so the returned
// length is the only way to find their end.
JOV_API int Encrypt_AES_CBC_PKSC7(const unsigned char* input, int inputLength,
                                  unsigned char** output, const unsigned char* key, int keyLength,
                                  const unsigned char* iv, int ivLength) {
    if (output == nullptr) return -1;
    *output = nullptr;
    // ToBytes would turn a null IV into an empty vector, which is what the ECB export passes to
    // the same function. Refusing anything but 16 bytes here keeps a missing IV from going through
    // as that case.
    if (iv == nullptr || ivLength != 16) return -1;
    try {
        const auto cipher = jovfile::AesEncrypt(ToBytes(input, inputLength),
                                                ToBytes(key, keyLength), ToBytes(iv, ivLength));
        if (!cipher) return -1;
        return HandOut(*cipher, output);
    } catch (...) {
        return -1;
    }
}

// Gives the SHA-256 as hex text, 64 characters without a terminator.
JOV_API int GetChecksum_SHA2(const unsigned char* input, int inputLength, unsigned char** output) {
    // Stricter than ToBytes: a negative length, or a null input with a positive length, is refused
    // and not hashed as empty data. A null input with length 0 is accepted as empty data.
    if (output == nullptr || inputLength < 0 || (input == nullptr && inputLength > 0)) return -1;
    *output = nullptr;
    try {
        const std::string hex = jovfile::Sha256Hex(input, static_cast<std::size_t>(inputLength));
        // A digest is not empty even for empty input, so an empty string can only mean that
        // hashing failed.
        if (hex.empty()) return -1;
        return HandOut(jovfile::Bytes(hex.begin(), hex.end()), output);
    } catch (...) {
        return -1;
    }
}
