/*
 * Keeps the process's one printer framework: it searches for devices, holds the connection to the
 * chosen one and runs commands over it. A search fills the device lists, ChooseDevice opens an
 * entry by its index, and later calls use that connection under mutex_ for the whole exchange.
 * devicesMutex_ guards the lists and the copy of the chosen device, abortMutex_ the replacing of
 * the connection, and threadsMutex_ the status threads. Where mutex_ and devicesMutex_ are both
 * needed, mutex_ is taken first. Results are mostly gathered in locals and handed out after
 * success.
 */
#include "ConnectingFramework.h"

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "Discovery.h"

namespace Jov::Connect {

using namespace Jov::Command;

namespace {

// A variable that is set but empty counts as not set.
std::string Env(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

// A number outside low to high gives the fallback and is not clamped: with the range 1 to 65535,
// 70000 falls back, and so does abc, which reads as 0.
int EnvInt(const char* name, int fallback, int low, int high) {
    const char* value = std::getenv(name);
    if (!value || !*value) return fallback;
    const int n = TextToInt(value);
    return n < low || n > high ? fallback : n;
}

/// The process's framework. At the process's end a call the program gave
/// up on may still run inside it on another thread: it is freed once no call
/// holds it, after a short wait at most, and otherwise left to the system.
struct FrameworkHolder {
    std::unique_ptr<ConnectingFramework> framework;
    ~FrameworkHolder() {
        if (!framework) return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!framework->Mutex().try_lock()) {
            // A plain lock could hang the process's exit behind a call that does not return, so
            // the wait is bounded. Once the framework is released its destructor does not run, and
            // its status threads are not stopped either.
            if (std::chrono::steady_clock::now() >= until) {
                (void)framework.release();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The framework member is destroyed after this body, and a mutex must not be destroyed
        // while locked.
        framework->Mutex().unlock();
    }
};

// Gives out the pointer itself, not a copy, so callers hold HolderMutex while they read or replace
// it.
std::unique_ptr<ConnectingFramework>& Holder() {
    static FrameworkHolder holder;
    return holder.framework;
}

// Callers lock this before they first call Holder, so it is built earlier than the holder and
// destroyed later.
std::mutex& HolderMutex() {
    static std::mutex mutex;
    return mutex;
}

/// Runs one factory command; read gets the proc and the reply's values when
/// the reply was OK. 0, 1 (failed, or a value that cannot be read) or 29.
template <typename Read>
int Run(IConnect* connection, int number, const Texts& parameters, Read&& read) {
    return RunCommand(connection, number, parameters,
                      [&](const GeneralCommandProc& p, const Texts& values, int r) {
                          // RunCommand calls its reader after a failure too. The check keeps the
                          // callers' lambdas from storing values of a reply that was not OK.
                          if (r == kOk) read(p, values);
                      });
}

// Without a reader no getter runs, so no value of the reply can make the result unreadable.
int Run(IConnect* connection, int number, const Texts& parameters) {
    return Run(connection, number, parameters, [](const GeneralCommandProc&, const Texts&) {});
}

/// Runs a command the framework builds itself; values receives the reply's
/// values when it was OK. 0, 1 (no usable reply) or 29.
int RunOwn(CommandBase& command, Texts* values = nullptr) {
    bool ok = false;
    Texts read;
    // Execute's result tells whether the command ran, and ok whether the printer accepted it. Both
    // are needed, since Execute can give 0 for a reply that is not OK.
    command.replyCallback = [&](int, int, bool statusOk, Texts v) {
        ok = statusOk;
        read = std::move(v);
    };
    if (command.Execute() != 0) return kCommandFailed;
    if (!ok) return kNotOk;
    // The caller's values are replaced only here, so after a failure they still hold what they
    // held before.
    if (values) *values = std::move(read);
    return kOk;
}

}  // namespace

// A separator or line break inside a value would end its field early in the request line, so
// callers refuse such text before they send anything.
bool FitsField(const std::string& text, const char* separators) {
    return !HoldsLineBreak(text) && text.find_first_of(separators) == std::string::npos;
}

ConnectSettings ConnectSettings::FromEnvironment() {
    ConnectSettings s;
    // The member's default goes in as the fallback, so a variable that is not set leaves the
    // setting as it was.
    s.broadcastAddress = Env("JOV_CONNECT_BROADCAST_ADDRESS", s.broadcastAddress);
    s.commandPort =
        static_cast<unsigned short>(EnvInt("JOV_CONNECT_COMMAND_PORT", s.commandPort, 1, 65535));
    s.usbFolder = Env("JOV_CONNECT_USB_DIR", s.usbFolder);
    // A reply is waited for at most 36000 ms; a shorter wait may be set.
    s.readTimeoutMs = EnvInt("JOV_CONNECT_READ_TIMEOUT_MS", s.readTimeoutMs, 1, 36000);
    return s;
}

ConnectingFramework::ConnectingFramework(ConnectSettings settings, Clock& clock)
    : settings_(std::move(settings)), clock_(clock) {}

// The status threads were given a reference to this object, so they have to end before its members
// go.
ConnectingFramework::~ConnectingFramework() {
    StopStatusThreads();
}

// Null until Create or Replace has run. The lock covers only the lookup: a later Replace destroys
// the object behind a pointer handed out here.
ConnectingFramework* ConnectingFramework::Instance() {
    std::lock_guard lock(HolderMutex());
    return Holder().get();
}

void ConnectingFramework::Create() {
    std::lock_guard lock(HolderMutex());
    if (!Holder()) Holder() = std::make_unique<ConnectingFramework>();
}

// The new framework is built before the assignment destroys the old one. That destruction also
// ends the old one's status threads, while HolderMutex is still held.
void ConnectingFramework::Replace(ConnectSettings settings, Clock& clock) {
    std::lock_guard lock(HolderMutex());
    Holder() = std::make_unique<ConnectingFramework>(std::move(settings), clock);
}

// Devices.

std::unique_ptr<Connection> ConnectingFramework::Open(int type, const Device& device) {
    // Any type other than kNetwork is opened as a USB node. The caller gets null when the
    // transport cannot be opened; otherwise the connection owns the transport.
    std::unique_ptr<ITransport> transport;
    if (type == kNetwork) {
        transport = TcpTransport::Open(device.address, device.port, settings_.connectTimeoutMs,
                                       settings_.readTimeoutMs);
    } else {
        transport = UsbTransport::Open(device.entry, settings_.readTimeoutMs);
    }
    if (!transport) return nullptr;
    return std::make_unique<Connection>(std::move(transport), clock_);
}

// Command 101 decides the result, and the device is filled only from an OK reply. The nickname
// from command 197 is an extra: its result is ignored, so a printer that does not give one still
// counts as read.
int ConnectingFramework::ReadIdentity(Connection& connection, Device& device) {
    const int r = Run(&connection, 101, {}, [&](const GeneralCommandProc& p, const Texts&) {
        device.identity = p.GetValue("S");
        device.model = p.GetValue("M");
    });
    if (r != 0) return r;
    Run(&connection, 197, {}, [&](const GeneralCommandProc&, const Texts& name) {
        if (!name.empty()) device.nickname = name[0];
    });
    return kOk;
}

namespace {

/// The printer nodes of the USB folder ("lp" and a number), sorted.
std::vector<Device> UsbNodes(const std::string& folder) {
    std::vector<std::string> nodes;
    // A folder that cannot be opened gives an empty list, the same as one without printers.
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name.rfind("lp", 0) == 0 && name.size() > 2 &&
                name.find_first_not_of("0123456789", 2) == std::string::npos)
                nodes.push_back(folder + "/" + name);
        }
        ::closedir(dir);
    }
    // readdir promises no order, and callers pick devices by index. The sort compares text, so
    // lp10 comes before lp2.
    std::sort(nodes.begin(), nodes.end());
    std::vector<Device> list;
    for (const std::string& node : nodes) list.push_back(Device{node, {}, 0, {}, {}, {}});
    return list;
}

// Compares how a device is reached, not its identity, because a device just found has not been
// asked for its identity yet.
bool SameDevice(const Device& a, const Device& b) {
    return a.entry == b.entry && a.address == b.address && a.port == b.port;
}

}  // namespace

