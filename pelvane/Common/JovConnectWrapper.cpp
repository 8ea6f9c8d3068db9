/*
 * Passes printer and network calls to the jovconnect library and returns their codes, -1 when an
 * export is missing. Load sets up one ActionSync executor, so it has to come before the calls that
 * run there; registrations, the port and the Search variants call the library directly on the
 * caller's thread. Out texts land in zeroed TextBuffers and are then copied to the caller's
 * strings, under a condition on the result that differs between calls. Callbacks arrive at fixed
 * functions, which fetch the current handler from the shared CallbackSlots.
 */
#include "Common/JovConnectWrapper.h"

#include <QByteArray>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "Controller/Printer/ActionSync.h"

namespace {

// Zero-filled text buffers handed to the library; read back bounded by
// their size.
class TextBuffers {
  public:
    // All texts share one block and text i starts at i * size: with count 2 and size 64 the
    // offsets are 0 and 64. pointers_ leads into data_, so data_ must not be resized and the
    // object not copied.
    TextBuffers(int count, int size)
        : size_(size), data_(static_cast<std::size_t>(count) * size, 0) {
        for (int i = 0; i < count; ++i) {
            pointers_.push_back(data_.data() + static_cast<std::size_t>(i) * size);
        }
    }
    char* At(int i) { return pointers_[i]; }
    char** Pointers() { return pointers_.data(); }
    // Stops at size_, so a text that fills its buffer without a NUL does not run on into the next
    // one.
    QString Text(int i) const {
        const char* text = pointers_[i];
        return QString::fromUtf8(text, static_cast<int>(strnlen(text, size_)));
    }

  private:
    std::size_t size_;
    std::vector<char> data_;
    std::vector<char*> pointers_;
};

// Callback slots shared with the trampolines the library calls, possibly
// on another thread than the one that registers.
struct CallbackSlots {
    // Guards the three functions below, which may be replaced on one thread while the library
    // fetches them on another.
    std::mutex mutex;
    std::function<void(float)> progress;
    std::function<void(int, int)> update;
    std::function<void()> start;
};

// Allocated once and not destroyed at exit: the library stays loaded and its thread may still call
// in then, when a plain static would already have lost its mutex.
CallbackSlots& Slots() {
    static CallbackSlots* const callbacks = new CallbackSlots();
    return *callbacks;
}

// Returns a copy so that the lock is released before the handler runs. A handler may then register
// another one; with the lock held, that would deadlock on the mutex.
template <typename F>
F Copy(F CallbackSlots::*member) {
    std::lock_guard<std::mutex> lock(Slots().mutex);
    return Slots().*member;
}

// Storing an empty function switches a handler off, because the trampolines test for it before
// calling.
template <typename F>
void Store(F CallbackSlots::*member, F value) {
    std::lock_guard<std::mutex> lock(Slots().mutex);
    Slots().*member = std::move(value);
}

// The library takes a bare function pointer, which cannot hold captured state; this fixed function
// bridges to the std::function in the slot.
void SendPrintFileProgressTrampoline(float percent) {
    if (auto progress = Copy(&CallbackSlots::progress)) {
        progress(percent);
    }
}

void SendDataUpdateTrampoline(int total, int sent) {
    if (auto update = Copy(&CallbackSlots::update)) {
        update(total, sent);
    }
}

void SendDataStartTrampoline() {
    if (auto start = Copy(&CallbackSlots::start)) {
        start();
    }
}

// The answer that makes the library stop a transfer. Cancelling is done by registering this
// function in place of ContinueTransfer, so no shared flag is needed.
bool CancelTransfer() {
    return true;
}

bool ContinueTransfer() {
    return false;
}

using CancelCallback = bool (*)();
using RegisterCancel = void (*)(CancelCallback);
using RegisterUpdate = void (*)(void (*)(int, int));
using RegisterStart = void (*)(void (*)());
using IntOfInt = int (*)(int);
using IntOfVoid = int (*)();
using IntOfText = int (*)(char*);
using IntOfIntPtr = int (*)(int*);
using IntOfBoolPtr = int (*)(bool*);
using IntOfBytes = int (*)(const char*, int);
using JobInfo = int (*)(int, int*, int*, int*, int*);

// Used for network names, keys, addresses and serials; nicknames and firmware texts go out as
// UTF-8 instead.
QByteArray Local(const QString& text) {
    return text.toLocal8Bit();
}

}  // namespace

