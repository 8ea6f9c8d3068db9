/*
 * Fills and searches one vocabulary, keeping the name array and the lookup map in step.
 */
#include "NameTable.h"

namespace JovResin {

NameTable::NameTable(std::vector<std::string> mapped, std::vector<std::string> arrayOnly)
    : names_(std::move(mapped)) {
    // Runs before the array-only names are appended, which keeps those out of the map. For a
    // duplicate name emplace keeps the first index.
    for (int i = 0; i < static_cast<int>(names_.size()); ++i) indices_.emplace(names_[i], i);
    for (auto& name : arrayOnly) names_.push_back(std::move(name));
}

std::optional<int> NameTable::Find(std::string_view name) const {
    auto it = indices_.find(name);
    if (it == indices_.end()) return std::nullopt;
    return it->second;
}

const std::string& NameTable::Name(int index) const {
    static const std::string& kNone = *new std::string();  // never destroyed, as the tables
    if (index < 0 || index >= Size()) return kNone;
    return names_[static_cast<std::size_t>(index)];
}

}  // namespace JovResin
