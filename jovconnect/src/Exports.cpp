// The exported C interface: each body converts, calls the connecting object
// and converts back. No exception leaves an export.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ConnectingFramework.h"
#include "jovconnect/JovConnect.h"

using namespace Jov::Connect;

namespace {

// Buffer sizes the program allocates for each output text.
constexpr int kText32 = 32;
constexpr int kText64 = 64;
constexpr int kText128 = 128;
constexpr int kDefaultPrintingInfoPeriodMs = 1000;

// Runs the body on the process-wide object and passes its code through. -1 means that API_Initial
// has not created the object or that an exception was thrown; it is caught here because it must
// not unwind into a C caller.
template <typename Body>
int Call(Body&& body) {
    try {
        ConnectingFramework* f = ConnectingFramework::Instance();
        if (!f) return -1;
        return body(*f);
    } catch (...) {
        return -1;
    }
}

// A null pointer becomes an empty text, since building a std::string from null is undefined.
std::string In(const char* text) {
    return text ? std::string(text) : std::string();
}

// The size is a contract with the caller: most exports receive no buffer length, so the constant
// passed here must not exceed what the program allocates.
void Out(char* dst, int size, const std::string& text) {
    jov::CopyToBuffer(text, dst, size);
}

/// Copies at most *count names into the caller's buffers; *count = found.
void OutList(char** list, int* count, int textLength, const std::vector<std::string>& names) {
    // Read before the count is overwritten, as *count is both the capacity and the result. With 2
    // buffers and 5 names, two are copied and *count becomes 5. The count pointer must not be
    // null; a null list only counts.
    const int capacity = *count;
    for (int i = 0; i < capacity && i < static_cast<int>(names.size()); ++i)
        if (list) Out(list[i], textLength, names[static_cast<std::size_t>(i)]);
    *count = static_cast<int>(names.size());
}

// Runs op on the chosen connection and returns the last code it reported, 0 when it reported none.
// WithProcedures takes no lock itself, so the mutex is taken here, over both its connection check
// and op. The mutex is not recursive: op must not call anything that takes it again. Without a
// chosen device op does not run at all.
template <typename Op>
int Procedures(Op&& op, bool forward = false) {
    return Call([&](ConnectingFramework& f) {
        std::lock_guard lock(f.Mutex());
        return f.WithProcedures(op, forward);
    });
}

// For queries that return one text. The text is read under the mutex and copied after its release,
// and only with code 0, so a failed query leaves the caller's buffer as it was.
template <typename Get>
int TextQuery(char* out, int size, Get&& get) {
    std::string text;
    const int r = Procedures([&](CommandProcedures& p) { text = get(p); });
    if (r == 0) Out(out, size, text);
    return r;
}

}  // namespace