JovConnectWrapper::JovConnectWrapper()
    : LibraryBinding("jovconnect", "jovconnect.dll: Failed to load library.") {}

// The executor's deletion is only scheduled: at exit its thread may still
// be inside the library, and the library stays loaded.
JovConnectWrapper::~JovConnectWrapper() {
    if (executor_ != nullptr) {
        executor_->deleteLater();
    }
}

JovConnectWrapper& JovConnectWrapper::Instance() {
    static JovConnectWrapper binding;
    binding.Load(binding.DefaultPath());
    return binding;
}

// Loads, creates the executor and initialises once; every later call only
// takes the lock and returns.
void JovConnectWrapper::Load(const QString& absolutePath) {
    // Held through loading and initialising, so a second thread waits here until the library is
    // ready instead of using it half set up.
    std::lock_guard<std::mutex> lock(setupMutex_);
    // executor_ doubles as the mark that setup was done. It is set only after EnsureLoaded, so
    // when loading throws it stays null and the next call tries again.
    if (executor_ != nullptr) {
        return;
    }
    EnsureLoaded(absolutePath);
    executor_ = new ActionSync();
    // A call the program gave up on is ended in the library too: a silent
    // printer then holds the executor no longer than the caller waited.
    if (auto abort = Resolve<IntOfVoid>("API_AbortCall")) {
        // abort is captured by value because the hook outlives this function.
        executor_->SetOverdueHook([abort] { abort(); });
    }
    // Runs directly on the calling thread, and its result is not looked at.
    if (auto initial = Resolve<IntOfVoid>("API_Initial")) {
        initial();
    }
}

// Runs call on the executor and returns its result, or -1 if it never ran. Both captures are
// references to the caller's stack, which relies on Run not returning before the action has ended.
// A call whose wait can be abandoned must own its data instead, as API_SendPrintFile does.
int JovConnectWrapper::RunAction(const std::function<int()>& call) {
    int result = -1;
    executor_->Run([&result, &call] { result = call(); }, 0);
    return result;
}

// Looks the export up on the caller's thread and only runs the call itself on the executor; a
// missing export returns at once. F must be the export's exact signature. Pointers among args are
// passed as they are, so what they point to has to last until this returns.
template <typename F, typename... Args>
int JovConnectWrapper::RunExport(const char* name, Args... args) {
    auto f = Resolve<F>(name);
    if (f == nullptr) {
        return -1;
    }
    return RunAction([&] { return f(args...); });
}

// ---- Direct calls -----------------------------------------------------------

void JovConnectWrapper::API_RegisterSendDataCancelCallback() {
    // From here on the library's question whether to cancel is answered with yes, until the next
    // API_SendPrintFile registers ContinueTransfer again.
    if (auto f = Resolve<RegisterCancel>("API_RegisterSendDataCancelCallback")) {
        f(&CancelTransfer);
    }
}

void JovConnectWrapper::API_RegisterSendDataUpdateCallback(
    std::function<void(int total, int sent)> callback) {
    // Stored before the trampoline is registered, so that the very first callback already finds
    // the handler.
    Store(&CallbackSlots::update, std::move(callback));
    if (auto f = Resolve<RegisterUpdate>("API_RegisterSendDataUpdateCallback")) {
        f(&SendDataUpdateTrampoline);
    }
}

void JovConnectWrapper::API_RegisterSendDataStartCallback(std::function<void()> callback) {
    // The same order as for the update callback: the slot first, then the registration.
    Store(&CallbackSlots::start, std::move(callback));
    if (auto f = Resolve<RegisterStart>("API_RegisterSendDataStartCallback")) {
        f(&SendDataStartTrampoline);
    }
}

