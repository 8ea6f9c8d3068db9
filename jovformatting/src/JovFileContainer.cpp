// IJobContainer over the jovfile exports. The job's calls act for the
// container owner of the thread that created it, so that the library's
// layer threads write under the lock that thread may hold for the build.
#include <atomic>

#include "JobContainer.h"
#include "jovfile/JovFile.h"

namespace JovFormatting {
namespace {

// Owner id of the running job. 0 means no job is open, and ForJob then leaves the calling thread's
// own owner in place. It is atomic because the layer threads read it while Create and Close set it
// from the job's thread.
std::atomic<uint64_t> g_jobOwner{0};

// Acts for the job's owner for one call.
class ForJob {
  public:
    // Saves the thread's current owner even when no job is open, so the destructor can restore it
    // unconditionally.
    ForJob() : previous_(::GetContainerOwner()) {
        const uint64_t owner = g_jobOwner.load();
        if (owner != 0) ::ActForContainerOwner(owner);
    }
    // Runs after the return value of the enclosing call is computed, so the whole jovfile call is
    // made as the job's owner and the thread gets its own identity back on every way out.
    ~ForJob() { ::ActForContainerOwner(previous_); }
    // A copy would restore the previous owner a second time, possibly in the middle of another
    // call.
    ForJob(const ForJob&) = delete;
    ForJob& operator=(const ForJob&) = delete;

  private:
    uint64_t previous_;
};

class JovFileContainer : public IJobContainer {
  public:
    int Create(const std::string& toolVersion, const std::string& text2,
               const std::string& infoText, const std::string& versionText, int headerFlag,
               int layerCount, int jobValue5, int jobValue6, int jobValue7, int dcfOff,
               const std::string& model, int jobValue3, float layerHeight, int quality,
               const std::string& qualityWord, int modelValue) override {
        // Must come before any call that uses ForJob. Create itself needs no ForJob, since the
        // calling thread is the owner being recorded.
        g_jobOwner = ::GetContainerOwner();
        return ::Create(toolVersion, text2, infoText, versionText, headerFlag, layerCount,
                        jobValue5, jobValue6, jobValue7, dcfOff, model, jobValue3, layerHeight,
                        quality, qualityWord, modelValue);
    }
    int SetFile(const std::u16string& path) override {
        ForJob forJob;
        return ::SetFile(path);
    }
    int SetTempDir(const std::u16string& folder) override {
        ForJob forJob;
        return ::SetTempDir(folder);
    }
    int SetSTL(const void* bytes, unsigned count, const float (&v)[9]) override {
        ForJob forJob;
        return ::SetSTL(bytes, count, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    }
    int SetPreImg(const void* bytes, unsigned count) override {
        ForJob forJob;
        return ::SetPreImg(bytes, count);
    }
    int SetPowerTable(const std::string& tableName, const std::string& powerValue,
                      const int (&p)[5], float layerHeight, const std::string& qualityWord,
                      uint16_t qualityFlag, bool arvoFlag) override {
        ForJob forJob;
        return ::SetPowerTable(tableName, powerValue, p[0], p[1], p[2], p[3], p[4], layerHeight,
                               qualityWord, qualityFlag, arvoFlag);
    }
    int SetFileVersion(const std::string& version) override {
        ForJob forJob;
        return ::SetFileVersion(version);
    }
    int SetModulesVersion(const std::vector<std::string>& v) override {
        ForJob forJob;
        // The export takes twelve separate strings, so the size is checked before indexing. Any
        // other count returns 1, and the container is not called.
        if (v.size() != 12) return 1;
        return ::SetModulesVersion(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9],
                                   v[10], v[11]);
    }
    int SetHWID(const std::string& hardwareId) override {
        ForJob forJob;
        return ::SetHWID(hardwareId);
    }
    int SetProjectKey(const std::string& id, const std::string& key) override {
        ForJob forJob;
        return ::SetProjectKey(id, key);
    }
    int SetMaterialID(const std::string& materialId) override {
        ForJob forJob;
        return ::SetMaterialID(materialId);
    }
    int WriteLayer(int layerIndex, unsigned compressedSize, int firstRow, int lastRow, int value5,
                   int value6, int resinAmount, const unsigned char* data,
                   const std::vector<unsigned char>& bytes, const std::vector<uint16_t>& shorts,
                   const std::vector<float>* floats, ProgressCallback callback) override {
        // Layer threads reach this call through the generator's write step. ForJob lets each of
        // them act for the thread that created the job, for this one call.
        ForJob forJob;
        // A pointer, not an empty vector, picks the export: a non-null but empty floats still goes
        // to WriteLayer2.
        if (floats) {
            return ::WriteLayer2(layerIndex, compressedSize, firstRow, lastRow, value5, value6,
                                 resinAmount, data, bytes, shorts, *floats, callback);
        }
        return ::WriteLayer(layerIndex, compressedSize, firstRow, lastRow, value5, value6,
                            resinAmount, data, bytes, shorts, callback);
    }
    int GenerateFile(double printTime, double resin, unsigned compressedTotal) override {
        ForJob forJob;
        return ::GenerateFile(printTime, resin, compressedTotal);
    }
    int Close() override {
        // Declared outside the block so that the result outlives ForJob. The export must run while
        // the job's owner is still recorded; the owner is then cleared whatever the export
        // returned.
        int closed = 0;
        {
            ForJob forJob;
            closed = ::Close();
        }
        // The job's threads are gone: calls before the next job's Create act
        // for their own thread, not for a thread of the last job, whose owner
        // never holds the lock again.
        g_jobOwner = 0;
        return closed;
    }
};

}  // namespace

IJobContainer& DefaultJobContainer() {
    // The first call makes the container, and C++ guarantees that concurrent first calls make only
    // one. As it outlives static destruction, code that runs at exit can still use the reference.
    static JovFileContainer* container = new JovFileContainer();  // never destroyed
    return *container;
}

}  // namespace JovFormatting