// Lists the nodes without opening them, so the entries have a path but no identity, model or
// nickname; GetDeviceList reads those. The folder is copied first so that the directory is read
// without the lock.
int ConnectingFramework::SearchUSBDevice(int& count) {
    std::string folder;
    {
        std::lock_guard lock(devicesMutex_);
        folder = settings_.usbFolder;
    }
    std::vector<Device> list = UsbNodes(folder);
    std::lock_guard lock(devicesMutex_);
    devices_[kUsb] = std::move(list);
    searched_[kUsb] = true;
    count = static_cast<int>(devices_[kUsb].size());
    return kOk;
}

// Gives one id per listed device, in list order, so a position in ids is also the index for
// ChooseDevice. A device that could not be opened or read keeps its place with an empty id.
int ConnectingFramework::GetDeviceList(int type, std::vector<std::string>& ids, int timeoutMs) {
    if (type != kUsb && type != kNetwork) return kNoDevice;
    ids.clear();
    // The search takes no part of the chosen connection and holds only the
    // device lists' lock, briefly: a call in flight to the chosen printer
    // (one that does not answer holds the connection for its read time-out)
    // does not hold up the search.
    ConnectSettings settings;
    Device chosen;
    int chosenType = -1;
    {
        std::lock_guard lock(devicesMutex_);
        settings = settings_;
        chosen = chosen_;
        chosenType = chosenType_;
        if (type == kNetwork) {
            searched_[kNetwork] = true;
            // Cleared before the search, so that a network search that fails leaves no old
            // printers to choose from. The USB list stays until the new one replaces it.
            devices_[kNetwork].clear();
        }
    }
    std::vector<Device> list;
    if (type == kUsb) {
        list = UsbNodes(settings.usbFolder);
    } else {
        std::vector<FoundPrinter> found;
        if (!DiscoverPrinters(settings.broadcastAddress, settings.discoveryPort,
                              settings.commandPort, std::max(timeoutMs, 0), found))
            return kOpenFailed;
        for (const FoundPrinter& p : found) {
            Device d;
            d.address = p.address;
            d.port = p.port;
            // The port is shown only when it differs from the configured one: with command port
            // 9000, a printer on 9001 is listed as its address followed by :9001.
            d.entry = p.port == settings.commandPort ? p.address
                                                     : p.address + ":" + std::to_string(p.port);
            list.push_back(d);
        }
    }
    for (Device& device : list) {
        // A printer serves one connection at a time: the chosen one is not
        // opened again, and is listed as it was read over its connection.
        // Others are opened briefly.
        if (chosenType == type && SameDevice(chosen, device)) {
            // These come from the copy taken at the start, so a printer that is busy with another
            // call is still listed in full.
            device.identity = chosen.identity;
            device.model = chosen.model;
            device.nickname = chosen.nickname;
            // Its nickname may have changed on the printer (also while it
            // prints): asked again over its connection when no call holds it.
            std::string name;
            // Must be called without devicesMutex_, because it takes that lock itself to store the
            // name. When it gives false, the stored nickname stands.
            if (ReadChosenNickname(name)) device.nickname = name;
        } else if (auto connection = Open(type, device)) {
            // The connection lives only in this branch and closes before the next device is
            // opened. The result is ignored, since an unreadable printer is listed all the same.
            ReadIdentity(*connection, device);
        }
        ids.push_back(device.identity);
    }
    std::lock_guard lock(devicesMutex_);
    devices_[type] = list;
    searched_[type] = true;
    // An empty list returns kCommandFailed but is stored and marked as searched like any other.
    return list.empty() ? kCommandFailed : kOk;
}

