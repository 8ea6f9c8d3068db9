// The job senders per printer family, the paced layer transfer and the
// firmware transfers.
//
// Job data travels as one stream of frames, each a little-endian uint32
// length and that many bytes (the three header parts for the Android family,
// then one frame per layer), closed by the length 0xFFFFFFFF. Before each
// block the sender asks for its send credit and then writes exactly
// min(credit, rest of the stream) bytes.
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "ConnectingFramework.h"

namespace Jov::Connect {

using namespace Jov::Command;

namespace {

// Doubles as the stream's closing length, so no real frame may be this long; NextFrame refuses one
// that is.
constexpr std::uint32_t kEndFrame = 0xFFFFFFFFu;
// Upper bound of one WriteData call and of the block buffer, so a large credit does not pull that
// much of the job into memory at once.
constexpr std::size_t kWritePiece = 256 * 1024;
constexpr int kPanelOffset = 256;
constexpr int kPanelSize = 21504;

enum class Family { ZUF, Android, Vemmo };

/// The command that asks the send credit of the model.
int CreditCommand(const std::string& modelId) {
    // SendLayers uses this number only to name the command in its error report; the query itself
    // goes through QueryBufferSize.
    return modelId == kModelIdAV120 || modelId == kModelIdAV150 || modelId == kModelIdVemmo ? 503
                                                                                            : 117;
}

// Any id that matches none of the three constants, an empty one included, is handled as ZUF.
Family FamilyOf(const std::string& machineId) {
    if (machineId == kModelIdVemmo) return Family::Vemmo;
    if (machineId == kModelIdAV120 || machineId == kModelIdAV150) return Family::Android;
    return Family::ZUF;
}

/// The file name without its last extension.
std::string JobName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The test dot > 0 keeps a name such as ".job" from becoming empty. "/tmp/part.v2.job" gives
    // "part.v2", since only the last extension goes.
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

/// Size and upper-case SHA-1 of the whole file; -1 when it cannot be opened.
long long FileDigest(const std::string& path, std::string& digest) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int mdLength = 0;
    long long size = -1;
    std::ifstream in(path, std::ios::binary);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha1(), nullptr);
    if (in) {
        size = 0;
        char buffer[65536];
        // The last read usually comes up short and sets the fail state although it delivered
        // bytes, hence the gcount test. A file of 70000 bytes passes as 65536, then 4464, and the
        // next read gets nothing and ends the loop.
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            EVP_DigestUpdate(context, buffer, static_cast<std::size_t>(in.gcount()));
            size += in.gcount();
        }
    }
    EVP_DigestFinal_ex(context, md, &mdLength);
    EVP_MD_CTX_free(context);
    static const char kHex[] = "0123456789ABCDEF";
    digest.clear();
    for (unsigned int i = 0; i < mdLength; ++i) {
        digest += kHex[md[i] >> 4];
        digest += kHex[md[i] & 15];
    }
    return size;
}

/// The frames of a job, read from the file one at a time as the stream
/// advances.
class JobStream {
  public:
    JobStream(IJobFile& file, bool headerParts) : file_(file), headerParts_(headerParts) {
        layers_ = std::max(file.GetLayerCount(), 0);
    }

    // ended_ is set when the closing frame is loaded, not when it is handed out, so its four bytes
    // must also be consumed before the stream counts as done.
    bool Done() const { return ended_ && offset_ == current_.size(); }
    bool Failed() const { return failed_; }
    int Layers() const { return layers_; }
    int LayersSent() const { return layersSent_; }

