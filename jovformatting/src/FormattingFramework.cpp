/*
 * Turns a printer model, a resin choice and a series of layer images into a print file, by way of
 * the core. Layers come in three ways: on the caller's thread, on one new thread per call, or on a
 * worker pool whose writes follow ticket order. For some models the first layers use another resin
 * table, so the table in force changes as layers are written, while a planned copy of that state
 * lets the calling thread work out row factors ahead of the writes. Initial has to succeed before
 * layers are accepted; GeneratePrintFile then builds the file once the layers are done, and Close
 * ends the job. Status methods return 0 for success and a small positive code for a refusal found
 * here.
 */
#include "FormattingFramework.h"

#include <lodepng.h>
#include <sys/stat.h>
#include <limits>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "ModelNames.h"
#include "platform/DebugOutput.h"
#include "platform/WideChar.h"

namespace JovFormatting {

// Scales by a power of ten, takes the ceiling and scales back, in double so that float precision
// is lost only at the end. For 1.23456 and 4 decimals: 12345.6 becomes 12346, giving 1.2346.
float RoundUp(float value, int decimals) {
    if (value <= 0) return 0.0f;
    const auto factor = static_cast<int>(std::pow(10.0, decimals));
    return static_cast<float>(std::ceil(double(value) * factor) / factor);
}

FormattingFramework::FormattingFramework(IJobContainer& container)
    : core_(std::make_unique<JovFmt>(container)),
      fileInfo_(std::make_unique<PrinterFileInfo>()),
      threadPool_(std::make_unique<LayerThreadPool>(1)) {}

// The pool first runs the tasks still queued (they use the core and the
// model information), then the core goes.
FormattingFramework::~FormattingFramework() {
    // These threads capture this and call into the core, so they are joined while it still exists.
    // Destroying a std::thread that is still joinable would end the process.
    for (std::thread& t : layerThreads_) {
        if (t.joinable()) t.join();
    }
    threadPool_.reset();
    core_.reset();
}

// Passed along with each resin selection made on the core, both the caller's and the ones made by
// the table switch.
bool FormattingFramework::ArvoFlag() const {
    return modelName_ == kArvo120vR || modelName_ == kArvo150vR;
}

// The count stays 0 until Initial succeeds, so before that every layer call is refused with 1.
// With a count of 100, indices 0 to 99 pass.
bool FormattingFramework::LayerIndexInRange(int layerIndex) const {
    return layerIndex >= 0 && layerIndex < layerCount_;
}

int FormattingFramework::SetFile(std::u16string path) {
    if (path.empty()) return 2;
    core_->SetFile(path);
    return 0;
}

// The two argument checks come before anything is changed. A later return of 10 leaves the new
// model name and its file information in place, while the layer count, pixel size and failure
// count keep their earlier values.
int FormattingFramework::Initial(std::string modelName, int layerCount, int jobValue3,
                                 bool calibration, int jobValue5, int jobValue6, int jobValue7) {
    if (modelName.empty()) return 2;
    if (layerCount <= 0) return 1;
    // Queued layers use the model information and the core's generator, both
    // replaced below: they are written first.
    DrainLayers();
    modelName_ = std::move(modelName);
    fileInfo_->LoadForModel(modelName_);
    // The model's default replaces the flag given to SetLowResoResin, so that call takes effect
    // only when made after this one. The low-resolution layer count is not touched here.
    lowResoEnabled_ = fileInfo_->lowResoDefault;
    lowResoActive_ = false;
    SyncRowFactorPlan();
    // A model without layer image dimensions cannot be generated: refused.
    if (!fileInfo_->HasImageSize()) return 10;
    const PrinterFileInfo& f = *fileInfo_;
    if (!core_->Initial(modelName_, f.headerFlag, calibration ? 0 : 1, layerCount, jobValue3,
                        jobValue5, jobValue6, jobValue7, f.materialCode, f.modelValue,
                        f.heightValue, f.qualityIndex, std::string(kToolVersion),
                        std::string(kInfoText), f.versionText)) {
        return 10;
    }
    // Set only once the core has accepted the job, since this count is what opens the layer calls.
    // The failure count can be cleared here because the drain above has already let the previous
    // job's layers finish.
    layerCount_ = layerCount;
    layerPixelBytes_ = 4;
    failedLayers_ = 0;
    return 0;
}

// Only the fourth and fifth values are rounded, upwards to four decimals; a zero or negative one
// becomes 0. The other seven reach the core as given.
int FormattingFramework::SetSTL2(const void* bytes, unsigned count, float v1, float v2, float v3,
                                 float v4, float v5, float v6, float v7, float v8, float v9) {
    if (count == 0) return 1;
    const float values[9] = {v1, v2, v3, RoundUp(v4, 4), RoundUp(v5, 4), v6, v7, v8, v9};
    return core_->SetSTL(bytes, count, values) ? 0 : 10;
}

// The last three values come from the current model's file information, so Initial should run
// first for them to belong to the right model.
int FormattingFramework::SetSTL(const void* bytes, unsigned count, float v1, float v2, float v3,
                                float v4, float v5, float v6) {
    const std::array<float, 3>& tail = fileInfo_->stlTail;
    return SetSTL2(bytes, count, v1, v2, v3, v4, v5, v6, tail[0], tail[1], tail[2]);
}

// The path must name an existing directory: an empty path, a failed stat and a plain file all give
// 8, and the core keeps its former setting.
int FormattingFramework::SetTempDirectory(std::u16string path) {
    struct stat st {};
    if (path.empty() || ::stat(jov::Utf16ToUtf8(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return 8;
    }
    core_->SetTempDir(path);
    return 0;
}

int FormattingFramework::SetPreviewImageData(const void* bytes, unsigned count) {
    core_->Container().SetPreImg(bytes, count);
    return 0;
}

int FormattingFramework::SetPreviewImageFile(std::u16string path) {
    if (path.empty()) return 2;
    std::ifstream in(jov::Utf16ToUtf8(path), std::ios::binary);
    if (!in) return 2;
    // The bytes are held in a member, so the pointer given to the container stays valid after this
    // method returns, until the next preview file is loaded or the object is destroyed.
    previewBytes_.assign(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return 2;
    core_->Container().SetPreImg(previewBytes_.data(), static_cast<unsigned>(previewBytes_.size()));
    return 0;
}

// The arguments are stored as well as forwarded, because the table switch selects the same resin
// again later with only the layer height changed. They are stored even if the core then refuses
// the selection and 10 is returned.
int FormattingFramework::SetResin(std::string tableName, std::string materialCode,
                                  int resinPosition, float layerHeight, int qualityPosition) {
    if (resinPosition < 0 || qualityPosition < 0 || layerHeight <= 0) return 1;
    resinTableName_ = tableName;
    materialCode_ = materialCode;
    resinPosition_ = resinPosition;
    layerHeight_ = layerHeight;
    qualityPosition_ = qualityPosition;
    const bool set = core_->SetResinByIndex(tableName, materialCode, resinPosition, layerHeight,
                                            qualityPosition, ArvoFlag());
    // The row factor plan starts from the quality index the core ended up with, not from the
    // position passed in.
    plannedQuality_ = core_->Resin().qualityIndex;
    return set ? 0 : 10;
}

// Same as SetResin for one fixed material type and resin key, chosen by name instead of by index,
// with quality position 0.
int FormattingFramework::SetResin2(std::string tableName, float layerHeight) {
    if (tableName.empty()) return 2;
    if (layerHeight <= 0) return 1;
    materialCode_ = kSplintMaterialType;
    resinKey_ = kTarsaSmileResinKey;
    layerHeight_ = layerHeight;
    qualityPosition_ = 0;
    const bool set =
        core_->SetResinByName(tableName, std::string(kSplintMaterialType),
                              std::string(kTarsaSmileResinKey), layerHeight, 0, ArvoFlag());
    plannedQuality_ = core_->Resin().qualityIndex;
    return set ? 0 : 10;
}

// Layers with an index below layerCount are the low-resolution ones. Both values are read when a
// layer is queued and again when its write step switches tables, so they need to be settled before
// the first layer is queued.
void FormattingFramework::SetLowResoResin(bool enable, int layerCount) {
    lowResoEnabled_ = enable;
    lowResoLayerCount_ = layerCount;
}

// Any nonzero result of the core is folded into 3, so its own code does not reach the caller.
int FormattingFramework::SetProjectKey(const std::string& projectId,
                                       const std::string& projectKey) {
    if (projectId.empty() || projectKey.empty()) return 2;
    return core_->SetProjectKey(projectId, projectKey) == 0 ? 0 : 3;
}

void FormattingFramework::SetModulesVersion(std::string v0, std::string v1, std::string v2,
                                            std::string v3, std::string v4, std::string v5,
                                            std::string v6, std::string v7, std::string v8,
                                            std::string v9, std::string v10, std::string v11) {
    jov::platform::DebugOutput("FormattingFramework::SetModulesVersion : " + v9 + "\n");
    core_->Container().SetModulesVersion({v0, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11});
}

void FormattingFramework::SetFileVersion(std::string version) {
    core_->Container().SetFileVersion(version);
}

std::string FormattingFramework::GetModuleVersion() {
    return std::string(kModuleVersion);
}

void FormattingFramework::SetHWID(std::string hardwareId) {
    core_->Container().SetHWID(hardwareId);
}

// The values are matched by position, so their order here must follow the core's parameter record.
// The core's result is returned unchanged, as in the other print parameter calls below, not mapped
// to this class's codes.
int FormattingFramework::SetPrintParameter(int r1, int r2, int r3, int r4, int r5, double r6,
                                           int r7, int r8, double r9, int r10, int r11, int r12) {
    return core_->SetPrintParameter({r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12});
}

int FormattingFramework::SetPrintParameterDLP(int r1, int r2, int r3, int r4, int r5, int r6,
                                              int r7, int r8, int r9, int r10, int r11, double r12,
                                              int r13, int r14, int r15, int r16) {
    return core_->SetPrintParameterDLP(
        {r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15, r16});
}

int FormattingFramework::SetPrintParameterLSU(int r1, int r2, int r3, int r4, int r5, int r6,
                                              int r7, int r8, int r9, int r10, int r11) {
    return core_->SetPrintParameterLSU({r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11});
}

int FormattingFramework::AddPrintParameter(int r1, int r2, int r3, int r4, int r5, double r6,
                                           int r7, int r8, double r9, int r10, int r11, int r12) {
    return core_->AddPrintParameter({r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12});
}

int FormattingFramework::AddPrintParameterDLP(int r1, int r2, int r3, int r4, int r5, int r6,
                                              int r7, int r8, int r9, int r10, int r11, double r12,
                                              int r13, int r14, int r15, int r16) {
    return core_->AddPrintParameterDLP(
        {r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15, r16});
}

int FormattingFramework::AddPrintParameterAV120vR(int r1, int r2, int r3, int r4, int r5, int r6,
                                                  int r7, int r8, int r9, int r10, int r11,
                                                  double r12, int r13, int r14, int r15, int r16) {
    return core_->AddPrintParameterAV120vR(
        {r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15, r16});
}

int FormattingFramework::AddPrintParameterLSU(int r1, int r2, int r3, int r4, int r5, int r6,
                                              int r7, int r8, int r9, int r10, int r11) {
    return core_->AddPrintParameterLSU({r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11});
}

int FormattingFramework::AddPrintParameterAV150vR(int r1, int r2, int r3, int r4, int r5, int r6,
                                                  int r7, int r8, int r9, int r10, int r11, int r12,
                                                  int r13, int r14, int r15, int r16, int r17,
                                                  int r18, int r19) {
    return core_->AddPrintParameterAV150vR(
        {r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15, r16, r17, r18, r19});
}

// Decides from the layer index and the table state passed in, and changes nothing, so the real
// switch and the plan can share it. With a low-resolution count of 3 and the job table loaded,
// layer 0 gives LowReso, layers 1 and 2 None, layer 3 Job, and later layers None.
FormattingFramework::TableSwitch FormattingFramework::SwitchBefore(int layerIndex,
                                                                   bool lowResoActive) const {
    if (modelName_ != kZerin10A && modelName_ != kArvo150vR) return TableSwitch::None;
    // The low-resolution table is the one for a layer height of 0.1, so a job already at that
    // height has nothing to switch to. The exact comparison works because both sides are the same
    // float constant when the caller passes 0.1f.
    if (layerHeight_ == 0.1f) return TableSwitch::None;
    if (materialCode_ == "C1" || materialCode_ == "F1") return TableSwitch::None;
    if (!lowResoEnabled_) return TableSwitch::None;
    if (layerIndex < lowResoLayerCount_) {
        return lowResoActive ? TableSwitch::None : TableSwitch::LowReso;
    }
    return lowResoActive ? TableSwitch::Job : TableSwitch::None;
}

void FormattingFramework::SwitchLowResoTable(int layerIndex) {
    const TableSwitch s = SwitchBefore(layerIndex, lowResoActive_);
    if (s == TableSwitch::None) return;
    const bool low = s == TableSwitch::LowReso;
    core_->SetResinByIndex(resinTableName_, materialCode_, resinPosition_,
                           low ? 0.1f : layerHeight_, qualityPosition_, ArvoFlag());
    lowResoActive_ = low;
}

// Plays the same switch decision forward on the planned state, on the calling thread, because the
// real table may still lag behind by the layers that are queued but not yet written. Skipping a
// layer or calling out of queue order would give later layers the wrong factor.
int FormattingFramework::PlanRowFactor(int layerIndex) {
    const TableSwitch s = SwitchBefore(layerIndex, plannedLowReso_);
    if (s != TableSwitch::None) {
        const bool low = s == TableSwitch::LowReso;
        // The write steps of the layers in flight switch tables, and the
        // resin settings library's row with them: it is looked up between
        // two of them, in the lock.
        GenerateLayerBase* generator = core_->Generator();
        // Declared outside the condition so that the lock is held until the end of this block,
        // past the lookup. Without a generator there is no write mutex to take and the lock stays
        // empty.
        std::unique_lock<std::mutex> lock;
        if (generator) lock = std::unique_lock<std::mutex>(generator->WriteMutex());
        const std::optional<int> quality = JovFmt::TableQuality(
            materialCode_, resinPosition_, low ? 0.1f : layerHeight_, qualityPosition_);
        // When the lookup finds no table, the previously planned quality stays in use.
        if (quality) plannedQuality_ = *quality;
        plannedLowReso_ = low;
    }
    return core_->RowFactorFor(plannedQuality_);
}

// Makes the plan equal to the real state. That is right only when no queued layer still has a
// table switch ahead of it, as after a drain or in purely serial use.
void FormattingFramework::SyncRowFactorPlan() {
    plannedQuality_ = core_->Resin().qualityIndex;
    plannedLowReso_ = lowResoActive_;
}

int FormattingFramework::LoadLayerPng(const std::u16string& path,
                                      std::vector<unsigned char>& pixels) {
    unsigned char* rgba = nullptr;
    unsigned w = 0, h = 0;
    // Decodes to 8-bit RGBA whatever the colour type of the file. The buffer is allocated by
    // lodepng and owned here, so each way out below frees it; freeing null is harmless.
    const unsigned error = lodepng_decode32_file(&rgba, &w, &h, jov::Utf16ToUtf8(path).c_str());
    if (error) {
        std::printf("error %u: %s\n", error, lodepng_error_text(error));
        std::fflush(stdout);
        std::free(rgba);
        return 5;
    }
    // The image must match the model's layer dimensions exactly; nothing is scaled or cropped, and
    // a mismatch gives 6.
    if (int(w) != fileInfo_->imageWidth || int(h) != fileInfo_->imageHeight) {
        std::free(rgba);
        return 6;
    }
    // The width is widened to size_t before multiplying, so the product is not computed in 32
    // bits.
    pixels.resize(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        // Red and blue trade places, RGBA to BGRA: a pixel 10, 20, 30, 255 is stored as 30, 20,
        // 10, 255.
        pixels[i * 4 + 0] = rgba[i * 4 + 2];
        pixels[i * 4 + 1] = rgba[i * 4 + 1];
        pixels[i * 4 + 2] = rgba[i * 4 + 0];
        pixels[i * 4 + 3] = rgba[i * 4 + 3];
    }
    std::free(rgba);
    return 0;
}

// Runs wholly on the caller's thread. The table is switched before generation so that the layer
// sees its own table, and the plan is then brought level for any layer queued afterwards.
int FormattingFramework::GenerateLayerData(int layerIndex, const void* pixels, int byteCount,
                                           FormattingProgress progress) {
    if (!LayerIndexInRange(layerIndex) || byteCount <= 0) return 1;
    SwitchLowResoTable(layerIndex);
    SyncRowFactorPlan();
    const PrinterFileInfo& f = *fileInfo_;
    return core_->GenerateLayerData(layerIndex, f.imageWidth, f.imageHeight, pixels,
                                    static_cast<unsigned>(byteCount), f.imageMode, false, progress)
               ? 0
               : 10;
}

int FormattingFramework::GenerateLayerData2(int layerIndex, std::u16string pngPath,
                                            FormattingProgress progress) {
    if (!LayerIndexInRange(layerIndex)) return 1;
    if (pngPath.empty()) return 2;
    const std::size_t dot = pngPath.rfind(u'.');
    // The comparison is case-sensitive and uses the text after the last dot, so "a.PNG" gives 4.
    if (dot == std::u16string::npos || pngPath.substr(dot + 1) != u"png") return 4;
    // The switch comes before the file is read, so a PNG refused with 5 or 6 has already moved the
    // table on for this layer.
    SwitchLowResoTable(layerIndex);
    SyncRowFactorPlan();
    std::vector<unsigned char> pixels;
    const int loaded = LoadLayerPng(pngPath, pixels);
    if (loaded != 0) return loaded;
    const PrinterFileInfo& f = *fileInfo_;
    return core_->GenerateLayerData(layerIndex, f.imageWidth, f.imageHeight, pixels.data(),
                                    static_cast<unsigned>(pixels.size()), f.imageMode, true,
                                    progress)
               ? 0
               : 10;
}

// Starts one thread per call, with no upper limit. The pixels are not copied: the caller's buffer
// must stay valid and unchanged until WaitAllThreads returns. A return of 0 means only that the
// thread was started.
int FormattingFramework::GenerateLayerDataThread(int layerIndex, const void* pixels, int byteCount,
                                                 FormattingProgress progress) {
    if (!LayerIndexInRange(layerIndex) || byteCount <= 0) return 1;
    const PrinterFileInfo f = *fileInfo_;
    // Worked out before the thread starts, because the plan belongs to the calling thread and
    // depends on the order of the calls.
    const int rowFactor = PlanRowFactor(layerIndex);
    layerThreads_.emplace_back([this, f, layerIndex, pixels, byteCount, progress, rowFactor] {
        if (!core_->GenerateLayer(layerIndex, f.imageWidth, f.imageHeight, pixels,
                                  static_cast<unsigned>(byteCount), f.imageMode, false, progress,
                                  this, rowFactor)) {
            ++failedLayers_;
        }
    });
    return 0;
}

// Covers only the threads of GenerateLayerDataThread; layers on the pool are waited for with
// WaitAllThreads2. Failures are not reported here but counted for GeneratePrintFile.
int FormattingFramework::WaitAllThreads() {
    for (std::thread& t : layerThreads_) {
        if (t.joinable()) t.join();
    }
    layerThreads_.clear();
    return 0;
}

void FormattingFramework::SetThreadNumber(int count) {
    auto fresh = std::make_unique<LayerThreadPool>(count);
    // The new pool is in place before the old one winds down. Tasks on the old pool keep their own
    // pointer to it and hand their image indices back there, not to the new pool.
    std::swap(fresh, threadPool_);
    fresh.reset();  // the old pool runs what is queued on it, then ends
}

void FormattingFramework::SubmitLayer(int layerIndex, int imageIndex, const void* pixels,
                                      int byteCount, LayerDraw draw, void* context,
                                      FormattingProgress progress) {
    // The task keeps the pool it was queued on, since threadPool_ may point to another one by the
    // time it runs.
    LayerThreadPool* pool = threadPool_.get();
    // Ticket and row factor are both taken on the calling thread, in the order of the calls.
    // Workers may finish generating in any order, yet the writes still follow the queue.
    const uint64_t ticket = writeTurns_.Take();
    // Copied now, so a later SetLayerPixelBytes affects only layers queued after it.
    const int pixelBytes = layerPixelBytes_;
    const int rowFactor = PlanRowFactor(layerIndex);
    pool->Submit([this, pool, layerIndex, imageIndex, pixels, byteCount, draw, context, progress,
                  ticket, pixelBytes, rowFactor] {
        // A reference is enough here because Initial drains the queue before it replaces the file
        // information.
        const PrinterFileInfo& f = *fileInfo_;
        // Without a draw the whole image is taken as drawn.
        int drawn[2] = {0, std::numeric_limits<int>::max()};
        // The drawing runs first, on the worker thread, and a nonzero result skips generation
        // altogether. The row range it fills in is passed on to the generator; without a draw the
        // range is 0 to the largest int.
        if ((draw != nullptr &&
             draw(context, layerIndex, const_cast<void*>(pixels), byteCount, drawn) != 0) ||
            !core_->GenerateLayer(layerIndex, f.imageWidth, f.imageHeight, pixels,
                                  static_cast<unsigned>(byteCount), f.imageMode, false, progress,
                                  this, rowFactor, &writeTurns_, ticket, &failedLayers_, pixelBytes,
                                  drawn[0], drawn[1], draw != nullptr)) {
            ++failedLayers_;
            // The ticket must be used up even when there is nothing to write, or the layers behind
            // it would wait for a turn that never comes.
            writeTurns_.Commit(ticket, nullptr);
        }
        // The buffer goes back whether the layer succeeded or not.
        pool->PushFreeImageIndex(imageIndex);
        pool->SignalIndexAvailable();
    });
}

// The pixels are not copied: the buffer belongs to the task until its image index has been handed
// back.
int FormattingFramework::GenerateLayerDataThread3(int layerIndex, int imageIndex,
                                                  const void* pixels, int byteCount,
                                                  FormattingProgress progress) {
    if (!LayerIndexInRange(layerIndex) || byteCount < 1) return 1;
    SubmitLayer(layerIndex, imageIndex, pixels, byteCount, nullptr, nullptr, progress);
    return 0;
}

// Here the buffer is filled by the worker through draw, so both it and context must stay valid
// until the task has run. A null draw is refused, which keeps this call distinct from
// GenerateLayerDataThread3.
int FormattingFramework::GenerateLayerDataThread4(int layerIndex, int imageIndex, void* pixels,
                                                  int byteCount, LayerDraw draw, void* context,
                                                  FormattingProgress progress) {
    if (!LayerIndexInRange(layerIndex) || byteCount < 1 || draw == nullptr) return 1;
    SubmitLayer(layerIndex, imageIndex, pixels, byteCount, draw, context, progress);
    return 0;
}

int FormattingFramework::SetLayerPixelBytes(int bytes) {
    if (bytes != 1 && bytes != 4) return 1;
    layerPixelBytes_ = bytes;
    return 0;
}

// Finished tasks push their index back to the pool, so an index that comes round again marks a
// pixel buffer that may be refilled.
int FormattingFramework::GetAvailableImageIndex(int timeoutMs) {
    return threadPool_->PopFreeImageIndex(timeoutMs);
}

// A result of 0 says that the pool went idle, not that its layers succeeded; 9 means that it did
// not within the timeout.
int FormattingFramework::WaitAllThreads2(int timeoutMs) {
    return threadPool_->WaitIdle(timeoutMs) ? 0 : 9;
}

int FormattingFramework::GeneratePrintFile() {
    // Joins the plain threads only. Layers on the pool need WaitAllThreads2 beforehand, because a
    // failure that has not happened yet is not in the count checked below.
    WaitAllThreads();
    // A layer that failed asynchronously is reported here rather than lost.
    if (failedLayers_.load() > 0) return 7;
    return core_->GenerateFile() == 0 ? 0 : 7;
}

double FormattingFramework::GetPrintTime() {
    return core_->GetPrintTime();
}

double FormattingFramework::GetResinConsumption() {
    return core_->GetResinConsumption();
}

void FormattingFramework::SetDCFTable(const unsigned char* table, unsigned width, unsigned height) {
    core_->SetDCFTable(table, width, height);
}

// Waits for both kinds of asynchronous layer, without a timeout. Stopping the workers lets the
// queue run out, and restarting the same number leaves the pool ready for further layers. The pool
// object itself stays, so the pointers its tasks hold remain valid.
void FormattingFramework::DrainLayers() {
    WaitAllThreads();
    const int workers = threadPool_->WorkerCount();
    threadPool_->StopWorkers();
    threadPool_->StartWorkers(workers);
}

// Returns the core's result unchanged. Failed layers are not considered here; they show up in
// GeneratePrintFile or FailedLayers.
int FormattingFramework::Close() {
    // Layers still queued are written before the container closes.
    DrainLayers();
    return core_->Close();
}

}  // namespace JovFormatting