extern "C" {

// Has its own try block instead of Call, which would give -1 because no object exists yet. Until
// this has succeeded, the exports that go through Call do no work.
int API_Initial() {
    try {
        ConnectingFramework::Create();
        return 0;
    } catch (...) {
        return -1;
    }
}

// The count is written with a failing code too; it is then 0 unless the search had already set it.
int API_SearchUSBDevice(int* count) {
    return Call([&](ConnectingFramework& f) {
        int n = 0;
        const int r = f.SearchUSBDevice(n);
        if (count) *count = n;
        return r;
    });
}

// On entry *count is the number of buffers in ids, on return the number of devices found, which
// may be larger. Passing null for ids just counts. A caller that gets back more than it passed in
// has only the first entries.
int API_GetDeviceList(int type, char** ids, int* count, int textLength, int timeoutMs) {
    return Call([&](ConnectingFramework& f) {
        // The cast keeps every return of this lambda an int: without a declared return type they
        // must all agree.
        if (!count) return static_cast<int>(kNoDevice);
        std::vector<std::string> found;
        const int r = f.GetDeviceList(type, found, timeoutMs);
        OutList(ids, count, textLength, found);
        return r;
    });
}

// The buffer is written whatever the code, so after a failure it holds the text GetDeviceInfo
// left, empty if it set none.
int API_GetDeviceInfo(char* out, int type, int deviceIndex, int field) {
    return Call([&](ConnectingFramework& f) {
        std::string text;
        const int r = f.GetDeviceInfo(type, deviceIndex, field, text);
        Out(out, kText128, text);
        return r;
    });
}

int API_ChooseDevice(int type, int index) {
    return Call([&](ConnectingFramework& f) { return f.ChooseDevice(type, index); });
}

int API_ConnectDeviceBySN(int type, const char* serial) {
    return Call([&](ConnectingFramework& f) { return f.ConnectDeviceBySN(type, In(serial)); });
}

int API_ConnectNetWorkDevice(const char* address) {
    return Call([&](ConnectingFramework& f) { return f.ConnectNetWorkDevice(In(address)); });
}

// SetUpdPort reports nothing, so 0 only says that the object exists, not that the port was
// accepted.
int API_SetUpdPort(int port) {
    return Call([&](ConnectingFramework& f) {
        f.SetUpdPort(port);
        return 0;
    });
}

// Must stay outside Procedures: the call to be stopped holds the object's mutex, and waiting for
// it would delay the abort until that call had ended.
int API_AbortCall() {
    return Call([](ConnectingFramework& f) { return f.AbortCall(); });
}

// The order of the buffers matches the order of out in GetPrinterInfo; changing one means changing
// the other. All five are written together or not at all.
int API_GetPrinterInfo(char* v, char* n, char* m, char* s, char* c) {
    return Call([&](ConnectingFramework& f) {
        std::string out[5];
        const int r = f.GetPrinterInfo(out);
        if (r == 0) {
            char* buffers[] = {v, n, m, s, c};
            for (int i = 0; i < 5; ++i) Out(buffers[i], kText128, out[i]);
        }
        return r;
    });
}

// The result goes into a local first, so a failed query leaves *status unchanged, and a null
// pointer is allowed when only the code matters.
int API_GetPrinterStatus(int* status) {
    return Call([&](ConnectingFramework& f) {
        int s = -1;
        const int r = f.GetPrinterStatus(s);
        if (r == 0 && status) *status = s;
        return r;
    });
}

// Both values are handed over together after success, so the caller never sees a new status beside
// an old error code.
int API_GetPrinterStatusWithErrorCode(int* status, int* errorCode) {
    return Call([&](ConnectingFramework& f) {
        int s = -1, e = 0;
        const int r = f.GetPrinterStatusWithErrorCode(s, e);
        if (r == 0) {
            if (status) *status = s;
            if (errorCode) *errorCode = e;
        }
        return r;
    });
}

int API_GetPrintingStatus(int* layer, int* percent, int* time) {
    return Call([&](ConnectingFramework& f) {
        int l = 0, p = 0, t = 0;
        const int r = f.GetPrintingStatus(l, p, t);
        if (r == 0) {
            if (layer) *layer = l;
            if (percent) *percent = p;
            if (time) *time = t;
        }
        return r;
    });
}

// The outputs are matched by position: the sixth goes to g6 and the seventh to g7. Numbers may be
// null and are then skipped; nothing is written unless the code is 0.
int API_GetResinInfo(int* a, int* b, char* c, int* d, char* e, char* g6, char* g7) {
    return Call([&](ConnectingFramework& f) {
        int na = 0, nb = 0, nd = 0;
        std::string tc, te, tf, tg;
        const int r = f.GetResinInfo(na, nb, tc, nd, te, tf, tg);
        if (r == 0) {
            if (a) *a = na;
            if (b) *b = nb;
            if (d) *d = nd;
            Out(c, kText128, tc);
            Out(e, kText128, te);
            Out(g6, kText128, tf);
            Out(g7, kText128, tg);
        }
        return r;
    });
}

int API_GetResinInfo2(int* s, int* rr, char* c, int* v, char* q) {
    return Call([&](ConnectingFramework& f) {
        int ns = 0, nr = 0, nv = 0;
        std::string tc, tq;
        const int r = f.GetResinInfo2(ns, nr, tc, nv, tq);
        if (r == 0) {
            if (s) *s = ns;
            if (rr) *rr = nr;
            if (v) *v = nv;
            Out(c, kText128, tc);
            Out(q, kText128, tq);
        }
        return r;
    });
}

// Passes true to Procedures, so reported codes also go to the callback of
// API_RegisterErrorCodeCallback. The other exports that use Procedures return the code without
// forwarding it.
int API_GetTotalLayerAndTime(int* layers, int* time) {
    return Procedures(
        [&](CommandProcedures& p) {
            // Outputs keep their values unless the printer answered.
            int l = layers ? *layers : 0;
            // Starting from the caller's own values makes the write-back harmless when the
            // procedure leaves l and t alone; a null pointer starts from 0.
            int t = time ? *time : 0;
            p.GetTotalLayerAndTime(l, t);
            if (layers) *layers = l;
            if (time) *time = t;
        },
        true);
}

// The type is written whenever a device is chosen, even if an error was reported, so the return
// code has to be looked at first. Without a device *type is untouched.
int API_GetTankType(int* type) {
    return Procedures([&](CommandProcedures& p) {
        const int t = p.GetTankType();
        if (type) *type = t;
    });
}

// Uses CommandProcedures directly because the procedure's own return value is the result here, not
// the last reported code. The lock and the check for a connection, which Procedures and
// WithProcedures do elsewhere, are therefore repeated.
int API_GetSensorStatusAV120(char* o1, char* o2, char* o3, char* o4, char* o5, char* o6, char* o7,
                             char* o8, char* o9, char* o10, char* o11, char* o12, char* o13) {
    return Call([&](ConnectingFramework& f) {
        std::lock_guard lock(f.Mutex());
        if (!f.Current()) return static_cast<int>(kNoDevice);
        bool flags[13] = {};
        CommandProcedures procedures(f.Current(), {});
        const int r = procedures.GetSensorStatusAV120(flags);
        if (r == 0) {
            char* out[] = {o1, o2, o3, o4, o5, o6, o7, o8, o9, o10, o11, o12, o13};
            // Each output needs room for two characters, as it is filled with a size of 2.
            for (int i = 0; i < 13; ++i) Out(out[i], 2, flags[i] ? "1" : "0");
        }
        return r;
    });
}

// As with the tank type, the value is stored even beside an error code; the code tells whether the
// printer answered.
int API_GetRepositionProcessing(bool* on) {
    return Procedures([&](CommandProcedures& p) {
        const bool value = p.GetRepositionProcessing();
        if (on) *on = value;
    });
}

int API_IsOpenModeSupported(bool* on) {
    return Procedures([&](CommandProcedures& p) {
        const bool value = p.IsOpenModeSupported();
        if (on) *on = value;
    });
}

int API_GetNickName(char* out) {
    return Call([&](ConnectingFramework& f) {
        std::string name;
        const int r = f.GetNickName(name);
        if (r == 0) Out(out, kText128, name);
        return r;
    });
}

int API_SetNickName(const char* name) {
    return Call([&](ConnectingFramework& f) { return f.SetNickName(In(name)); });
}

int API_GetAndroidVersion(char* out) {
    return TextQuery(out, kText32, [](CommandProcedures& p) { return p.GetAndroidVersion(); });
}
int API_GetLCMPanelVersion(char* out) {
    return TextQuery(out, kText32, [](CommandProcedures& p) { return p.GetLCMPanelVersion(); });
}
int API_GetMacAddressLan(char* out) {
    return TextQuery(out, kText32, [](CommandProcedures& p) { return p.GetMacAddressLan(); });
}
int API_GetMacAddressWifi(char* out) {
    return TextQuery(out, kText32, [](CommandProcedures& p) { return p.GetMacAddressWifi(); });
}
// The procedure fills a reference instead of returning the text, so TextQuery does not fit; the
// rule is the same, a copy only with code 0.
int API_GetLedUseTime(char* out) {
    std::string text;
    const int r = Procedures([&](CommandProcedures& p) { p.GetLedUseTime(text); });
    if (r == 0) Out(out, kText64, text);
    return r;
}

int API_GetPDSensorData(int index, char* setValue, char* laserPower) {
    std::string a, b;
    const int r = Procedures([&](CommandProcedures& p) { p.GetPDSensorData(index, a, b); });
    if (r == 0) {
        Out(setValue, kText64, a);
        Out(laserPower, kText64, b);
    }
    return r;
}

int API_GetLSULaserPWMvalues(char* p1, char* p2, char* p3, char* p4, char* p5) {
    std::string out[5];
    const int r = Procedures([&](CommandProcedures& p) { p.GetLSULaserPWMvalues(out); });
    if (r == 0) {
        char* buffers[] = {p1, p2, p3, p4, p5};
        for (int i = 0; i < 5; ++i) Out(buffers[i], kText64, out[i]);
    }
    return r;
}

// These buffers are filled with a limit of 128 characters, those of the AV150 variant below with
// 64; the two sets are not interchangeable.
int API_GetLSUFlashParameter(char* s, char* c, char* p, char* l, char* t, char* w) {
    std::string out[6];
    const int r = Procedures([&](CommandProcedures& pr) { pr.GetLSUFlashParameter(out); });
    if (r == 0) {
        char* buffers[] = {s, c, p, l, t, w};
        for (int i = 0; i < 6; ++i) Out(buffers[i], kText128, out[i]);
    }
    return r;
}

// Buffer i receives out[i], so the parameter order is the order in which the procedure fills the
// array.
int API_GetLSUFlashParameterAV150(char* o1, char* o2, char* o3, char* o4, char* o5, char* o6,
                                  char* o7, char* o8, char* o9, char* o10, char* o11, char* o12,
                                  char* o13, char* o14) {
    std::string out[14];
    const int r = Procedures([&](CommandProcedures& p) { p.GetLSUFlashParameterAV150(out); });
    if (r == 0) {
        char* buffers[] = {o1, o2, o3, o4, o5, o6, o7, o8, o9, o10, o11, o12, o13, o14};
        for (int i = 0; i < 14; ++i) Out(buffers[i], kText64, out[i]);
    }
    return r;
}

int API_GetCurrJobIndexAndTotalSize(int* index, int* totalSize) {
    int a = 0, b = 0;
    const int r = Procedures([&](CommandProcedures& p) { p.GetCurrJobIndexAndTotalSize(a, b); });
    if (r == 0) {
        if (index) *index = a;
        if (totalSize) *totalSize = b;
    }
    return r;
}

// The values are collected in v and copied only after success; each pointer may be null by itself,
// so a caller can ask for some of the counters.
int API_GetJobCounter(int* w, int* x, int* y, int* z, int* k) {
    int v[5] = {};
    const int r =
        Procedures([&](CommandProcedures& p) { p.GetJobCounter(v[0], v[1], v[2], v[3], v[4]); });
    if (r == 0) {
        int* out[] = {w, x, y, z, k};
        for (int i = 0; i < 5; ++i)
            if (out[i]) *out[i] = v[i];
    }
    return r;
}

// Four numbers and a text from one request. Both are copied after the mutex is released, so slow
// copying cannot hold up another call.
int API_GetJobInfo1(int jobIndex, int* x, int* y, int* z, int* l, char* rt) {
    int v[4] = {};
    std::string text;
    const int r = Procedures(
        [&](CommandProcedures& p) { p.GetJobInfo1(jobIndex, v[0], v[1], v[2], v[3], text); });
    if (r == 0) {
        int* out[] = {x, y, z, l};
        for (int i = 0; i < 4; ++i)
            if (out[i]) *out[i] = v[i];
        Out(rt, kText128, text);
    }
    return r;
}

int API_GetJobInfo2(int jobIndex, int* pp, int* t, int* k, int* q) {
    int v[4] = {};
    const int r =
        Procedures([&](CommandProcedures& p) { p.GetJobInfo2(jobIndex, v[0], v[1], v[2], v[3]); });
    if (r == 0) {
        int* out[] = {pp, t, k, q};
        for (int i = 0; i < 4; ++i)
            if (out[i]) *out[i] = v[i];
    }
    return r;
}

// Separate locals are needed because the outputs mix float and int; the order e, rr, h, a is that
// of the procedure.
int API_GetJobInfo3(int jobIndex, float* e, int* rr, int* h, float* a) {
    float fe = 0, fa = 0;
    int ir = 0, ih = 0;
    const int r =
        Procedures([&](CommandProcedures& p) { p.GetJobInfo3(jobIndex, fe, ir, ih, fa); });
    if (r == 0) {
        if (e) *e = fe;
        if (rr) *rr = ir;
        if (h) *h = ih;
        if (a) *a = fa;
    }
    return r;
}

int API_GetJobInfo4(int jobIndex, int* v, char* i, char* o2, char* o3, char* o4, char* o5,
                    char* o6) {
    int value = 0;
    std::string out[6];
    bool split = false;
    const int r =
        Procedures([&](CommandProcedures& p) { split = p.GetJobInfo4(jobIndex, value, out); });
    if (r == 0) {
        if (v) *v = value;
        Out(i, kText128, out[0]);
        // The five parts keep the caller's texts unless the value was split.
        char* parts[] = {o2, o3, o4, o5, o6};
        // out[0] has already gone to i, hence the shift by one: n = 0 copies out[1] to o2 and n =
        // 4 copies out[5] to o6.
        if (split)
            for (int n = 0; n < 5; ++n) Out(parts[n], kText128, out[n + 1]);
    }
    return r;
}

int API_GetLastUpdatedIndex(int* index) {
    int value = 0;
    const int r = Procedures([&](CommandProcedures& p) { value = p.GetLastUpdatedIndex(); });
    if (r == 0 && index) *index = value;
    return r;
}

int API_SetLastUpdatedIndex(int index) {
    return Procedures([&](CommandProcedures& p) { p.SetLastUpdatedIndex(index); });
}

int API_GetZCompensation(bool* on) {
    return Call([&](ConnectingFramework& f) {
        Texts values;
        const int r = f.GetValuesByCommand(140, values);
        if (r != 0) return r;
        // A refused read ("ERR") carries no value: it is no answer of "off".
        int value = 0;
        if (values.empty() || !ReadInt(values[0], value)) return static_cast<int>(kCommandFailed);
        // Only the value 1 counts as on; any other number reads as off.
        if (on) *on = value == 1;
        return r;
    });
}

// Only the low byte of the argument counts, and only 1 in it means on: 1 and 257 send "1", while
// 0, 2 and 256 send "0".
int API_SetZCompensation(int on) {
    return Call([&](ConnectingFramework& f) {
        return f.SetValueByCommand(141, {(on & 0xFF) == 1 ? "1" : "0"});
    });
}

// A reply without a readable number gives kCommandFailed and leaves *power alone, so it cannot be
// mistaken for a power of 0.
int API_GetLaserPower(int* power) {
    return Call([&](ConnectingFramework& f) {
        Texts values;
        const int r = f.GetValuesByCommand(189, values);
        if (r != 0) return r;
        int value = 0;
        if (values.empty() || !ReadInt(values[0], value)) return static_cast<int>(kCommandFailed);
        if (power) *power = value;
        return r;
    });
}

int API_SetLaserPower(int power) {
    return Call([&](ConnectingFramework& f) {
        // The sign is always sent: 5 becomes "+5", 0 becomes "+0", and -3 has its minus from
        // to_string.
        return f.SetValueByCommand(188, {(power >= 0 ? "+" : "") + std::to_string(power)});
    });
}

// The count works as in API_GetDeviceList, but the limit is already applied to the query. With 4
// buffers and 10 access points, OutList sets *count to 4 and the remaining 6 are added, giving 10.
// Null names or a negative count ask for 0 entries and still return the total.
int API_GetApList(char** names, int* count, int textLength) {
    return Call([&](ConnectingFramework& f) {
        if (!count) return static_cast<int>(kNoDevice);
        // Only as many entries as the caller has buffers for are asked.
        const int capacity = names ? std::max(*count, 0) : 0;
        std::vector<std::string> found;
        int total = 0;
        const int r = f.GetApList(found, capacity, total);
        OutList(names, count, textLength, found);
        // Entries beyond the buffers count as found.
        if (total > capacity) *count += total - capacity;
        return r;
    });
}

// Both outputs are written with a failing code too; -1 then stands for a value that was not
// obtained.
int API_GetApAttribute(const char* ssid, int* c, int* s) {
    return Call([&](ConnectingFramework& f) {
        int a = -1, b = -1;
        const int r = f.GetApAttribute(In(ssid), a, b);
        if (c) *c = a;
        if (s) *s = b;
        return r;
    });
}

int API_ConnectAp(const char* ssid, const char* key) {
    return Call([&](ConnectingFramework& f) { return f.ConnectAp(In(ssid), In(key)); });
}

int API_DisconnectAp() {
    return Call([&](ConnectingFramework& f) { return f.DisconnectAp(); });
}

// The flag is written on failure as well, false unless the query set it, while the two texts
// change only with code 0.
int API_IsconnectedAp(bool* connected, char* ssid, char* address) {
    return Call([&](ConnectingFramework& f) {
        bool on = false;
        std::string s, ip;
        const int r = f.IsconnectedAp(on, s, ip);
        if (connected) *connected = on;
        if (r == 0) {
            Out(ssid, kText128, s);
            Out(address, kText128, ip);
        }
        return r;
    });
}

// The path arrives as UTF-16 and is turned into UTF-8, the form SendPrintFile takes as a
// std::string.
int API_SendPrintFile(const jov_wchar* path, void (*progress)(float)) {
    return Call([&](ConnectingFramework& f) {
        return f.SendPrintFile(jov::Utf16ToUtf8(jov::WideString(path)), progress);
    });
}

int API_SetFWUpdateFileInfo_Engine(int size, const char* text) {
    // Checked before the text, so a missing object gives -1 even when the text would be refused
    // with kBadParameter.
    if (!ConnectingFramework::Instance()) return -1;
    const std::string t = In(text);
    if (!FitsField(t)) return kBadParameter;
    return Procedures([&](CommandProcedures& p) {
        // The int carries an unsigned 32-bit size: one above 2147483647 arrives negative and the
        // cast restores it, so -1 stands for 4294967295.
        p.SetFWUpdateFileInfoEngine(static_cast<std::uint32_t>(size), t);
    });
}

// The last argument selects the kind of firmware data; API_SendFWPanelData passes 1 and
// API_SendFWDataAndroid 2 to the same transfer.
int API_SendFWData(const char* data, int length) {
    return Call([&](ConnectingFramework& f) { return f.SendFirmware(data, length, 0); });
}

int API_SkipSLAWarmup() {
    return Procedures([](CommandProcedures& p) { p.SkipSLAWarmup(); });
}

// The text is refused before Procedures is entered, so nothing is sent and the mutex is not taken.
// The printer's answer is copied only with code 0.
int API_StartFWUpdateFileInfo_LCM(int size, const char* checksum, char* out) {
    if (!ConnectingFramework::Instance()) return -1;
    const std::string t = In(checksum);
    if (!FitsField(t)) return kBadParameter;
    std::string answer;
    const int r = Procedures([&](CommandProcedures& p) {
        answer = p.StartFWUpdateFileInfoLCM(static_cast<std::uint32_t>(size), t);
    });
    if (r == 0) Out(out, kText32, answer);
    return r;
}

int API_SendFWPanelData(const char* data, int length) {
    return Call([&](ConnectingFramework& f) { return f.SendFirmware(data, length, 1); });
}

int API_FinishFWUpdateFileInfo_LCM(char* out) {
    std::string answer;
    const int r = Procedures([&](CommandProcedures& p) { answer = p.FinishFWUpdateFileInfoLCM(); });
    if (r == 0) Out(out, kText32, answer);
    return r;
}

// The parameters go out in the order size, kind, checksum. The size passes through an unsigned
// type, otherwise a large one would be written with a minus sign.
int API_SetFWUpdateFileInfo_Android(int size, int kind, const char* checksum) {
    return Call([&](ConnectingFramework& f) {
        return f.ExecuteCommand(506, {std::to_string(static_cast<std::uint32_t>(size)),
                                      std::to_string(kind), In(checksum)});
    });
}

int API_SendFWDataAndroid(const char* data, int length) {
    return Call([&](ConnectingFramework& f) { return f.SendFirmware(data, length, 2); });
}

int API_StartFWUpgradeProcess() {
    return Call([&](ConnectingFramework& f) { return f.ExecuteCommand(507, {}); });
}

// Takes no mutex, so it can be called while a transfer runs. The result of Call is dropped: before
// API_Initial the registration is lost without notice. Null removes the callback.
void API_RegisterSendDataCancelCallback(bool (*callback)()) {
    Call([&](ConnectingFramework& f) {
        f.RegisterCancel(callback);
        return 0;
    });
}

void API_RegisterSendDataStartCallback(void (*callback)()) {
    Call([&](ConnectingFramework& f) {
        f.RegisterStart(callback);
        return 0;
    });
}

void API_RegisterSendDataUpdateCallback(void (*callback)(int, int)) {
    Call([&](ConnectingFramework& f) {
        f.RegisterUpdate(callback);
        return 0;
    });
}

// A callback registered a second time keeps its first thread and period, and the code is 0 both
// times; a new period needs API_UnregisterPrintingInfoCallback first. Zero or negative periods
// become 1000 ms.
int API_RegisterPrintingInfoCallback(JovPrintingInfoCallback callback, int periodMs) {
    return Call([&](ConnectingFramework& f) {
        if (!callback) return static_cast<int>(kNoDevice);
        const int period = periodMs > 0 ? periodMs : kDefaultPrintingInfoPeriodMs;
        f.RegisterPrintingInfo(callback, std::chrono::milliseconds(period));
        return 0;
    });
}

// kNoDevice here means that the callback has no thread, for instance because it was already
// unregistered.
int API_UnregisterPrintingInfoCallback(JovPrintingInfoCallback callback) {
    return Call([&](ConnectingFramework& f) {
        return f.UnregisterPrintingInfo(callback) ? 0 : static_cast<int>(kNoDevice);
    });
}

// The callback is read once at the start of a forwarding call, so a change made meanwhile applies
// from the next one. In API_GetTotalLayerAndTime it runs with the object's mutex held and must not
// call an export that takes that mutex.
void API_RegisterErrorCodeCallback(void (*callback)(int, int)) {
    Call([&](ConnectingFramework& f) {
        f.RegisterErrorCode(callback);
        return 0;
    });
}

}  // extern "C"
