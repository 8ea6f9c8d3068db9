// The exported C interface: each body takes the library lock, converts,
// calls the core and converts back. No exception leaves an export.
#include <algorithm>
#include <memory>
#include <mutex>

#include "ConfigCollections.h"
#include "ConfigContext.h"
#include "CryptoParameter.h"
#include "CryptoProxy.h"
#include "PrinterModels.h"
#include "ServiceQuery.h"
#include "jovconfig/JovConfig.h"
#include "platform/WideChar.h"

using namespace JovConfig;

namespace {

using Lock = std::unique_lock<std::recursive_mutex>;

// Runs the body under the library lock and answers with fallback when locking or the body throws.
// R is deduced from fallback alone and the body's result converts to it, so the fallback's type
// must be the export's result type. The mutex is recursive, so a thread that already holds it can
// enter another export without blocking itself.
template <typename R, typename F>
R Guarded(R fallback, F&& body) {
    try {
        Lock lock(ExportMutex());
        return body();
    } catch (...) {
        return fallback;
    }
}

// The form for exports that only fill a buffer. An exception is swallowed without a trace, so a
// body that throws before its copy leaves the caller's buffer as it was.
template <typename F>
void GuardedVoid(F&& body) {
    try {
        Lock lock(ExportMutex());
        body();
    } catch (...) {
    }
}

std::u16string W(const jov_wchar* text) {
    return jov::WideString(text);
}
// Constructing a std::string from a null pointer is undefined, so null is turned into empty text
// first.
std::string N(const char* text) {
    return text ? std::string(text) : std::string();
}

// Buffer checks are left to CopyToBuffer: RunCrypto calls this overload's narrow twin before it
// has looked at dst.
void Clear(jov_wchar* dst, int dstLen) {
    jov::CopyToBuffer(std::u16string_view(), dst, dstLen);
}
void Clear(char* dst, int dstLen) {
    jov::CopyToBuffer(std::string_view(), dst, dstLen);
}

ConfigContext& Context() {
    return ConfigContext::Instance();
}

// On entry *count is the capacity of types, on success the number of entries written. A null
// pointer gives -1 and too little room gives -2, both before anything is written: with five models
// and *count at 4, types and *count stay as they were.
int CopyList(std::span<const int> list, int* types, int* count) {
    if (!types || !count) return -1;
    if (*count < static_cast<int>(list.size())) return -2;
    std::copy(list.begin(), list.end(), types);
    *count = static_cast<int>(list.size());
    return 0;
}

// Shortens text to maxLen UTF-16 units by replacing its middle with three dots and keeping tailLen
// units of the end. With maxLen 10 and tailLen 4, a 20-unit text keeps 3 units, the dots and the
// last 4. A negative maxLen means no limit, and text that already fits comes back unchanged.
std::u16string LimitedLength(int maxLen, const std::u16string& text, int tailLen) {
    const long long n = static_cast<long long>(text.size());
    if (maxLen < 0 || n <= maxLen) return text;
    // The dots take 3 units of the limit, so the tail gets at most maxLen - 3. The inner max keeps
    // the upper bound from dropping below the lower one, which std::clamp does not permit.
    const long long tail = std::clamp<long long>(tailLen, 0, std::max(0, maxLen - 3));
    const long long head = std::min<long long>(n, std::max<long long>(0, maxLen - tail - 3));
    return text.substr(0, static_cast<std::size_t>(head)) + u"..." +
           text.substr(static_cast<std::size_t>(n - tail));
}

// One encryption call: the record, the worker and its proxy live only here.
bool RunCrypto(bool encrypt, const char* text, char* dst, int dstLen, const char* key,
               const char* iv) {
    // Emptied before any check, so that a failed call does not leave earlier content to be taken
    // for a result.
    Clear(dst, dstLen);
    if (!dst || dstLen < 1) return false;
    // Declared ahead of proxy and therefore destroyed after it: the Cryptolizer inside the proxy
    // keeps only a raw pointer to this record.
    auto parameter = std::make_unique<EncryptProxy::CryptoParameter>();
    if (text) parameter->setText(text);
    // A null key or IV keeps the record's default. An empty string is not null: it replaces the
    // default and then fails the 8-byte length check.
    if (key) parameter->setKey(key);
    if (iv) parameter->setIv(iv);
    EncryptProxy::CryptoProxy proxy(std::make_unique<EncryptProxy::Cryptolizer>(parameter.get()));
    std::string out;
    bool ok = encrypt ? proxy.encrypt(out) : proxy.decrypt(out);
    // One byte is kept for the closing zero, so 24 characters need a dstLen of at least 25. A
    // result that does not fit is refused rather than cut, because shortened Base64 would no
    // longer decode to the same text.
    if (!ok || out.size() >= static_cast<std::size_t>(dstLen)) return false;
    jov::CopyToBuffer(out, dst, dstLen);
    return true;
}

}  // namespace

