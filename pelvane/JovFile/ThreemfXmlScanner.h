#pragma once
// A quick streaming look at the tags of an XML part, for the checks made
// before lib3mf reads a package: only the start and end tags whose local
// name (after any prefix) is one of the names asked for reach the handler,
// with their attribute text; all other content is passed over without being
// kept. Comments, CDATA sections and processing instructions are skipped;
// a document type declaration makes the part unusable (packages carry none,
// and entities could change what the tags say). A strict scan, for a read
// that stands in for lib3mf's, also gives each name its namespace and takes
// only what it can read as lib3mf reads it (see Strict).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ThreemfXmlScanner {
  public:
    struct Tag {
        std::string_view localName;
        /// The namespace of the name in a strict scan; empty otherwise, and
        /// for a name in no namespace.
        std::string_view namespaceUri;
        /// Everything between the name and the closing ">" (or "/>").
        std::string_view attributes;
        bool isEnd = false;
        /// A start tag closed by "/>".
        bool isEmpty = false;
    };
    /// false stops the scan: the part is unusable.
    using TagHandler = std::function<bool(const Tag& tag)>;

    ThreemfXmlScanner(std::vector<std::string> localNames, TagHandler handler);
    /// Every start and end tag reaches the handler.
    explicit ThreemfXmlScanner(TagHandler handler);

    /// Every start and end tag reaches the handler, with its namespace. The
    /// prefixes are those the root element declares (xmlns, xmlns:prefix),
    /// the same for the whole part; the part is unusable at anything else
    /// the scan cannot take as lib3mf takes it: a namespace declaration on
    /// another element (lib3mf does not scope them), an undeclared prefix,
    /// a name that is no qualified name, an end tag with more than its
    /// name (even a space), "/" not right before the ">" of a start tag, a
    /// CDATA section, a
    /// declaration other than a comment, and a processing instruction
    /// other than an XML declaration of UTF-8 at the very start.
    static ThreemfXmlScanner Strict(TagHandler handler);

    /// In a strict scan, the namespace the root element declares for
    /// prefix ("" for the default namespace, "xml" is predefined); none for
    /// an undeclared prefix.
    std::optional<std::string_view> NamespaceOf(std::string_view prefix) const;

    /// The next bytes of the part, in any split. False once the part is
    /// unusable (the handler said so, a document type declaration, or a tag
    /// asked for that is longer than kMostTagBytes); later calls stay false.
    bool Feed(const char* data, std::size_t size);
    /// True when the part ended outside any tag, comment or section.
    bool Finish() const;

    /// The decoded value of the attribute name (no prefix) in a tag's
    /// attribute text; none when it is absent or malformed. Character and
    /// the five predefined entity references are decoded.
    static std::optional<std::string> Attribute(std::string_view attributes, std::string_view name);
    /// A raw attribute value decoded as lib3mf decodes it: only the five
    /// predefined entity references; none for any other "&".
    static std::optional<std::string> DecodeStrict(std::string_view value);

    /// Calls take(name, raw value) for every attribute of a tag's attribute
    /// text in order; false when the text is malformed or take refuses.
    template <typename Take>
    static bool ForEachAttribute(std::string_view text, Take&& take);

    static constexpr std::size_t kMostTagBytes = 16u << 20;

  private:
    enum class State { kText, kName, kBody, kSkip, kComment, kCData, kFailed };

    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    /// The tag's name has ended at a character that is not a name character.
    void StartBody();
    bool EndTag();
    /// The strict scan's checks of a whole tag: its name, its end and the
    /// namespace declarations; false makes the part unusable.
    bool CheckStrictTag(std::string_view name, std::string_view body, bool isEnd, Tag& tag);
    bool DeclareNamespaces(std::string_view body);
    bool IsXmlDeclaration(std::string_view body) const;

    std::vector<std::string> names_;
    bool everyTag_ = false;
    bool strict_ = false;
    TagHandler handler_;
    State state_ = State::kText;
    std::string tag_;
    char quote_ = 0;
    /// Characters of the closing sequence of a comment or CDATA matched so far.
    int closing_ = 0;
    /// Bytes fed before the current piece, the first three bytes of the part
    /// and where the current tag's "<" stands.
    std::uint64_t fed_ = 0;
    std::string head_;
    std::uint64_t tagStart_ = 0;
    /// The strict scan's namespaces, declared by the root element.
    bool rootSeen_ = false;
    std::string defaultNamespace_;
    std::vector<std::pair<std::string, std::string>> prefixes_;
};

template <typename Take>
bool ThreemfXmlScanner::ForEachAttribute(std::string_view text, Take&& take) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    for (;;) {
        while (i < n && IsSpace(text[i])) ++i;
        if (i >= n) return true;
        const std::size_t nameStart = i;
        while (i < n && !IsSpace(text[i]) && text[i] != '=') ++i;
        const std::string_view name = text.substr(nameStart, i - nameStart);
        while (i < n && IsSpace(text[i])) ++i;
        if (i >= n || text[i] != '=') return false;
        ++i;
        while (i < n && IsSpace(text[i])) ++i;
        if (i >= n || (text[i] != '"' && text[i] != '\'')) return false;
        const char quote = text[i++];
        const std::size_t close = text.find(quote, i);
        if (close == std::string_view::npos) return false;
        if (!take(name, text.substr(i, close - i))) return false;
        i = close + 1;
    }
}
