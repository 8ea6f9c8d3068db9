/*
 * Keeps a flat list of settings and moves each value between its typed slot and its text form. The
 * factory functions fill one slot of a field and set its kind; that kind later decides which slot
 * Format prints and which one Write parses into. Read and Write serve callers that work in texts,
 * and Write honours access rights, while the typed getters and setters go straight to a slot and
 * check neither kind nor access.
 */
#include "SettingsTable.h"

#include <cstdint>
#include <string>

#include "Text.h"
#include "platform/Numbers.h"

namespace JovConfig {

SettingsTable::Field SettingsTable::Text(std::u16string key, std::u16string initial,
                                         Access access) {
    Field f;
    f.key = std::move(key);
    f.kind = Kind::Text;
    f.access = access;
    f.text = std::move(initial);
    return f;
}

SettingsTable::Field SettingsTable::Int(std::u16string key, int initial, Access access) {
    Field f;
    f.key = std::move(key);
    f.kind = Kind::Int;
    f.access = access;
    f.number = initial;
    return f;
}

SettingsTable::Field SettingsTable::Unsigned(std::u16string key, int initial) {
    // Shares the number slot with Int, so both parse alike in Write and differ only when
    // formatted.
    Field f = Int(std::move(key), initial);
    f.kind = Kind::Unsigned;
    return f;
}

SettingsTable::Field SettingsTable::Real(std::u16string key, double initial) {
    Field f;
    f.key = std::move(key);
    f.kind = Kind::Real;
    f.real = initial;
    return f;
}

SettingsTable::Field SettingsTable::Bool(std::u16string key, bool initial) {
    Field f;
    f.key = std::move(key);
    f.kind = Kind::Bool;
    f.flag = initial;
    return f;
}

const SettingsTable::Field* SettingsTable::Find(std::u16string_view key) const {
    for (const auto& f : fields_) {
        // The first match wins, and Add does not look for duplicates, so a second field with the
        // same key is never reached.
        if (f.key == key) return &f;
    }
    return nullptr;
}

SettingsTable::Field* SettingsTable::Find(std::u16string_view key) {
    for (auto& f : fields_) {
        if (f.key == key) return &f;
    }
    return nullptr;
}

std::u16string SettingsTable::Format(const Field& field) {
    switch (field.kind) {
        case Kind::Text:
            return field.text;
        case Kind::Int:
            return text::Widen(std::to_string(field.number));
        case Kind::Unsigned:
            // A stored -1 goes out as 4294967295.
            return text::Widen(std::to_string(static_cast<std::uint32_t>(field.number)));
        case Kind::Real:
            return text::Widen(jov::platform::FormatFixed6(field.real));
        case Kind::Bool:
            return field.flag ? u"True" : u"False";
    }
    return {};
}

std::optional<std::u16string> SettingsTable::Read(std::u16string_view key) const {
    const Field* f = Find(key);
    if (!f) return std::nullopt;
    return Format(*f);
}

SettingsTable::SetResult SettingsTable::Write(std::u16string_view key, std::u16string_view value) {
    Field* f = Find(key);
    // A GetOnly field answers exactly like a missing key here, though Read still returns it.
    if (!f || f->access == Access::GetOnly) return SetResult::Unknown;
    if (f->access == Access::ReadOnly) return SetResult::ReadOnly;
    switch (f->kind) {
        case Kind::Text:
            f->text.assign(value);
            break;
        case Kind::Int:
        case Kind::Unsigned: {
            auto v = jov::platform::ParseLeadingInt(value);
            if (!v) return SetResult::Unconvertible;
            f->number = *v;
            break;
        }
        case Kind::Real: {
            auto v = jov::platform::ParseLeadingDouble(value);
            if (!v) return SetResult::Unconvertible;
            f->real = *v;
            break;
        }
        case Kind::Bool:
            // Any other text, "true" and "1" included, stores false and still counts as Stored.
            f->flag = value == u"True";
            break;
    }
    return SetResult::Stored;
}

int SettingsTable::IntValue(std::u16string_view key) const {
    const Field* f = Find(key);
    // The kind is not checked: a Real or Bool field from the factories starts out as 0 here, its
    // unused number slot.
    return f ? f->number : 0;
}

std::u16string SettingsTable::TextValue(std::u16string_view key) const {
    const Field* f = Find(key);
    return f ? f->text : std::u16string();
}

void SettingsTable::SetIntValue(std::u16string_view key, int value) {
    // Bypasses access, so library code can update ReadOnly fields; an unknown key is dropped
    // silently.
    if (Field* f = Find(key)) f->number = value;
}

void SettingsTable::SetTextValue(std::u16string_view key, std::u16string value) {
    if (Field* f = Find(key)) f->text = std::move(value);
}

}  // namespace JovConfig
