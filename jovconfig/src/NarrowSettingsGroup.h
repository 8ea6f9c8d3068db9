#pragma once
// A settings group addressed by 8-bit keys and values (the slicer and Wi-Fi
// settings); texts cross byte by byte.
#include <optional>
#include <string>
#include <string_view>

#include "SettingsTable.h"

namespace JovConfig {

class NarrowSettingsGroup {
  public:
    explicit NarrowSettingsGroup(SettingsTable table) : table_(std::move(table)) {}

    /// The value text, or nullopt for an unrecognised key.
    std::optional<std::string> Get(std::string_view key) const;
    /// 0 stored; -1 unrecognised key or a number that cannot be read.
    int Set(std::string_view key, std::string_view value);

    /// The slicer settings and the Wi-Fi settings with their initial values.
    static NarrowSettingsGroup SlicerSettings();
    static NarrowSettingsGroup WifiSettings();

  private:
    SettingsTable table_;
};

}  // namespace JovConfig
