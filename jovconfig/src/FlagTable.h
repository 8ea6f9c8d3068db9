#pragma once
// A group of named one-byte flags: a set keeps the low eight bits of the
// value, any non-zero byte reads as set. Keys match whole and case-sensitively.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace JovConfig {

class FlagTable {
  public:
    struct Flag {
        std::string key;
        std::uint8_t value = 0;
    };

    FlagTable(std::initializer_list<Flag> flags) : flags_(flags) {}

    bool Has(std::string_view key) const { return FindIndex(key) >= 0; }
    /// The flag, or false for an unknown key.
    bool Get(std::string_view key) const;
    /// Stores the low byte of value; false (nothing changes) for an unknown key.
    bool Set(std::string_view key, int value);

  private:
    int FindIndex(std::string_view key) const;
    std::vector<Flag> flags_;
};

}  // namespace JovConfig