// Answers from the stored lists without asking the printer. Fields 0 to 3 are entry, identity,
// model and nickname; on an error out stays unchanged.
int ConnectingFramework::GetDeviceInfo(int type, int index, int field, std::string& out) {
    std::lock_guard lock(devicesMutex_);
    // The type is tested before the index because it selects the list whose size is compared.
    if ((type != kUsb && type != kNetwork) || index < 0 ||
        index >= static_cast<int>(devices_[type].size()))
        return kNoDevice;
    const Device& d = devices_[type][static_cast<std::size_t>(index)];
    switch (field) {
        case 0:
            out = d.entry;
            break;
        case 1:
            out = d.identity;
            break;
        case 2:
            out = d.model;
            break;
        case 3:
            out = d.nickname;
            break;
        default:
            return kNoDevice;
    }
    return kOk;
}

// Closes the old connection before it opens the new one, since a printer serves one connection at
// a time. A bad type or index returns before that and leaves the old connection in use. If opening
// fails, no device is chosen afterwards.
int ConnectingFramework::ChooseDevice(int type, int index) {
    std::lock_guard lock(mutex_);
    Device device;
    {
        std::lock_guard devices(devicesMutex_);
        if ((type != kUsb && type != kNetwork) || index < 0 ||
            index >= static_cast<int>(devices_[type].size()))
            return kOpenFailed;
        // From here until the new connection stands, a search running on another thread must not
        // take the old device for the chosen one.
        chosenType_ = -1;
        device = devices_[type][static_cast<std::size_t>(index)];
    }
    {
        std::lock_guard abort(abortMutex_);
        // AbortCall uses the connection under this lock without holding mutex_, so the pointer may
        // change only while abortMutex_ is held.
        connection_.reset();
    }
    // Opened without abortMutex_, because connecting may take until its time-out and AbortCall
    // would have to wait that long. Meanwhile AbortCall finds no connection and returns kNoDevice.
    std::unique_ptr<Connection> opened = Open(type, device);
    {
        std::lock_guard abort(abortMutex_);
        connection_ = std::move(opened);
    }
    if (!connection_) return kOpenFailed;
    std::lock_guard devices(devicesMutex_);
    chosenType_ = type;
    chosen_ = device;
    return kOk;
}