void JovConnectWrapper::API_SetUpdPort(int port) {
    if (auto f = Resolve<IntOfInt>("API_SetUpdPort")) {
        f(port);
    }
}

int JovConnectWrapper::API_SendPrintFile(const QString& path,
                                         std::function<void(float percent)> progress) {
    // Without an abandon flag there is nothing to end the wait early, and the null pump becomes an
    // empty std::function.
    return API_SendPrintFile(path, std::move(progress), nullptr, nullptr);
}

// Sends the file on the executor while the caller waits, and returns the library's result, or
// kSendAbandoned if the wait was given up. In that case the send may still be running when this
// returns.
int JovConnectWrapper::API_SendPrintFile(const QString& path,
                                         std::function<void(float percent)> progress,
                                         const std::atomic<bool>* abandon,
                                         const std::function<void()>& pump) {
    using Send = int (*)(const char16_t*, void (*)(float));
    auto send = Resolve<Send>("API_SendPrintFile");
    if (send == nullptr) {
        return -1;
    }
    // An earlier abandoned send or a cancel registration may have left CancelTransfer in place,
    // which would stop this transfer too.
    auto cancel = Resolve<RegisterCancel>("API_RegisterSendDataCancelCallback");
    if (cancel) {
        cancel(&ContinueTransfer);
    }
    // Has to be in its slot before the send starts, or the first progress reports would be lost.
    Store(&CallbackSlots::progress, std::move(progress));
    // The action owns what it uses: after an abandoned wait it still runs.
    auto result = std::make_shared<int>(-1);
    // The lambda captures this string by value, so the pointer from utf16() stays valid for the
    // whole send even if the caller's path is gone.
    const QString wide = path;
    const bool done = executor_->Run(
        [result, send, wide] {
            *result = send(reinterpret_cast<const char16_t*>(wide.utf16()),
                           &SendPrintFileProgressTrampoline);
        },
        0, abandon, pump);
    // Only now is *result final; after an abandoned wait the action may still write to it.
    if (done) {
        return *result;
    }
    // The send can still report progress after this returns, and the handler may refer to things
    // of a caller that has moved on. It is therefore taken out first, and then the library is told
    // to stop.
    Store(&CallbackSlots::progress, std::function<void(float)>());
    if (cancel) {
        cancel(&CancelTransfer);
    }
    // A code of its own lets the caller tell giving up from a result of the library.
    return kSendAbandoned;
}

// ---- Plain calls ------------------------------------------------------------

int JovConnectWrapper::API_ChooseDevice(int type, int index) {
    return RunExport<int (*)(int, int)>("API_ChooseDevice", type, index);
}

int JovConnectWrapper::API_ConnectAp(const QString& ssid, const QString& key) {
    // Kept as named locals because the executor's thread reads their bytes while RunExport waits;
    // the same pattern is used by the other calls with text arguments.
    const QByteArray s = Local(ssid), k = Local(key);
    return RunExport<int (*)(const char*, const char*)>("API_ConnectAp", s.constData(),
                                                        k.constData());
}

int JovConnectWrapper::API_ConnectDeviceBySN(int type, const QString& serial) {
    const QByteArray s = Local(serial);
    return RunExport<int (*)(int, const char*)>("API_ConnectDeviceBySN", type, s.constData());
}

int JovConnectWrapper::API_ConnectNetWorkDevice(const QString& address) {
    const QByteArray a = Local(address);
    return RunExport<int (*)(const char*)>("API_ConnectNetWorkDevice", a.constData());
}

int JovConnectWrapper::API_DisconnectAp() {
    return RunExport<IntOfVoid>("API_DisconnectAp");
}

int JovConnectWrapper::API_GetApAttribute(const QString& ssid, int* first, int* second) {
    const QByteArray s = Local(ssid);
    return RunExport<int (*)(const char*, int*, int*)>("API_GetApAttribute", s.constData(), first,
                                                       second);
}

