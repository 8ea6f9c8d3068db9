#pragma once
// The system settings: wide texts, ints and reals by key, initialised from
// the environment values, plus values worked out on every read.
#include <optional>
#include <string>
#include <string_view>

#include "SettingsTable.h"
#include "SystemEnvironment.h"

namespace JovConfig {

class ConfigContext;

class SystemSettingsGroup {
  public:
    SystemSettingsGroup(const EnvironmentValues& environment, ConfigContext& context);

    /// The value as text, or nullopt for an unrecognised key.
    std::optional<std::u16string> Get(std::u16string_view key) const;
    /// 0 stored, 1 known read-only key, -1 unrecognised key or a number that
    /// cannot be read (the value then stays).
    int Set(std::u16string_view key, std::u16string_view value);

    int SupportedPrinterGroup() const;
    int IntValue(std::u16string_view key) const { return table_.IntValue(key); }
    std::u16string TextValue(std::u16string_view key) const { return table_.TextValue(key); }
    bool HasWow64() const { return hasWow64_; }

  private:
    std::u16string SupportedPrinterNamesByRegistry() const;

    SettingsTable table_;
    bool hasWow64_ = true;
    ConfigContext& context_;
};

}  // namespace JovConfig
