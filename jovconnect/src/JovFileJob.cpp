// The job senders' reader over the print-job container library. The
// container's lock is held from Load to Close, so another thread's load
// cannot replace the job while it is being sent.
#include "JobFile.h"
#include "jovfile/JovFile.h"
#include "platform/WideChar.h"

namespace Jov::Connect {
namespace {

// The two flags record what Close has to undo. The members share their names with the container's
// global functions, so the leading :: is needed: without it GetLayerCount, for example, would call
// itself without end.
class JovFileJob final : public IJobFile {
  public:
    ~JovFileJob() override { Close(); }

    bool Load(const std::string& path) override {
        // A repeated Load on the same object keeps the lock it already holds instead of taking it
        // a second time.
        if (!locked_) {
            LockContainer();
            locked_ = true;
        }
        // A failed load leaves the lock held; Close or the destructor gives it back.
        loaded_ = ::Load(jov::Utf8ToUtf16(path)) == JOVFILE_OK;
        return loaded_;
    }

    // The container is closed before it is unlocked, so no other thread can load a job in between
    // and have it closed. Clearing both flags makes a second call, such as the destructor's after
    // an explicit Close, do nothing.
    void Close() override {
        if (loaded_) ::Close();
        loaded_ = false;
        if (locked_) UnlockContainer();
        locked_ = false;
    }

    FileArguments GetFileArguments() override {
        FileArguments a;
        ::GetFileArguments(a.a1, a.a2, a.resinId, a.resinAmount, a.a5, a.a6, a.a7, a.a8, a.a9,
                           a.fileVersion);
        return a;
    }

    std::string GetMachineId() override { return ::GetMachineID(); }
    std::string GetMaterialID() override { return ::GetMaterialID(); }
    std::string GetProjectID() override { return ::GetProjectID(); }
    int GetLayerCount() override { return ::GetLayerCount(); }

    bool ReadLayer(int index, Bytes& bytes) override {
        std::vector<unsigned char> small;
        std::vector<std::uint16_t> shorts;
        std::vector<float> floats;
        // The container call fills all of these, but only the layer's bytes are passed on to the
        // caller.
        int firstRow = 0, lastRow = 0, value5 = 0, value6 = 0, resin = 0, table = 0;
        return ::ReadLayer(index, bytes, firstRow, lastRow, value5, value6, resin, small, shorts,
                           floats, table) == 0;
    }

    bool ReadPreImg(Bytes& bytes) override { return ::ReadPreImg(bytes) == 0; }

    bool ReadHeaderPart(int part, Bytes& bytes) override {
        switch (part) {
            case 101:
                return ::ReadL101(bytes) == 0;
            case 102:
                return ::ReadL102(bytes) == 0;
            case 103:
                return ::ReadL103(bytes) == 0;
            default:
                return false;
        }
    }

  private:
    bool locked_ = false;
    bool loaded_ = false;
};

}  // namespace

std::unique_ptr<IJobFile> MakeContainerJobFile() {
    return std::make_unique<JovFileJob>();
}

}  // namespace Jov::Connect