// Searches only when this type has not been searched before, so a printer switched on later is
// found only after a new GetDeviceList.
int ConnectingFramework::ConnectDeviceBySN(int type, const std::string& serial) {
    if (type != kUsb && type != kNetwork) return kNoDevice;
    bool searched;
    {
        std::lock_guard lock(devicesMutex_);
        searched = searched_[type];
    }
    if (!searched) {
        std::vector<std::string> ids;
        // The result is not needed: after a failed search the lookup below finds nothing and gives
        // kNoDevice.
        GetDeviceList(type, ids, 2000);
    }
    int index = -1;
    {
        std::lock_guard lock(devicesMutex_);
        const auto& list = devices_[type];
        // The first match ends the loop. An empty serial matches nothing; without that test it
        // would pick a printer whose identity could not be read.
        for (std::size_t i = 0; i < list.size() && index < 0; ++i)
            if (!serial.empty() && list[i].identity == serial) index = static_cast<int>(i);
    }
    // ChooseDevice takes devicesMutex_ itself, so the lock is given up first. It checks the index
    // again against the list as it is then.
    return index < 0 ? kNoDevice : ChooseDevice(type, index);
}

// Looks only in the list of the last search. A bare address takes the first printer at that
// address, whatever its port; an entry with a port picks that exact one.
int ConnectingFramework::ConnectNetWorkDevice(const std::string& address) {
    int index = -1;
    {
        std::lock_guard lock(devicesMutex_);
        const auto& list = devices_[kNetwork];
        for (std::size_t i = 0; i < list.size() && index < 0; ++i)
            if (list[i].entry == address || list[i].address == address) index = static_cast<int>(i);
    }
    return index < 0 ? kOpenFailed : ChooseDevice(kNetwork, index);
}

int ConnectingFramework::AbortCall() {
    // Holding this lock keeps the connection alive during Abort. The order is the reverse of
    // ChooseDevice, which holds mutex_ when it asks for abortMutex_; trying mutex_ instead of
    // waiting for it avoids a deadlock.
    std::lock_guard abort(abortMutex_);
    if (!connection_) return kNoDevice;
    // Without a call in progress there is nothing to abort: the connection
    // stays usable.
    if (mutex_.try_lock()) {
        mutex_.unlock();
        return kCommandFailed;
    }
    // mutex_ was taken, so some call holds it. That call still returns through its own path with
    // its own result.
    connection_->Abort();
    return kOk;
}

void ConnectingFramework::SetUpdPort(int port) {
    std::lock_guard lock(devicesMutex_);
    // A port outside 1 to 65535 is ignored without a word to the caller. A search already running
    // keeps the port it copied.
    if (port > 0 && port < 65536) settings_.discoveryPort = static_cast<unsigned short>(port);
}

// Printer information and status.

int ConnectingFramework::GetPrinterInfo(std::string out[5]) {
    std::lock_guard lock(mutex_);
    if (!connection_) return kNoDevice;
    const int r = Run(connection_.get(), 101, {}, [&](const GeneralCommandProc& p, const Texts&) {
        // The order of the keys fixes the order of out, and the lines after the call rely on it:
        // index 2 is the model and index 3 the identity.
        const char* keys[] = {"V", "N", "M", "S", "C"};
        for (int i = 0; i < 5; ++i) out[i] = p.GetValue(keys[i]);
    });
    if (r == kOk) {
        // What a later search lists for the chosen printer.
        std::lock_guard devices(devicesMutex_);
        // An empty value does not overwrite what is already known of the device.
        if (!out[3].empty()) chosen_.identity = out[3];
        if (!out[2].empty()) chosen_.model = out[2];
    }
    return r;
}