    /// Up to `count` next bytes of the stream.
    bool Take(std::uint64_t count, Bytes& out) {
        // Blocks ignore frame boundaries. With one 10-byte layer and no header parts the stream is
        // 14 + 4 bytes: a count of 16 takes the whole layer frame and two bytes of the closing
        // length, and the next call gets the other two. Fewer bytes than asked for means the
        // stream ended or failed; false means it failed.
        out.clear();
        while (count > 0) {
            if (offset_ == current_.size()) {
                if (ended_ || !NextFrame()) break;
            }
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(count, current_.size() - offset_));
            out.insert(out.end(), current_.begin() + static_cast<long>(offset_),
                       current_.begin() + static_cast<long>(offset_ + n));
            offset_ += n;
            count -= n;
            // A layer counts once its last byte is handed out, which is just before the caller
            // writes it. Header parts and the closing frame leave the count alone.
            if (offset_ == current_.size() && frameIsLayer_) ++layersSent_;
        }
        return !failed_;
    }

  private:
    // Replaces current_ with the next frame, length included: header parts first if wanted, then
    // the layers in index order, then the closing length. Take calls it only when current_ is used
    // up, as unread bytes would be lost.
    bool NextFrame() {
        Bytes data;
        current_.clear();
        offset_ = 0;
        frameIsLayer_ = false;
        if (headerParts_ && part_ < 3) {
            if (!file_.ReadHeaderPart(101 + part_, data)) return Fail();
            ++part_;
        } else if (layer_ < layers_) {
            if (!file_.ReadLayer(layer_, data)) return Fail();
            ++layer_;
            frameIsLayer_ = true;
        } else {
            AppendLength(kEndFrame);
            ended_ = true;
            return true;
        }
        // A length of 0xFFFFFFFF would read as the end of the stream, and a larger one would not
        // fit the four bytes.
        if (data.size() >= kEndFrame) return Fail();
        AppendLength(static_cast<std::uint32_t>(data.size()));
        current_.insert(current_.end(), data.begin(), data.end());
        return true;
    }
    void AppendLength(std::uint32_t n) {
        // Lowest byte first: 300 (0x12C) becomes 2C 01 00 00.
        for (int i = 0; i < 4; ++i) current_.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    }
    // Also sets ended_ and empties the buffer, so Done turns true and no later Take tries the file
    // again; callers tell this from a normal end by Failed or by Take's result.
    bool Fail() {
        failed_ = true;
        ended_ = true;
        current_.clear();
        offset_ = 0;
        return false;
    }

    IJobFile& file_;
    bool headerParts_;
    int layers_ = 0;
    int part_ = 0;
    int layer_ = 0;
    int layersSent_ = 0;
    Bytes current_;
    std::size_t offset_ = 0;
    bool frameIsLayer_ = false;
    bool ended_ = false;
    bool failed_ = false;
};

}  // namespace

// Sends one loaded job: picks the family's command sequence, announces the job, then streams it.
// It holds references to the framework, connection and file, so it must not outlive the
// SendPrintFile call that owns the locks and the file.
class JobSender {
  public:
    JobSender(ConnectingFramework& framework, Connection& connection, IJobFile& file,
              std::string path, ProgressCallback progress)
        : framework_(framework),
          connection_(connection),
          file_(file),
          path_(std::move(path)),
          progress_(progress),
          report_(framework.SenderCallback()) {}

    int Send() {
        switch (FamilyOf(file_.GetMachineId())) {
            case Family::Vemmo:
                return SendJobProcVemmo();
            case Family::Android:
                return SendJobProcAndroid();
            case Family::ZUF:
                break;
        }
        return SendJobProcZUF();
    }

  private:
    // Arguments are checked before the first command, so a job that does not fit is refused
    // without anything being sent. The same holds for the other two sequences.
    int SendJobProcZUF() {
        const FileArguments arguments = file_.GetFileArguments();
        if (!ArgumentsFit(arguments)) return kBadParameter;
        if (const int r = RunProc<F102proc>()) return r;
        F103proc announce(&connection_, report_, arguments);
        Texts values;
        if (const int r = announce.Execute(values)) return r;
        return SendLayers(false);
    }

    int SendJobProcVemmo() {
        const FileArguments arguments = file_.GetFileArguments();
        const std::string name = JobName(path_);
        const std::string material = file_.GetMaterialID();
        const std::string project = file_.GetProjectID();
        if (!ArgumentsFit(arguments) || !FitsField(name) || !FitsField(material, " ") ||
            !FitsField(project, " "))
            return kBadParameter;
        if (const int r = RunProc<F102proc>()) return r;
        // F354proc: the catalogue has no command 354, so the step is skipped.
        if (auto command = CreateCommand(&connection_, 354, {})) {
            if (const int r = Step(*command)) return r;
        }
        if (const int r = Step<F353Cmd>({})) return r;
        if (const int r = Step<F367Cmd>({name})) return r;
        if (const int r = Step<F355Cmd>({material, project})) return r;
        F103proc announce(&connection_, report_, arguments);
        Texts values;
        if (const int r = announce.Execute(values)) return r;
        return SendLayers(false);
    }