// ---- Registry keys and values ----------------------------------------------

JOV_API void getBaseKeyString(jov_wchar* dst, int dstLen) {
    GuardedVoid([&] { jov::CopyToBuffer(Context().Registry().BaseKeyPath(), dst, dstLen); });
}

JOV_API void getLoginKeyString(jov_wchar* dst, int dstLen) {
    GuardedVoid([&] { jov::CopyToBuffer(Context().Registry().LoginKeyPath(), dst, dstLen); });
}

JOV_API void getSettingsKeyString(jov_wchar* dst, int dstLen) {
    GuardedVoid([&] { jov::CopyToBuffer(Context().Registry().SettingsKeyPath(), dst, dstLen); });
}

JOV_API bool setBaseRegistry(const jov_wchar* valueName, const jov_wchar* value) {
    return Guarded(false,
                   [&] { return Context().Registry().SetBaseValue(W(valueName), W(value)); });
}

JOV_API void getBaseRegistry(jov_wchar* dst, int dstLen, const jov_wchar* valueName,
                             const jov_wchar* defaultValue) {
    GuardedVoid([&] {
        jov::CopyToBuffer(Context().Registry().GetBaseValue(W(valueName), W(defaultValue)), dst,
                          dstLen);
    });
}

JOV_API bool setSettingsRegistry(const jov_wchar* valueName, const jov_wchar* value) {
    return Guarded(false,
                   [&] { return Context().Registry().SetSettingsValue(W(valueName), W(value)); });
}

JOV_API void getSettingsRegistry(jov_wchar* dst, int dstLen, const jov_wchar* valueName,
                                 const jov_wchar* defaultValue) {
    GuardedVoid([&] {
        jov::CopyToBuffer(Context().Registry().GetSettingsValue(W(valueName), W(defaultValue)), dst,
                          dstLen);
    });
}

JOV_API bool setCustomizedRegistry(const jov_wchar* keyPath, const jov_wchar* subKey,
                                   const jov_wchar* valueName, const jov_wchar* value) {
    return Guarded(false, [&] {
        // A registry operation refreshes the folder entry like the others.
        Context().Registry().BaseKeyPath();
        return RegistryAccess::SetCustomizedValue(W(keyPath), W(subKey), W(valueName), W(value));
    });
}

JOV_API void getCustomizedRegistry(jov_wchar* dst, int dstLen, const jov_wchar* keyPath,
                                   const jov_wchar* subKey, const jov_wchar* valueName,
                                   const jov_wchar* defaultValue) {
    GuardedVoid([&] {
        // Called for its effect, as in setCustomizedRegistry; the path it returns is not used.
        Context().Registry().BaseKeyPath();
        jov::CopyToBuffer(RegistryAccess::GetCustomizedValue(W(keyPath), W(subKey), W(valueName),
                                                             W(defaultValue)),
                          dst, dstLen);
    });
}

// ---- Key/value table ---------------------------------------------------------

JOV_API bool getBool(const jov_wchar* key, bool defaultValue) {
    // The default serves twice: the table gets it for its look-up, and Guarded returns it if the
    // look-up throws.
    return Guarded(defaultValue, [&] { return Context().Table().GetBool(W(key), defaultValue); });
}

JOV_API int getInteger(const jov_wchar* key, int defaultValue) {
    return Guarded(defaultValue,
                   [&] { return Context().Table().GetInteger(W(key), defaultValue); });
}

JOV_API void getString(jov_wchar* dst, int dstLen, const jov_wchar* key,
                       const jov_wchar* defaultValue) {
    GuardedVoid([&] {
        jov::CopyToBuffer(Context().Table().GetString(W(key), W(defaultValue)), dst, dstLen);
    });
}