int ConnectingFramework::GetPrinterStatus(int& status) {
    int error = 0;
    return GetPrinterStatusWithErrorCode(status, error);
}

int ConnectingFramework::GetPrinterStatusWithErrorCode(int& status, int& error) {
    std::lock_guard lock(mutex_);
    if (!connection_) return kNoDevice;
    int s = 0, e = 0;
    // A status that is absent or no number cannot be read.
    const int r = Run(connection_.get(), 102, {}, [&](const GeneralCommandProc& p, const Texts&) {
        s = p.GetRequiredIntValue("S");
        // The error is read only for status 3. With another status it is 0, and an unreadable E
        // does not fail the call.
        e = s == 3 ? p.GetIntValue("E") : 0;
    });
    if (r != 0) return r;
    status = s;
    error = e;
    return kOk;
}

int ConnectingFramework::GetPrintingStatus(int& layer, int& percent, int& time) {
    std::lock_guard lock(mutex_);
    if (!connection_) return kNoDevice;
    int s = 0, l = 0, c = 0, t = 0;
    const int r = Run(connection_.get(), 102, {}, [&](const GeneralCommandProc& p, const Texts&) {
        s = p.GetRequiredIntValue("S");
        // With another status the remaining keys are not read, so whatever they hold cannot make
        // the reply count as unreadable.
        if (s != 1) return;
        l = p.GetIntValue("L");
        c = p.GetIntValue("C");
        t = p.GetIntValue("T");
    });
    if (r != 0) return r;
    // Tested after r, because an unreadable status also leaves a number other than 1 in s and has
    // to be told apart from a printer that is not printing.
    if (s != 1) return kNotPrinting;
    layer = l;
    percent = c;
    time = t;
    return kOk;
}

int ConnectingFramework::GetResinInfo(int& a, int& b, std::string& c, int& d, std::string& e,
                                      std::string& f, std::string& g) {
    std::lock_guard lock(mutex_);
    if (!connection_) return kNoDevice;
    int n[3] = {};
    Texts v;
    const int r =
        Run(connection_.get(), 120, {}, [&](const GeneralCommandProc& p, const Texts& values) {
            v = values;
            // A short reply is filled up with empty texts, so the positions below exist. With
            // three values, d becomes 0 and e, f and g are empty.
            v.resize(std::max<std::size_t>(v.size(), 7));
            n[0] = p.IntOf(v[0]);
            n[1] = p.IntOf(v[1]);
            n[2] = p.IntOf(v[3]);
        });
    if (r != 0) return r;
    a = n[0];
    b = n[1];
    c = v[2];
    d = n[2];
    e = v[4];
    f = v[5];
    g = v[6];
    return kOk;
}

int ConnectingFramework::GetResinInfo2(int& s, int& rr, std::string& c, int& v, std::string& q) {
    std::lock_guard lock(mutex_);
    if (!connection_) return kNoDevice;
    // Locals take the values first, because an unreadable number shows only in the result of Run,
    // after the getters have run.
    int n[3] = {};
    std::string tc, tq;
    const int r = Run(connection_.get(), 105, {}, [&](const GeneralCommandProc& p, const Texts&) {
        n[0] = p.GetIntValue("S");
        n[1] = p.GetIntValue("R");
        tc = p.GetValue("C");
        n[2] = p.GetIntValue("V");
        tq = p.GetValue("Q");
    });
    if (r != 0) return r;
    s = n[0];
    rr = n[1];
    c = std::move(tc);
    v = n[2];
    q = std::move(tq);
    return kOk;
}

int ConnectingFramework::SetNickName(const std::string& name) {
    if (!FitsField(name)) return kBadParameter;
    std::lock_guard lock(mutex_);
    if (!connection_) return kNoDevice;
    const int r = Run(connection_.get(), 196, {name});
    // Keeps the stored device in step, so a later search lists the new name even when it cannot
    // ask the printer.
    if (r == kOk) KeepChosenNickname(name);
    return r;
}

int ConnectingFramework::GetNickName(std::string& name) {
    std::lock_guard lock(mutex_);
    if (!connection_) return kNoDevice;
    const int r = Run(connection_.get(), 197, {}, [&](const GeneralCommandProc&, const Texts& v) {
        // An OK reply without values means an empty nickname, not a failure.
        name = v.empty() ? std::string() : v[0];
    });
    if (r == kOk) KeepChosenNickname(name);
    return r;
}