    // Everything needed for the announcement is read before the first command, so an unreadable
    // preview or header part ends the job with the printer still untouched. The header parts are
    // read here for their sizes and again by JobStream when they are sent.
    int SendJobProcAndroid() {
        const FileArguments a = file_.GetFileArguments();
        const std::string name = JobName(path_);
        if (!ArgumentsFit(a) || !FitsField(name, ">")) return kBadParameter;
        Bytes preview;
        Bytes parts[3];
        if (!file_.ReadPreImg(preview)) return kFileNotReadable;
        std::uint32_t headerBytes = 0;
        for (int i = 0; i < 3; ++i) {
            if (!file_.ReadHeaderPart(101 + i, parts[i])) return kFileNotReadable;
            headerBytes += static_cast<std::uint32_t>(parts[i].size());
        }
        if (const int r = RunProc<F102proc>()) return r;
        std::string digest;
        const long long size = FileDigest(path_, digest);
        if (const int r = Step<F508Cmd>({std::to_string(size), digest, name})) return r;
        if (const int r = Step<F501Cmd>({std::to_string(preview.size()), name})) return r;
        // The raw preview bytes follow the command that gave their count, so nothing may be sent
        // between the two.
        if (!connection_.WriteData(preview.data(), preview.size())) return kTransferFailed;
        // The total covers a2 plus the three header parts: 1000000 with parts of 54, 1200 and 300
        // bytes gives 1001554. The sum is unsigned because signed overflow would be undefined.
        const std::int32_t total =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(a.a2) + headerBytes);
        // Starts from the parameter list that F103proc builds, replaces entries 0 and 7 and
        // appends the name, so a change of order in F103proc::Parameters affects this command too.
        Texts p = F103proc::Parameters(a);
        p[0] = std::to_string(total);
        p[7] = std::string(1, '0');
        p.push_back(name);
        if (const int r = Step<F500Cmd>(p)) return r;
        return SendLayers(true);
    }

    /// The layer transfer, paced by the printer's send credit.
    int SendLayers(bool headerParts) {
        JobStream stream(file_, headerParts);
        const std::string modelId = file_.GetMachineId();
        const ConnectSettings& settings = framework_.Settings();
        framework_.NotifyStart();
        int zeroCredits = 0;
        Bytes block;
        while (!stream.Done()) {
            // Checked only between blocks: the printer is waiting for the full credit inside one,
            // and a command sent there would be taken as job data. The result of the cancel
            // command does not change the return value.
            if (framework_.Cancelled()) {
                F104Cmd cancel(&connection_, {"2"});
                cancel.Execute();
                return kTransferCancelled;
            }
            // A failed query and a full buffer can both show up as credit 0; the callback's code
            // tells them apart, so only a full buffer is retried.
            int failure = 0;
            std::uint64_t credit = 0;
            {
                CommandProcedures procedures(&connection_, [&](int number, int code) {
                    failure = code;
                    if (report_) report_(number, code);
                });
                credit = procedures.QueryBufferSize(modelId);
            }
            if (failure != 0) return kTransferFailed;
            if (credit == 0) {
                // A full buffer drains while the printer works: ask again a
                // bounded number of times.
                if (++zeroCredits > settings.zeroCreditRetries) {
                    if (report_) report_(CreditCommand(modelId), kTransferFailed);
                    return kTransferFailed;
                }
                connection_.Pause(std::chrono::milliseconds(settings.zeroCreditPauseMs));
                continue;
            }
            zeroCredits = 0;
            // The printer reads exactly the credit (or the rest of the
            // stream), so the block is written in pieces but always whole.
            while (credit > 0 && !stream.Done()) {
                // A credit of 600000 goes out as 262144, 262144 and 75712 bytes. A read failure
                // here leaves the block incomplete, so the transfer cannot be resumed.
                if (!stream.Take(std::min<std::uint64_t>(credit, kWritePiece), block))
                    return kFileNotReadable;
                if (block.empty()) break;
                if (!connection_.WriteData(block.data(), block.size())) return kTransferFailed;
                credit -= block.size();
            }
            // Avoids a division by zero for a job without layers, whose progress stays at 0 until
            // the final 100.
            const int layers = std::max(stream.Layers(), 1);
            framework_.NotifyUpdate(stream.Layers(), stream.LayersSent());
            if (progress_)
                progress_(100.0f * static_cast<float>(stream.LayersSent()) /
                          static_cast<float>(layers));
        }
        if (stream.Failed()) return kFileNotReadable;
        if (progress_) progress_(100.0f);
        return kOk;
    }

    template <typename Proc>
    int RunProc() {
        Proc proc(&connection_, report_);
        Texts values;
        return proc.Execute(values);
    }

    // Runs one command and separates two failures: an error from Execute is reported with its own
    // code but returned as kCommandFailed, while a reply without OK status, or none delivered to
    // the callback, gives kNotOk. Callers test for nonzero, so kOk has to stay 0. The callback
    // refers to the local ok, so the command must not be executed again after this returns.
    int Step(CommandBase& command) {
        bool ok = false;
        command.replyCallback = [&ok](int, int, bool statusOk, Texts) { ok = statusOk; };
        const int r = command.Execute();
        const int number = command.GetCommandNumber();
        if (r != 0) {
            if (report_) report_(number, r);
            return kCommandFailed;
        }
        if (!ok) {
            if (report_) report_(number, kNotOk);
            return kNotOk;
        }
        return kOk;
    }

    template <typename C>
    int Step(Texts parameters) {
        C command(&connection_, std::move(parameters));
        return Step(command);
    }

    /// Texts from the file travel in space-separated fields of the
    /// announcement.
    static bool ArgumentsFit(const FileArguments& a) {
        return FitsField(a.resinId, " ") && FitsField(a.a9, " ") && FitsField(a.fileVersion, " ");
    }

    ConnectingFramework& framework_;
    Connection& connection_;
    IJobFile& file_;
    std::string path_;
    ProgressCallback progress_;
    ProcErrorCallback report_;
};

