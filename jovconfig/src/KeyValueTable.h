#pragma once
// The in-memory key/value table: wide keys compared code unit by code unit.
#include <map>
#include <optional>
#include <string>

namespace JovConfig {

class KeyValueTable {
  public:
    void Set(const std::u16string& key, std::u16string value) { entries_[key] = std::move(value); }
    std::optional<std::u16string> Find(const std::u16string& key) const;

    /// "1", "yes", "true" are true, "0", "no", "false" false; anything else
    /// and a missing entry give defaultValue.
    bool GetBool(const std::u16string& key, bool defaultValue) const;
    /// The entry read like std::stoi; defaultValue when missing, not a
    /// number or outside the int range.
    int GetInteger(const std::u16string& key, int defaultValue) const;
    /// The entry up to its first zero character, or defaultValue.
    std::u16string GetString(const std::u16string& key, const std::u16string& defaultValue) const;

  private:
    std::map<std::u16string, std::u16string> entries_;
};

}  // namespace JovConfig
