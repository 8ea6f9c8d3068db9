#pragma once
// The library's process-wide objects, each created on first use.
#include <memory>
#include <mutex>
#include <optional>

#include "FlagTable.h"
#include "KeyValueTable.h"
#include "ModelCollectionHolder.h"
#include "NarrowSettingsGroup.h"
#include "PrinterSettingsGroup.h"
#include "RegistryAccess.h"
#include "SystemEnvironment.h"
#include "SystemFlagsGroup.h"
#include "SystemSettingsGroup.h"

namespace JovConfig {

/// The lock every export takes: the library serves one call at a time.
std::recursive_mutex& ExportMutex();

class ConfigContext {
  public:
    /// The process-wide context. Callers hold ExportMutex().
    static ConfigContext& Instance();
    /// Drops every group so the next use starts from the initial values;
    /// with environment set, the system settings take it instead of probing.
    static void ResetForTesting(std::optional<EnvironmentValues> environment = std::nullopt);

    explicit ConfigContext(std::optional<EnvironmentValues> environment = std::nullopt)
        : environment_(std::move(environment)), registry_(*this) {}
    ConfigContext(const ConfigContext&) = delete;
    ConfigContext& operator=(const ConfigContext&) = delete;

    KeyValueTable& Table() { return table_; }
    RegistryAccess& Registry() { return registry_; }
    SystemFlagsGroup& SystemFlags();
    SystemSettingsGroup& SystemSettings();
    PrinterSettingsGroup& PrinterSettings();
    FlagTable& SlicerFlags();
    NarrowSettingsGroup& SlicerSettings();
    FlagTable& WifiFlags();
    NarrowSettingsGroup& WifiSettings();
    ModelCollectionHolder& Collections();

    int SupportedPrinterGroup() { return SystemSettings().SupportedPrinterGroup(); }

  private:
    std::optional<EnvironmentValues> environment_;
    KeyValueTable table_;
    RegistryAccess registry_;
    std::unique_ptr<SystemFlagsGroup> systemFlags_;
    std::unique_ptr<SystemSettingsGroup> systemSettings_;
    std::unique_ptr<PrinterSettingsGroup> printerSettings_;
    std::unique_ptr<FlagTable> slicerFlags_;
    std::unique_ptr<NarrowSettingsGroup> slicerSettings_;
    std::unique_ptr<FlagTable> wifiFlags_;
    std::unique_ptr<NarrowSettingsGroup> wifiSettings_;
    std::unique_ptr<ModelCollectionHolder> collections_;
};

}  // namespace JovConfig