// The framework mutex is held for the whole transfer and taken before the job-file lock; code that
// needs both must keep this order or risk a deadlock. Send's error returns all come back here, so
// a loaded file is closed on those paths too.
int ConnectingFramework::SendPrintFile(const std::string& path, ProgressCallback progress) {
    std::lock_guard lock(mutex_);
    if (!connection_) return kNoDevice;
    // The container stays locked from load to close.
    std::lock_guard fileLock(JobFileLock());
    std::unique_ptr<IJobFile> file = MakeJobFile();
    if (!file || !file->Load(path)) return kFileNotReadable;
    JobSender sender(*this, *connection_, *file, path, progress);
    const int result = sender.Send();
    file->Close();
    return result;
}

int ConnectingFramework::SendFirmware(const char* data, int length, int kind) {
    // Every failure gives this one code, cancelling included, unlike the distinct codes of the job
    // senders.
    constexpr int kFailed = 2;
    std::lock_guard lock(mutex_);
    if (!connection_ || !data || length < 0) return kFailed;
    const char* begin = data;
    std::size_t size = static_cast<std::size_t>(length);
    if (kind == 1) {
        // The panel image proper follows a 256-byte head.
        if (length < kPanelOffset + kPanelSize) return kFailed;
        begin += kPanelOffset;
        size = kPanelSize;
    }
    NotifyStart();
    // A block size of 0 would make n zero and the loop endless. With 4096, a panel image goes out
    // as five full blocks and one of 1024 bytes.
    const std::size_t blockSize = std::max<std::size_t>(settings_.firmwareBlockSize, 1);
    std::size_t sent = 0;
    NotifyUpdate(static_cast<int>(size), 0);
    // Firmware goes out raw, with neither frames nor credit queries. Cancelling takes effect
    // between blocks and sends no command to the printer; a length of 0 writes nothing and
    // succeeds.
    while (sent < size) {
        if (Cancelled()) return kFailed;
        const std::size_t n = std::min(blockSize, size - sent);
        if (!connection_->WriteData(begin + sent, n)) return kFailed;
        sent += n;
        NotifyUpdate(static_cast<int>(size), static_cast<int>(sent));
    }
    return kOk;
}

}  // namespace Jov::Connect
