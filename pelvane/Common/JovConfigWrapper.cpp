/*
 * Reads and writes settings through functions looked up by name in the jovconfig library and
 * converts between QString and the library's wide text. The QString reads let the library fill a
 * zeroed local buffer of fixed size and convert that; writes pass their texts directly and report
 * a refused one to SettingsNotice. The named getters at the end build on the key-based
 * getSystemSettings.
 */
#include "Common/JovConfigWrapper.h"

#include <vector>

#include "Common/SettingsNotice.h"
#include "Controller/Printer/PrinterModels.h"
#include "jovconfig/JovConfig.h"

namespace {

// The cast relies on jov_wchar being 16 bits wide like QString's own units. The pointer belongs to
// text and is valid only while that string lives unchanged, so use it within the call it is made
// for.
const jov_wchar* Wide(const QString& text) {
    return reinterpret_cast<const jov_wchar*>(text.utf16());
}

// Reads up to the first NUL, so the text has to be terminated.
QString FromWide(const jov_wchar* text) {
    return QString::fromUtf16(text);
}

constexpr int kSettingsLength = 1024;
constexpr int kSystemSettingsLength = 128;
constexpr int kPrinterNameLength = 128;

}  // namespace

JovConfigWrapper::JovConfigWrapper()
    : LibraryBinding("jovconfig", "jovconfig.dll: Failed to load library.") {}

JovConfigWrapper::~JovConfigWrapper() = default;

JovConfigWrapper& JovConfigWrapper::Instance() {
    static JovConfigWrapper binding;
    binding.EnsureLoaded();
    return binding;
}

void JovConfigWrapper::getBaseKeyString(jov_wchar* buffer, int length) const {
    // The :: picks the library's global function rather than this method of the same name, and
    // decltype takes the signature from its header, so the two cannot drift apart.
    if (auto f = Resolve<decltype(&::getBaseKeyString)>("getBaseKeyString")) {
        f(buffer, length);
    }
}

void JovConfigWrapper::getCustomizedRegistry(jov_wchar* output, int length,
                                             const jov_wchar* baseKey, const jov_wchar* section,
                                             const jov_wchar* valueName,
                                             const jov_wchar* defaultValue) const {
    if (auto f = Resolve<decltype(&::getCustomizedRegistry)>("getCustomizedRegistry")) {
        f(output, length, baseKey, section, valueName, defaultValue);
    }
}

bool JovConfigWrapper::setCustomizedRegistry(const jov_wchar* baseKey, const jov_wchar* section,
                                             const jov_wchar* valueName,
                                             const jov_wchar* value) const {
    auto f = Resolve<decltype(&::setCustomizedRegistry)>("setCustomizedRegistry");
    // A missing export returns false without a notice; only a write the library refused is
    // reported.
    if (f == nullptr) return false;
    if (f(baseKey, section, valueName, value)) return true;
    SettingsNotice::SettingNotStored(FromWide(valueName));
    return false;
}

void JovConfigWrapper::getSystemSettings(const jov_wchar* key, jov_wchar* buffer,
                                         int length) const {
    if (auto f = Resolve<decltype(&::getSystemSettings)>("getSystemSettings")) {
        f(key, buffer, length);
    }
}

QString JovConfigWrapper::getSettingsRegistry(const QString& key,
                                              const QString& defaultValue) const {
    auto f = Resolve<decltype(&::getSettingsRegistry)>("getSettingsRegistry");
    if (f == nullptr) {
        return QString();
    }
    // One element more than the length passed on, so the text stays terminated even if the library
    // fills all 1024.
    std::vector<jov_wchar> buffer(kSettingsLength + 1, 0);
    f(buffer.data(), kSettingsLength, Wide(key), Wide(defaultValue));
    return FromWide(buffer.data());
}

bool JovConfigWrapper::setSettingsRegistry(const QString& key, const QString& value) const {
    auto f = Resolve<decltype(&::setSettingsRegistry)>("setSettingsRegistry");
    if (f == nullptr) return false;
    if (f(Wide(key), Wide(value))) return true;
    // Said here for every caller: the setting shows for this run only.
    SettingsNotice::SettingNotStored(key);
    return false;
}

QString JovConfigWrapper::getSystemSettings(const QString& key) const {
    auto f = Resolve<decltype(&::getSystemSettings)>("getSystemSettings");
    if (f == nullptr) {
        return QString();
    }
    std::vector<jov_wchar> buffer(kSystemSettingsLength + 1, 0);
    // Anything the library wrote before it failed is dropped.
    if (f(Wide(key), buffer.data(), kSystemSettingsLength) != 0) {
        return QString();
    }
    return FromWide(buffer.data());
}

QString JovConfigWrapper::PrinterNameOf(int printerType) {
    // Instance() throws when the library does not load; the catch turns that into an empty name,
    // so callers need no handling of their own.
    try {
        return Instance().toPrinterName(printerType);
    } catch (...) {
        return QString();
    }
}

QString JovConfigWrapper::toPrinterName(int printerType) const {
    auto f = Resolve<decltype(&::toPrinterName)>("toPrinterName");
    if (f == nullptr) {
        return QString();
    }
    char buffer[kPrinterNameLength + 1] = {};
    f(printerType, buffer, kPrinterNameLength);
    // The length is bounded by the buffer, so a name that fills it needs no NUL.
    return QString::fromUtf8(buffer, static_cast<int>(qstrnlen(buffer, kPrinterNameLength)));
}

int JovConfigWrapper::toPrinterType(const QString& name) const {
    auto f = Resolve<decltype(&::toPrinterType)>("toPrinterType");
    if (f == nullptr) {
        return PRINTER_NONE;
    }
    // The temporary byte array lives until the end of this statement, long enough for the call.
    return f(name.toUtf8().constData());
}

QString JovConfigWrapper::GetSoftwareVersion() const {
    return getSystemSettings(QStringLiteral("SoftwareVersion"));
}

QString JovConfigWrapper::GetWindowsVersion() const {
    return getSystemSettings(QStringLiteral("WindowsVersion"));
}

int JovConfigWrapper::GetSupportedPrinterGroup() const {
    bool ok = false;
    const int group =
        getSystemSettings(QStringLiteral("CurrentPelvaneSupportedPrinterGroup")).toInt(&ok, 10);
    // "12" gives 12, while "" and "12a" give 0, the same as a stored "0".
    return ok ? group : 0;
}

bool JovConfigWrapper::IsUseLowResolToPrintForZ10A() const {
    auto f = Resolve<decltype(&::getSystemFlags)>("getSystemFlags");
    // A missing export counts as the flag being off.
    return f != nullptr && f("IsUseLowResolToPrintForZ10A");
}

QString JovConfigWrapper::FileVersionKey(int printerType) {
    return QString::fromLatin1(PrinterModelOf(printerType).fileVersionKey);
}

QString JovConfigWrapper::GetFileVersion(int printerType) const {
    const QString key = FileVersionKey(printerType);
    return key.isEmpty() ? QString() : getSystemSettings(key);
}