int JovConnectWrapper::API_GetCurrJobIndexAndTotalSize(int* index, int* totalSize) {
    return RunExport<int (*)(int*, int*)>("API_GetCurrJobIndexAndTotalSize", index, totalSize);
}

// The library writes through these pointers on the executor's thread, while the caller is blocked
// in RunExport.
int JovConnectWrapper::API_GetJobCounter(int* a, int* b, int* c, int* d, int* e) {
    return RunExport<int (*)(int*, int*, int*, int*, int*)>("API_GetJobCounter", a, b, c, d, e);
}

int JovConnectWrapper::API_GetJobInfo2(int job, int* a, int* b, int* c, int* d) {
    return RunExport<JobInfo>("API_GetJobInfo2", job, a, b, c, d);
}

int JovConnectWrapper::API_GetJobInfo3(int job, int* a, int* b, int* c, int* d) {
    return RunExport<JobInfo>("API_GetJobInfo3", job, a, b, c, d);
}

int JovConnectWrapper::API_GetLaserPower(int* power) {
    return RunExport<IntOfIntPtr>("API_GetLaserPower", power);
}

int JovConnectWrapper::API_GetLastUpdatedIndex(int* index) {
    return RunExport<IntOfIntPtr>("API_GetLastUpdatedIndex", index);
}

int JovConnectWrapper::API_GetPrinterStatusWithErrorCode(int* status, int* errorCode) {
    return RunExport<int (*)(int*, int*)>("API_GetPrinterStatusWithErrorCode", status, errorCode);
}

int JovConnectWrapper::API_GetPrinterStatus(int* status) {
    return RunExport<IntOfIntPtr>("API_GetPrinterStatus", status);
}

int JovConnectWrapper::API_GetPrintingStatus(int* layer, int* percent, int* time) {
    return RunExport<int (*)(int*, int*, int*)>("API_GetPrintingStatus", layer, percent, time);
}

int JovConnectWrapper::API_GetRepositionProcessing(bool* processing) {
    return RunExport<IntOfBoolPtr>("API_GetRepositionProcessing", processing);
}

// Passes thirteen separate buffers, b[0] to b[12]. They are the caller's own: no TextBuffers
// stands between, so their size and zero filling are up to the caller.
int JovConnectWrapper::API_GetSensorStatusAV120(char* const* b) {
    using Sensors = int (*)(char*, char*, char*, char*, char*, char*, char*, char*, char*, char*,
                            char*, char*, char*);
    return RunExport<Sensors>("API_GetSensorStatusAV120", b[0], b[1], b[2], b[3], b[4], b[5], b[6],
                              b[7], b[8], b[9], b[10], b[11], b[12]);
}

int JovConnectWrapper::API_GetTankType(int* type) {
    return RunExport<IntOfIntPtr>("API_GetTankType", type);
}

int JovConnectWrapper::API_GetTotalLayerAndTime(int* layers, int* time) {
    return RunExport<int (*)(int*, int*)>("API_GetTotalLayerAndTime", layers, time);
}

int JovConnectWrapper::API_GetZCompensation(bool* on) {
    return RunExport<IntOfBoolPtr>("API_GetZCompensation", on);
}

int JovConnectWrapper::API_IsOpenModeSupported(bool* supported) {
    return RunExport<IntOfBoolPtr>("API_IsOpenModeSupported", supported);
}

int JovConnectWrapper::API_SearchUSBDevice(int* count) {
    return RunExport<IntOfIntPtr>("API_SearchUSBDevice", count);
}

// The bytes are not copied here, so the block must stay unchanged until the call returns; length
// is what tells the library where it ends.
int JovConnectWrapper::API_SendFWData(const char* bytes, int length) {
    return RunExport<IntOfBytes>("API_SendFWData", bytes, length);
}

int JovConnectWrapper::API_SendFWDataAndroid(const char* bytes, int length) {
    return RunExport<IntOfBytes>("API_SendFWDataAndroid", bytes, length);
}

