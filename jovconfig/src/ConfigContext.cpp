/*
 * Creates the library's shared objects on first use and hands out references to them. The
 * accessors do no locking, so callers hold ExportMutex() for as long as they use a reference. Some
 * groups need others: the system settings bring up the printer settings, and the collection holder
 * brings up the system settings.
 */
#include "ConfigContext.h"

namespace JovConfig {
namespace {

// The context, the lock and the collections live until the process ends (they
// are never destroyed): the host may call from a thread that outlives main.
std::unique_ptr<ConfigContext>& TheContext() {
    // The extra pointer level lets ResetForTesting swap the context while the holder itself stays.
    static auto* context = new std::unique_ptr<ConfigContext>(std::make_unique<ConfigContext>());
    return *context;
}

}  // namespace

std::recursive_mutex& ExportMutex() {
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

ConfigContext& ConfigContext::Instance() {
    return *TheContext();
}

// Destroys the old context, so references obtained earlier dangle; fetch them again through
// Instance().
void ConfigContext::ResetForTesting(std::optional<EnvironmentValues> environment) {
    std::lock_guard<std::recursive_mutex> lock(ExportMutex());
    TheContext() = std::make_unique<ConfigContext>(std::move(environment));
}

SystemFlagsGroup& ConfigContext::SystemFlags() {
    if (!systemFlags_) systemFlags_ = std::make_unique<SystemFlagsGroup>();
    return *systemFlags_;
}

SystemSettingsGroup& ConfigContext::SystemSettings() {
    if (!systemSettings_) {
        // The firmware values read the printer settings, so they come first.
        PrinterSettings();
        // systemSettings_ is still null while this constructor runs, so calling SystemSettings()
        // on the context from inside it would recurse without end.
        systemSettings_ = std::make_unique<SystemSettingsGroup>(
            environment_ ? *environment_ : SystemEnvironment::Probe(), *this);
    }
    return *systemSettings_;
}

PrinterSettingsGroup& ConfigContext::PrinterSettings() {
    if (!printerSettings_) printerSettings_ = std::make_unique<PrinterSettingsGroup>(*this);
    return *printerSettings_;
}

FlagTable& ConfigContext::SlicerFlags() {
    if (!slicerFlags_) {
        // These starting values return after a reset, since the flags live in the context.
        slicerFlags_ = std::make_unique<FlagTable>(std::initializer_list<FlagTable::Flag>{
            {"IsAllowedLowResolResin", 1}, {"IsStlBroken", 0}});
    }
    return *slicerFlags_;
}

NarrowSettingsGroup& ConfigContext::SlicerSettings() {
    if (!slicerSettings_) {
        slicerSettings_ =
            std::make_unique<NarrowSettingsGroup>(NarrowSettingsGroup::SlicerSettings());
    }
    return *slicerSettings_;
}

FlagTable& ConfigContext::WifiFlags() {
    if (!wifiFlags_) {
        wifiFlags_ = std::make_unique<FlagTable>(std::initializer_list<FlagTable::Flag>{
            {"IsWireless", 0}, {"USBIsConnected", 0}, {"WifiIsConnected", 0}});
    }
    return *wifiFlags_;
}

NarrowSettingsGroup& ConfigContext::WifiSettings() {
    if (!wifiSettings_) {
        wifiSettings_ = std::make_unique<NarrowSettingsGroup>(NarrowSettingsGroup::WifiSettings());
    }
    return *wifiSettings_;
}

ModelCollectionHolder& ConfigContext::Collections() {
    if (!collections_) {
        // The argument is evaluated first and may itself create the system and printer settings.
        collections_ = std::make_unique<ModelCollectionHolder>(SupportedPrinterGroup());
    }
    return *collections_;
}

}  // namespace JovConfig