// ---- Small services ------------------------------------------------------------

JOV_API int getLimitedLengthString(int maxLen, const jov_wchar* text, int tailLen, jov_wchar* dst,
                                   int dstLen) {
    GuardedVoid([&] { jov::CopyToBuffer(LimitedLength(maxLen, W(text), tailLen), dst, dstLen); });
    // A constant, also after an exception; it tells the caller nothing about the copy.
    return 0;
}

JOV_API bool isSoftwareInstalled(const char* displayName) {
    return Guarded(false, [&] {
        Context().Registry().BaseKeyPath();
        return RegistryAccess::IsSoftwareInstalled(N(displayName));
    });
}

JOV_API int getSupportPrinterTypeSLAPrinters(int* types, int* count) {
    // Here -1 stands for an exception as well as for the null pointer reported by CopyList.
    return Guarded(-1, [&] { return CopyList(PrinterModels::SlaPrinters(), types, count); });
}

JOV_API int getSupportPrinterTypeRDVPrinters(int* types, int* count) {
    return Guarded(-1, [&] { return CopyList(PrinterModels::RdvPrinters(), types, count); });
}

JOV_API bool isSupport(int printerType) {
    // The answer depends on the printer group held by the context as well as on the type, so the
    // same type can be supported under one configuration and not under another.
    return Guarded(false, [&] {
        return PrinterModels::IsSupported(Context().SupportedPrinterGroup(), printerType);
    });
}

JOV_API void setSoftwareVersion(const jov_wchar*) {
    GuardedVoid([] {});
}

// ---- Printer model names ---------------------------------------------------------

JOV_API int toPrinterType(const char* modelName) {
    // An exception is reported as the unknown type, not as a separate error code.
    return Guarded(kUnknownPrinterType, [&] { return PrinterModels::ToPrinterType(N(modelName)); });
}

JOV_API int toPrinterName(int printerType, char* dst, int dstLen) {
    GuardedVoid([&] { jov::CopyToBuffer(PrinterModels::ToPrinterName(printerType), dst, dstLen); });
    return 0;
}

JOV_API int toPrinterStatus(const char* statusNumber) {
    return Guarded(98, [&] { return PrinterModels::ToPrinterStatus(N(statusNumber)); });
}

// ---- Settings groups -------------------------------------------------------------

JOV_API bool getSystemFlags(const char* key) {
    return Guarded(false, [&] {
        ConfigContext& c = Context();
        // This look-up also takes the system settings group, whereas slicer and Wi-Fi flags are
        // found by key alone.
        return c.SystemFlags().Get(N(key), c.SystemSettings());
    });
}

JOV_API int setSystemFlags(const char* key, int value) {
    return Guarded(-1, [&] { return Context().SystemFlags().Set(N(key), value); });
}

JOV_API int getSystemSettings(const jov_wchar* key, jov_wchar* dst, int dstLen) {
    return Guarded(-1, [&] {
        auto value = Context().SystemSettings().Get(W(key));
        // A missing value clears dst and gives -1, while a stored empty text gives 0, so the
        // result separates two cases that look alike in the buffer.
        if (!value) {
            Clear(dst, dstLen);
            return -1;
        }
        jov::CopyToBuffer(*value, dst, dstLen);
        return 0;
    });
}

JOV_API int setSystemSettings(const jov_wchar* key, const jov_wchar* value) {
    return Guarded(-1, [&] { return Context().SystemSettings().Set(W(key), W(value)); });
}

JOV_API int getPrinterSettings(const char* key, char* dst, int dstLen) {
    return Guarded(-1, [&] {
        auto value = Context().PrinterSettings().Get(N(key));
        // A missing value leaves dst untouched here, unlike in getSystemSettings, so callers must
        // look at the result before they read the buffer.
        if (!value) return -1;
        jov::CopyToBuffer(*value, dst, dstLen);
        return 0;
    });
}

JOV_API int setPrinterSettings(const char* key, const char* value) {
    return Guarded(-1, [&] {
        ConfigContext& c = Context();
        c.SystemSettings();  // the printer name check reads the supported group
        return c.PrinterSettings().Set(N(key), N(value));
    });
}

JOV_API bool getSlicerFlags(const char* key) {
    return Guarded(false, [&] { return Context().SlicerFlags().Get(N(key)); });
}

