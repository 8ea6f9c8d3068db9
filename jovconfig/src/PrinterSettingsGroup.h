#pragma once
// The printer settings: the connected and the valid printer, firmware texts,
// scales, laser and timing texts, header sizes and display methods.
#include <optional>
#include <string>
#include <string_view>

#include "SettingsTable.h"

namespace JovConfig {

class ConfigContext;

class PrinterSettingsGroup {
  public:
    explicit PrinterSettingsGroup(ConfigContext& context);

    /// The value as 8-bit text, or nullopt for an unrecognised key.
    std::optional<std::string> Get(std::string_view key) const;
    /// 0 stored; -1 unrecognised key or a number that cannot be read.
    int Set(std::string_view key, std::string_view value);

    int ValidPrinterType() const { return table_.IntValue(u"ValidPrinterType"); }
    std::string ValidPrinterName() const;

  private:
    void ConnectPrinterName(std::string_view name);

    SettingsTable table_;
    ConfigContext& context_;
};

}  // namespace JovConfig