int JovConnectWrapper::API_SendFWPanelData(const char* bytes, int length) {
    return RunExport<IntOfBytes>("API_SendFWPanelData", bytes, length);
}

// The text goes out as UTF-8, not in the local encoding that Local() gives.
int JovConnectWrapper::API_SetFWUpdateFileInfo_Android(int a, int b, const QString& text) {
    const QByteArray t = text.toUtf8();
    return RunExport<int (*)(int, int, const char*)>("API_SetFWUpdateFileInfo_Android", a, b,
                                                     t.constData());
}

int JovConnectWrapper::API_SetFWUpdateFileInfo_Engine(int a, const QString& text) {
    const QByteArray t = text.toUtf8();
    return RunExport<int (*)(int, const char*)>("API_SetFWUpdateFileInfo_Engine", a, t.constData());
}

int JovConnectWrapper::API_SetLaserPower(int power) {
    return RunExport<IntOfInt>("API_SetLaserPower", power);
}

int JovConnectWrapper::API_SetLastUpdatedIndex(int index) {
    return RunExport<IntOfInt>("API_SetLastUpdatedIndex", index);
}

int JovConnectWrapper::API_SetNickName(const QString& name) {
    const QByteArray n = name.toUtf8();
    return RunExport<int (*)(const char*)>("API_SetNickName", n.constData());
}

int JovConnectWrapper::API_SetZCompensation(bool on) {
    // The export for setting takes an int, whereas the one for reading fills a bool, hence the
    // conversion to 1 or 0.
    return RunExport<IntOfInt>("API_SetZCompensation", on ? 1 : 0);
}

int JovConnectWrapper::API_SkipSLAWarmup() {
    return RunExport<IntOfVoid>("API_SkipSLAWarmup");
}

int JovConnectWrapper::API_StartFWUpgradeProcess() {
    return RunExport<IntOfVoid>("API_StartFWUpgradeProcess");
}

// ---- Calls with out texts -----------------------------------------------------

namespace {

// One out text of size bytes, replaced when the result is 0.
template <typename Call>
int OneText(Call call, int size, QString& out) {
    // A new zeroed buffer for each call, so an export that succeeds without writing anything gives
    // an empty text.
    TextBuffers buffer(1, size);
    const int result = call(buffer.At(0));
    if (result == 0) {
        out = buffer.Text(0);
    }
    return result;
}

}  // namespace