bool ConnectingFramework::ReadChosenNickname(std::string& name) {
    // Gives up at once when a call holds the connection, so a search does not wait behind a job
    // transfer.
    if (!mutex_.try_lock()) return false;
    // The mutex is already locked; adopt_lock only makes the guard unlock it on each way out.
    std::lock_guard lock(mutex_, std::adopt_lock);
    if (!connection_) return false;
    const int r = Run(connection_.get(), 197, {}, [&](const GeneralCommandProc&, const Texts& v) {
        name = v.empty() ? std::string() : v[0];
    });
    if (r != kOk) return false;
    KeepChosenNickname(name);
    return true;
}

// Callers hold mutex_, so ChooseDevice cannot put another device into chosen_ between the
// printer's reply and this store.
void ConnectingFramework::KeepChosenNickname(const std::string& name) {
    std::lock_guard devices(devicesMutex_);
    chosen_.nickname = name;
}

// Vemmo family and scaling.

int ConnectingFramework::GetResinInfo_Vemmo(Texts& values) {
    std::lock_guard lock(mutex_);
    if (!connection_) return kNoDevice;
    F356Cmd command(connection_.get(), {});
    return RunOwn(command, &values);
}

int ConnectingFramework::GetPrinterInfo_Vemmo() {
    std::lock_guard lock(mutex_);
    if (!connection_) return kNoDevice;
    auto command = CreateCommand(connection_.get(), 354, {});
    // CreateCommand gives null for a number it does not build, which is reported as a failed
    // command.
    if (!command) return kCommandFailed;
    return RunOwn(*command);
}

int ConnectingFramework::GetBCPScaling(float& x, float& y, float& z) {
    std::lock_guard lock(mutex_);
    if (!connection_) return kNoDevice;
    F369Cmd command(connection_.get(), {});
    Texts values;
    const int r = RunOwn(command, &values);
    if (r != kOk) return r;
    float read[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        int n = 0;
        // All three values have to be present and readable, or x, y and z stay unchanged. An empty
        // text passes and reads as 0.
        if (i >= values.size() || !ReadInt(values[i], n)) return kCommandFailed;
        // The printer sends ten-thousandths as whole numbers: 10250 becomes 1.025.
        read[i] = static_cast<float>(n) / 10000.0f;
    }
    x = read[0];
    y = read[1];
    z = read[2];
    return kOk;
}

int ConnectingFramework::SetBCPScaling(float x, float y, float z) {
    Texts parameters;
    for (const float factor : {x, y, z}) {
        // The limits keep the scaled number within 1 to 65535. Written as a negated range so that
        // NaN, which fails both comparisons, is refused too.
        if (!(factor >= 0.0001f && factor <= 6.5535f)) return kBadParameter;
        char text[32];
        // A factor of 1.5 is sent as 15000.000000.
        std::snprintf(text, sizeof text, "%f", static_cast<double>(factor * 10000.0f));
        parameters.push_back(text);
    }
    std::lock_guard lock(mutex_);
    if (!connection_) return kNoDevice;
    F370Cmd command(connection_.get(), parameters);
    return RunOwn(command);
}

// Wi-Fi.

int ConnectingFramework::GetApList(std::vector<std::string>& names, int limit, int& total) {
    std::lock_guard lock(mutex_);
    // A negative limit is raised to 0 before it reaches the procedures.
    return WithProcedures(
        [&](CommandProcedures& p) { names = p.GetApList(std::max(limit, 0), &total); });
}

int ConnectingFramework::GetApAttribute(const std::string& ssid, int& c, int& s) {
    std::lock_guard lock(mutex_);
    bool readable = true;
    const int code = WithProcedures([&](CommandProcedures& p) {
        std::string ct, st;
        // Set before the query, so -1 remains in both when the attributes are not found or one of
        // them is no number.
        c = -1;
        s = -1;
        if (!p.GetApAttribute(ssid, ct, st)) return;
        int a = 0, b = 0;
        readable = ReadInt(ct, a) && ReadInt(st, b);
        if (!readable) return;
        c = a;
        s = b;
    });
    // Unreadable attributes are noticed only inside the lambda, so they override the code of the
    // procedures here.
    return readable ? code : static_cast<int>(kCommandFailed);
}

int ConnectingFramework::ConnectAp(const std::string& ssid, const std::string& key) {
    // The SSID and key fields end at ">".
    if (!FitsField(ssid, ">") || !FitsField(key, ">")) return kBadParameter;
    std::lock_guard lock(mutex_);
    return WithProcedures([&](CommandProcedures& p) { p.ConnectAp(ssid, key); });
}

