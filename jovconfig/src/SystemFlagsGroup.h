#pragma once
// The system flags: stored one-byte flags plus four worked out on each read.
#include <string_view>

#include "FlagTable.h"

namespace JovConfig {

class SystemSettingsGroup;

class SystemFlagsGroup {
  public:
    SystemFlagsGroup();

    /// The flag; false for an unrecognised key. The memory flag reads the
    /// stored memory figures of settings.
    bool Get(std::string_view key, const SystemSettingsGroup& settings) const;
    /// 0 stored (low byte), -1 for a computed or unrecognised key.
    int Set(std::string_view key, int value);
    /// Internal writes (the printer settings set "IsModelSupported").
    void SetStored(std::string_view key, int value) { flags_.Set(key, value); }

    static bool IsComputed(std::string_view key);

  private:
    FlagTable flags_;
};

}  // namespace JovConfig