JOV_API int setSlicerFlags(const char* key, int value) {
    // Set is tested as a truth value and mapped to 0 or -1; setSystemFlags passes on the number it
    // gets.
    return Guarded(-1, [&] { return Context().SlicerFlags().Set(N(key), value) ? 0 : -1; });
}

JOV_API int getSlicerSettings(const char* key, char* dst, int dstLen) {
    return Guarded(-1, [&] {
        auto value = Context().SlicerSettings().Get(N(key));
        // As with printer settings, dst keeps its content when there is no value.
        if (!value) return -1;
        jov::CopyToBuffer(*value, dst, dstLen);
        return 0;
    });
}

JOV_API int setSlicerSettings(const char* key, const char* value) {
    return Guarded(-1, [&] { return Context().SlicerSettings().Set(N(key), N(value)); });
}

JOV_API bool getWifiFlags(const char* key) {
    return Guarded(false, [&] { return Context().WifiFlags().Get(N(key)); });
}

JOV_API int setWifiFlags(const char* key, int value) {
    return Guarded(-1, [&] { return Context().WifiFlags().Set(N(key), value) ? 0 : -1; });
}

JOV_API int getWifiSettings(const char* key, char* dst, int dstLen) {
    return Guarded(-1, [&] {
        auto value = Context().WifiSettings().Get(N(key));
        // Follows getSystemSettings: the buffer is emptied before -1 is returned.
        if (!value) {
            Clear(dst, dstLen);
            return -1;
        }
        jov::CopyToBuffer(*value, dst, dstLen);
        return 0;
    });
}

JOV_API int setWifiSettings(const char* key, const char* value) {
    return Guarded(-1, [&] { return Context().WifiSettings().Set(N(key), N(value)); });
}

// ---- Per-model collections -------------------------------------------------------

JOV_API JovConfigCollection* setConfigWrapperType(int type) {
    // The cast is needed because a plain nullptr would make R the type std::nullptr_t, to which
    // the body's pointer does not convert.
    return Guarded(static_cast<ConfigCollectionBase*>(nullptr),
                   [&] { return Context().Collections().SetWrapperType(type); });
}

JOV_API int getConfigWrapperType(void) {
    return Guarded(0, [&] { return Context().Collections().WrapperType(); });
}

// ---- Value encryption ------------------------------------------------------------

JOV_API bool desEncrypt(const char* plainText, char* dst, int dstLen, const char* key,
                        const char* iv) {
    // The buffer must hold padded Base64: 10 bytes of text become 16 cipher bytes and 24
    // characters, so dstLen must be at least 25.
    return Guarded(false, [&] { return RunCrypto(true, plainText, dst, dstLen, key, iv); });
}

JOV_API bool desDecrypt(const char* cipherText, char* dst, int dstLen, const char* key,
                        const char* iv) {
    // The text is never longer than the decoded bytes, so 24 characters of input need at most 17
    // bytes of dst. With a usable key and IV, null or empty input succeeds and gives empty text.
    return Guarded(false, [&] { return RunCrypto(false, cipherText, dst, dstLen, key, iv); });
}

// ---- Online service query ----------------------------------------------------------

JOV_API bool isServiceAlive(int kind) {
    try {
        // Guarded would hold the lock until the body returns, so this export locks by hand to let
        // go halfway. Everything that needs the context is gathered first; after the unlock the
        // query receives just kind and the local in and options. If it throws then, the lock
        // object knows that it no longer owns the mutex and does not release it twice.
        Lock lock(ExportMutex());
        ConfigContext& c = Context();
        ServiceInputs in;
        in.host = ServiceQuery::ConfiguredHost();
        SystemSettingsGroup& settings = c.SystemSettings();
        in.supportedPrinterGroup = settings.SupportedPrinterGroup();
        in.windowsVersion = settings.TextValue(u"WinVer");
        in.region = settings.TextValue(u"RegionName");
        in.serialNumber = settings.TextValue(u"SN");
        in.validPrinterType = c.PrinterSettings().ValidPrinterType();
        HttpGetClient::Options options;
        options.caFile = ServiceQuery::ConfiguredCaFile();
        // The network exchange blocks for seconds: other calls need not wait.
        lock.unlock();
        return ServiceQuery::IsServiceAlive(kind, in, options);
    } catch (...) {
        return false;
    }
}