int ConnectingFramework::DisconnectAp() {
    std::lock_guard lock(mutex_);
    return WithProcedures([&](CommandProcedures& p) { p.DisconnectAp(); });
}

int ConnectingFramework::IsconnectedAp(bool& connected, std::string& ssid, std::string& ip) {
    std::lock_guard lock(mutex_);
    return WithProcedures([&](CommandProcedures& p) { connected = p.IsconnectedAp(ssid, ip); });
}

// Values.

std::unique_ptr<IFcmdProc> ConnectingFramework::CreateValueProc(int number, IConnect* connection,
                                                                ProcErrorCallback callback) {
    switch (number) {
        case 140:
            return std::make_unique<F140Proc>(connection, std::move(callback));
        case 141:
            return std::make_unique<F141Proc>(connection, std::move(callback));
        case 188:
            return std::make_unique<F188Proc>(connection, std::move(callback));
        case 189:
            return std::make_unique<F189Proc>(connection, std::move(callback));
    }
    // Null tells the callers that the number has no value proc, and they return kCommandFailed.
    return nullptr;
}

int ConnectingFramework::SetValueByCommand(int number, const Texts& parameters) {
    std::lock_guard lock(mutex_);
    if (!connection_) return kNoDevice;
    // The empty callback means errors are not reported on the way; the caller learns of them from
    // the result alone.
    auto proc = CreateValueProc(number, connection_.get(), {});
    if (!proc) return kCommandFailed;
    proc->parameters = parameters;
    // Execute needs a place for the reply's values, but a setter drops them.
    Texts values;
    return proc->Execute(values);
}

int ConnectingFramework::GetValuesByCommand(int number, Texts& values) {
    std::lock_guard lock(mutex_);
    if (!connection_) return kNoDevice;
    auto proc = CreateValueProc(number, connection_.get(), {});
    if (!proc) return kCommandFailed;
    // No parameters are set, so the command goes out without any. Execute clears values before it
    // runs.
    return proc->Execute(values);
}

int ConnectingFramework::ExecuteCommand(int number, const Texts& parameters) {
    // The whole list is checked first, so one bad parameter stops the command before the
    // connection is touched.
    for (const std::string& p : parameters)
        if (!FitsField(p)) return kBadParameter;
    std::lock_guard lock(mutex_);
    if (!connection_) return kNoDevice;
    return Run(connection_.get(), number, parameters);
}

// Status polling.