// Defines a method whose name is also the export's name, through #NAME, so the two cannot differ.
// The export is not told the buffer size; SIZE must therefore cover the longest text it writes,
// with its NUL. Only the innermost lambda runs on the executor, while the buffer is made and read
// on the caller's thread.
#define JOV_ONE_TEXT(NAME, SIZE)                                                              \
    int JovConnectWrapper::NAME(QString& text) {                                              \
        auto f = Resolve<IntOfText>(#NAME);                                                   \
        if (f == nullptr) return -1;                                                          \
        return OneText([&](char* b) { return RunAction([&] { return f(b); }); }, SIZE, text); \
    }

JOV_ONE_TEXT(API_FinishFWUpdateFileInfo_LCM, 32)
JOV_ONE_TEXT(API_GetAndroidVersion, 32)
JOV_ONE_TEXT(API_GetLCMPanelVersion, 32)
JOV_ONE_TEXT(API_GetLedUseTime, 64)
JOV_ONE_TEXT(API_GetMacAddressLan, 32)
JOV_ONE_TEXT(API_GetMacAddressWifi, 32)
JOV_ONE_TEXT(API_GetNickName, 128)
#undef JOV_ONE_TEXT

int JovConnectWrapper::API_GetApList(QStringList& names, int tries) {
    using List = int (*)(char**, int*, int);
    auto f = Resolve<List>("API_GetApList");
    if (f == nullptr) {
        return -1;
    }
    TextBuffers buffers(kListCapacity, kTextLength);
    int count = 0;
    int result = -1;
    // With tries = 3 there are at most three calls and two pauses. With tries of 0 or less the
    // library is not called, names stays as it is and the result is -1.
    for (int attempt = 0; attempt < tries; ++attempt) {
        // Goes in as the capacity and comes back as the number found, so it is set again for each
        // attempt; otherwise a failed try that left 0 would offer the next one no room.
        count = kListCapacity;
        result = RunAction([&] { return f(buffers.Pointers(), &count, kTextLength); });
        // Also leaves after the last failed attempt, so that no pause follows it.
        if (result == 0 || attempt + 1 == tries) {
            break;
        }
        // The pause is on the caller's thread, which leaves the executor free for other calls
        // between attempts.
        std::this_thread::sleep_for(std::chrono::milliseconds(retryPauseMs_));
    }
    // Any result other than -1 still delivers names, including a non-zero one after the last
    // attempt. They are appended to what the list already holds.
    if (result != -1) {
        // The library's count is not used as it comes: -3 adds nothing, and a count above
        // kListCapacity reads only the buffers that exist.
        for (int i = 0; i < std::min(std::max(count, 0), kListCapacity); ++i) {
            names.append(buffers.Text(i));
        }
    }
    return result;
}

int JovConnectWrapper::API_GetDeviceList(int type, QStringList& ids, int searchTimeoutMs) {
    return DeviceList(type, ids, searchTimeoutMs, true);
}

// Runs on the calling thread, so a long search neither waits behind the executor's current action
// nor holds up the next one. The caller is blocked for as long as the library takes.
int JovConnectWrapper::SearchDeviceList(int type, QStringList& ids, int searchTimeoutMs) {
    return DeviceList(type, ids, searchTimeoutMs, false);
}

int JovConnectWrapper::API_GetDeviceInfo(int type, int deviceIndex, int field, QString& text) {
    return DeviceInfo(type, deviceIndex, field, text, true);
}

// The counterpart of SearchDeviceList for a single field, also without the executor.
int JovConnectWrapper::SearchDeviceInfo(int type, int deviceIndex, int field, QString& text) {
    return DeviceInfo(type, deviceIndex, field, text, false);
}

// Shared body of the two list calls; onExecutor only chooses the thread. As in API_GetApList, ids
// are appended for any result but -1.
int JovConnectWrapper::DeviceList(int type, QStringList& ids, int searchTimeoutMs,
                                  bool onExecutor) {
    using List = int (*)(int, char**, int*, int, int);
    auto f = Resolve<List>("API_GetDeviceList");
    if (f == nullptr) {
        return -1;
    }
    TextBuffers buffers(kListCapacity, kTextLength);
    int count = kListCapacity;
    const auto call = [&] {
        return f(type, buffers.Pointers(), &count, kTextLength, searchTimeoutMs);
    };
    // The same lambda serves both ways. Its captures are references to locals, which hold because
    // either branch finishes before the buffers are read.
    const int result = onExecutor ? RunAction(call) : call();
    if (result != -1) {
        for (int i = 0; i < std::min(std::max(count, 0), kListCapacity); ++i) {
            ids.append(buffers.Text(i));
        }
    }
    return result;
}

int JovConnectWrapper::DeviceInfo(int type, int deviceIndex, int field, QString& text,
                                  bool onExecutor) {
    using Info = int (*)(char*, int, int, int);
    auto f = Resolve<Info>("API_GetDeviceInfo");
    if (f == nullptr) {
        return -1;
    }
    TextBuffers buffer(1, kTextLength);
    const auto call = [&] { return f(buffer.At(0), type, deviceIndex, field); };
    const int result = onExecutor ? RunAction(call) : call();
    // Copied whatever the result is, so a failed call that wrote nothing empties text. Only a
    // missing export, which returned above, leaves it alone.
    text = buffer.Text(0);
    return result;
}

int JovConnectWrapper::API_GetJobInfo1(int job, int* a, int* b, int* c, int* d, QString& text) {
    using Info = int (*)(int, int*, int*, int*, int*, char*);
    auto f = Resolve<Info>("API_GetJobInfo1");
    if (f == nullptr) {
        return -1;
    }
    TextBuffers buffer(1, kTextLength);
    const int result = RunAction([&] { return f(job, a, b, c, d, buffer.At(0)); });
    // Only the text depends on the result. The four ints are written by the library straight
    // through the caller's pointers, also when it then reports an error.
    if (result == 0) {
        text = buffer.Text(0);
    }
    return result;
}

int JovConnectWrapper::API_GetJobInfo4(int job, int* a, QString& t1, QString& t2, QString& t3,
                                       QString& t4, QString& t5, QString& t6) {
    using Info = int (*)(int, int*, char*, char*, char*, char*, char*, char*);
    auto f = Resolve<Info>("API_GetJobInfo4");
    if (f == nullptr) {
        return -1;
    }
    TextBuffers b(6, kTextLength);
    const int result =
        RunAction([&] { return f(job, a, b.At(0), b.At(1), b.At(2), b.At(3), b.At(4), b.At(5)); });
    if (result == 0) {
        // Pointers to the references, so that a loop can fill them; their order must match the
        // order of b.At(0) to b.At(5) in the call.
        QString* outs[] = {&t1, &t2, &t3, &t4, &t5, &t6};
        for (int i = 0; i < 6; ++i) {
            *outs[i] = b.Text(i);
        }
    }
    return result;
}

namespace {

// count out texts of size bytes each, replaced when the result is 0.
template <typename F, std::size_t... I>
int ManyTexts(F f, QString* outs, int size, const std::function<int(std::function<int()>)>& run,
              std::index_sequence<I...>) {
    TextBuffers b(sizeof...(I), size);
    const int result = run([&] { return f(b.At(I)...); });
    if (result == 0) {
        ((outs[I] = b.Text(I)), ...);
    }
    return result;
}

// Turns any index into char*, so that a pack of indices writes that many text parameters.
template <std::size_t>
using CharPtr = char*;

template <std::size_t... I>
using TextsExport = int (*)(CharPtr<I>...);

// Has no body because it is only named inside decltype, which needs the return type and never
// calls it.
template <std::size_t N, std::size_t... I>
auto TextsExportOf(std::index_sequence<I...>) -> TextsExport<I...>;

}  // namespace

// As JOV_ONE_TEXT, but for COUNT texts of SIZE bytes each. texts must point to at least COUNT
// strings, and these stay untouched unless the result is 0. COUNT also fixes the export's
// signature: 5 means a function with five char* parameters.
#define JOV_MANY_TEXTS(NAME, COUNT, SIZE)                                                 \
    int JovConnectWrapper::NAME(QString* texts) {                                         \
        using Export = decltype(TextsExportOf<COUNT>(std::make_index_sequence<COUNT>())); \
        auto f = Resolve<Export>(#NAME);                                                  \
        if (f == nullptr) return -1;                                                      \
        return ManyTexts(                                                                 \
            f, texts, SIZE, [this](std::function<int()> c) { return RunAction(c); },      \
            std::make_index_sequence<COUNT>());                                           \
    }

// Fourteen texts of 64 bytes, so the caller's array needs fourteen strings and the call uses one
// block of 896 bytes.
JOV_MANY_TEXTS(API_GetLSUFlashParameterAV150, 14, 64)
JOV_MANY_TEXTS(API_GetLSUFlashParameter, 6, 128)
JOV_MANY_TEXTS(API_GetLSULaserPWMvalues, 5, 64)
#undef JOV_MANY_TEXTS

int JovConnectWrapper::API_GetPDSensorData(int index, QString& setValue, QString& laserPower) {
    using Data = int (*)(int, char*, char*);
    auto f = Resolve<Data>("API_GetPDSensorData");
    if (f == nullptr) {
        return -1;
    }
    TextBuffers b(2, 64);
    const int result = RunAction([&] { return f(index, b.At(0), b.At(1)); });
    // On failure both texts keep their former values, so the caller has to look at the result
    // before using them.
    if (result == 0) {
        setValue = b.Text(0);
        laserPower = b.Text(1);
    }
    return result;
}

int JovConnectWrapper::API_GetPrinterInfo(QString& v, QString& n, QString& model, QString& identity,
                                          QString& c) {
    using Info = int (*)(char*, char*, char*, char*, char*);
    auto f = Resolve<Info>("API_GetPrinterInfo");
    if (f == nullptr) {
        return -1;
    }
    TextBuffers b(5, kTextLength);
    const int result = RunAction([&] { return f(b.At(0), b.At(1), b.At(2), b.At(3), b.At(4)); });
    // Less strict than the calls that ask for 0: any result but -1 replaces all five texts, so a
    // non-zero status can come with new or empty ones.
    if (result != -1) {
        QString* outs[] = {&v, &n, &model, &identity, &c};
        for (int i = 0; i < 5; ++i) {
            *outs[i] = b.Text(i);
        }
    }
    return result;
}

int JovConnectWrapper::API_GetResinInfo(int* a, int* b, QString& t3, int* d, QString& t5,
                                        QString& t6, QString& t7) {
    using Info = int (*)(int*, int*, char*, int*, char*, char*, char*);
    auto f = Resolve<Info>("API_GetResinInfo");
    if (f == nullptr) {
        return -1;
    }
    TextBuffers t(4, kTextLength);
    // The buffers are numbered by texts, not by parameters: d stands between the first and the
    // second text, so t.At(1) is the export's fifth argument and fills t5.
    const int result = RunAction([&] { return f(a, b, t.At(0), d, t.At(1), t.At(2), t.At(3)); });
    if (result != -1) {
        t3 = t.Text(0);
        t5 = t.Text(1);
        t6 = t.Text(2);
        t7 = t.Text(3);
    }
    return result;
}

int JovConnectWrapper::API_GetResinInfo2(int* a, int* b, QString& t3, int* d, QString& t5) {
    using Info = int (*)(int*, int*, char*, int*, char*);
    auto f = Resolve<Info>("API_GetResinInfo2");
    if (f == nullptr) {
        return -1;
    }
    TextBuffers t(2, kTextLength);
    const int result = RunAction([&] { return f(a, b, t.At(0), d, t.At(1)); });
    if (result != -1) {
        t3 = t.Text(0);
        t5 = t.Text(1);
        // An empty t5 overrides whatever the library put in *d, so callers must be ready for -1
        // there. The test for null lets a caller leave d out, as far as this step is concerned.
        if (t5.isEmpty() && d != nullptr) {
            *d = -1;
        }
    }
    return result;
}

int JovConnectWrapper::API_IsconnectedAp(bool* connected, QString& ssid, QString& address) {
    using Connected = int (*)(bool*, char*, char*);
    auto f = Resolve<Connected>("API_IsconnectedAp");
    if (f == nullptr) {
        return -1;
    }
    TextBuffers b(2, kTextLength);
    const int result = RunAction([&] { return f(connected, b.At(0), b.At(1)); });
    // connected is written directly by the library whatever the result, while the two texts change
    // only on 0.
    if (result == 0) {
        ssid = b.Text(0);
        address = b.Text(1);
    }
    return result;
}

int JovConnectWrapper::API_StartFWUpdateFileInfo_LCM(int size, const QString& text,
                                                     QString& answer) {
    using Start = int (*)(int, const char*, char*);
    auto f = Resolve<Start>("API_StartFWUpdateFileInfo_LCM");
    if (f == nullptr) {
        return -1;
    }
    // Holds the UTF-8 bytes until the executor has finished the call; a temporary made inside the
    // lambda's argument would do the same, but this keeps the conversion on the caller's thread.
    const QByteArray t = text.toUtf8();
    // The answer is limited to 32 bytes, and the export is not told so; size describes something
    // else and is passed through unchanged.
    TextBuffers b(1, 32);
    const int result = RunAction([&] { return f(size, t.constData(), b.At(0)); });
    if (result == 0) {
        answer = b.Text(0);
    }
    return result;
}
