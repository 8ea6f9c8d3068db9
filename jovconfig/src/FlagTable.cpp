/*
 * Searches its flags from the front, so for a duplicate key the first entry is both read and
 * written.
 */
#include "FlagTable.h"

namespace JovConfig {

int FlagTable::FindIndex(std::string_view key) const {
    for (std::size_t i = 0; i < flags_.size(); ++i) {
        if (flags_[i].key == key) return static_cast<int>(i);
    }
    return -1;
}

bool FlagTable::Get(std::string_view key) const {
    int i = FindIndex(key);
    return i >= 0 && flags_[static_cast<std::size_t>(i)].value != 0;
}

bool FlagTable::Set(std::string_view key, int value) {
    int i = FindIndex(key);
    if (i < 0) return false;
    // The mask turns 256 into 0, which Get then reports as false.
    flags_[static_cast<std::size_t>(i)].value = static_cast<std::uint8_t>(value & 0xFF);
    return true;
}

}  // namespace JovConfig