bool ConnectingFramework::ReadPrintingInfo(PrintingInfo& info, const std::function<bool()>& stop) {
    // A job transfer holds the mutex for its whole length: the thread asks
    // for it again and again, so that it can stop meanwhile.
    while (!mutex_.try_lock()) {
        // The only way to return false. Failures of the printer return true with their code in
        // info.result, so a caller can tell a stop from an error.
        if (stop && stop()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard lock(mutex_, std::adopt_lock);
    // Clears what an earlier round left, so an early return does not carry old layers or times.
    info = PrintingInfo();
    if (!connection_) {
        info.result = kNoDevice;
        return true;
    }
    info.result = Run(connection_.get(), 101, {}, [&](const GeneralCommandProc& p, const Texts&) {
        info.serial = p.GetValue("S");
    });
    if (info.result != 0) return true;
    int l = 0, t = 0;
    info.result = Run(connection_.get(), 107, {}, [&](const GeneralCommandProc& p, const Texts&) {
        l = p.GetIntValue("L");
        t = p.GetIntValue("T");
    });
    if (info.result != 0) {
        // The serial was read but the totals were not. It is cleared so that a failed result
        // carries no half-filled data.
        info.serial.clear();
        return true;
    }
    info.totalLayers = l;
    info.totalTime = t;
    return true;
}

PrintingInfo ConnectingFramework::ReadPrintingInfo() {
    PrintingInfo info;
    // Passes no stop function, so this form waits as long as another call holds the connection.
    ReadPrintingInfo(info);
    return info;
}

int ConnectingFramework::StartStatusThread(StatusThread::Callback callback,
                                           std::chrono::milliseconds period) {
    std::lock_guard lock(threadsMutex_);
    statusThreads_.push_back(std::make_unique<StatusThread>(*this, std::move(callback), period));
    // The number is the count of threads started so, beginning at 1. It starts again after
    // StopStatusThreads has emptied the list.
    return static_cast<int>(statusThreads_.size());
}

bool ConnectingFramework::RegisterPrintingInfo(PrintingInfoCallback callback,
                                               std::chrono::milliseconds period) {
    // Called before the lock below, because ReapRetired takes threadsMutex_ itself.
    ReapRetired();
    std::lock_guard lock(threadsMutex_);
    // The function pointer is the key for unregistering, so the same one cannot be registered
    // twice.
    for (const Registered& r : registered_)
        if (r.callback == callback) return false;
    auto thread = std::make_unique<StatusThread>(
        *this,
        [callback](const PrintingInfo& info) {
            // The serial's text belongs to info, so the callback has to copy it if it needs it
            // after returning.
            callback(info.result, info.serial.c_str(), info.totalLayers, info.totalTime);
        },
        period);
    registered_.push_back({callback, std::move(thread)});
    return true;
}

bool ConnectingFramework::UnregisterPrintingInfo(PrintingInfoCallback callback) {
    std::unique_ptr<StatusThread> thread;
    {
        std::lock_guard lock(threadsMutex_);
        for (auto it = registered_.begin(); it != registered_.end(); ++it) {
            if (it->callback != callback) continue;
            // Moved out of the list under the lock but ended after it: the thread may be inside a
            // callback that wants threadsMutex_, and waiting for it with the lock held would block
            // both.
            thread = std::move(it->thread);
            registered_.erase(it);
            break;
        }
        if (!thread) return false;
        // A thread cannot join itself: from its own callback it only stops.
        if (thread->IsCurrentThread()) {
            thread->RequestStop();
            // The object has to outlive the callback now running on its thread, so it is kept here
            // until a call from another thread ends it.
            retired_.push_back(std::move(thread));
            return true;
        }
    }
    thread.reset();
    ReapRetired();
    return true;
}

// Ends the threads that unregistered themselves. It must be called without threadsMutex_, and it
// leaves out the calling thread, which cannot wait for itself.
void ConnectingFramework::ReapRetired() {
    std::vector<std::unique_ptr<StatusThread>> done;
    {
        std::lock_guard lock(threadsMutex_);
        for (auto it = retired_.begin(); it != retired_.end();) {
            if ((*it)->IsCurrentThread()) {
                ++it;
                continue;
            }
            done.push_back(std::move(*it));
            it = retired_.erase(it);
        }
    }
    // The waiting happens here, with the lock already given up.
    done.clear();
}

void ConnectingFramework::StopStatusThreads() {
    std::vector<std::unique_ptr<StatusThread>> threads;
    {
        std::lock_guard lock(threadsMutex_);
        // Taking the whole list leaves an empty one behind, so a second call does not meet the
        // same threads.
        threads.swap(statusThreads_);
        for (Registered& r : registered_) {
            if (r.thread->IsCurrentThread()) {
                // A callback may lead here from its own thread. That thread is only told to stop,
                // and the loop over the retired ones below passes over it again.
                r.thread->RequestStop();
                retired_.push_back(std::move(r.thread));
            } else {
                threads.push_back(std::move(r.thread));
            }
        }
        registered_.clear();
        for (auto it = retired_.begin(); it != retired_.end();) {
            if ((*it)->IsCurrentThread()) {
                ++it;
                continue;
            }
            threads.push_back(std::move(*it));
            it = retired_.erase(it);
        }
    }
    // Every thread is told first, so that they end together.
    for (auto& t : threads) t->RequestStop();
    // Destroying the objects waits for the threads, outside the lock, so callbacks still running
    // can take it.
    threads.clear();
}

// Callbacks.

ProcErrorCallback ConnectingFramework::SenderCallback() const {
    // Loaded once, so the test and the later calls use the same pointer even if another is set
    // meanwhile. A sender keeps the callback it was given at its start.
    const ErrorCodeCallback callback = errorCode_.load();
    // An empty function makes the procs skip their report.
    if (!callback) return {};
    return [callback](int number, int code) { callback(number, code); };
}

bool ConnectingFramework::Cancelled() const {
    const CancelCallback callback = cancel_.load();
    // Without a callback nothing counts as cancelled.
    return callback && callback();
}

void ConnectingFramework::NotifyStart() const {
    if (const StartCallback callback = start_.load()) callback();
}

void ConnectingFramework::NotifyUpdate(int total, int sent) const {
    // The pointer is read once into a local, so it cannot become null between the test and the
    // call.
    if (const UpdateCallback callback = update_.load()) callback(total, sent);
}

}  // namespace Jov::Connect
