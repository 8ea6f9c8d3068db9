#pragma once
// A group of named, typed values addressed by key text. Values cross as
// texts: ints are read from the number at the start of the text, reals
// likewise, and both are written back locale-independently. Keys match whole
// and case-sensitively. Wide texts; 8-bit groups widen byte by byte.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace JovConfig {

class SettingsTable {
  public:
    enum class Kind {
        Text,      // stored and read unchanged
        Int,       // read as signed decimal
        Unsigned,  // an int read as the unsigned decimal of its 32 bits
        Real,      // read with six decimals
        Bool,      // set true only by "True"; read "True" or "False"
    };
    enum class Access {
        ReadWrite,
        ReadOnly,  // the setter knows the key and ignores the value
        GetOnly,   // the setter does not know the key
    };
    enum class SetResult { Stored, ReadOnly, Unknown, Unconvertible };

    struct Field {
        std::u16string key;
        Kind kind = Kind::Text;
        Access access = Access::ReadWrite;
        std::u16string text;
        int number = 0;
        double real = 0;
        bool flag = false;
    };

    static Field Text(std::u16string key, std::u16string initial,
                      Access access = Access::ReadWrite);
    static Field Int(std::u16string key, int initial, Access access = Access::ReadWrite);
    static Field Unsigned(std::u16string key, int initial);
    static Field Real(std::u16string key, double initial);
    static Field Bool(std::u16string key, bool initial);

    SettingsTable() = default;
    explicit SettingsTable(std::vector<Field> fields) : fields_(std::move(fields)) {}

    void Add(Field field) { fields_.push_back(std::move(field)); }
    const Field* Find(std::u16string_view key) const;
    Field* Find(std::u16string_view key);

    /// The value as text, or nullopt for an unknown key.
    std::optional<std::u16string> Read(std::u16string_view key) const;
    /// Converts and stores value. A value that cannot be converted leaves the
    /// field unchanged (Unconvertible).
    SetResult Write(std::u16string_view key, std::u16string_view value);

    /// Typed access for the library's own use; unknown keys read as 0 / empty.
    int IntValue(std::u16string_view key) const;
    std::u16string TextValue(std::u16string_view key) const;
    void SetIntValue(std::u16string_view key, int value);
    void SetTextValue(std::u16string_view key, std::u16string value);

    static std::u16string Format(const Field& field);

  private:
    std::vector<Field> fields_;
};

}  // namespace JovConfig
