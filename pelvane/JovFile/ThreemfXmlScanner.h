#pragma once
// A quick streaming look at the tags of an XML part, for the checks made
// before lib3mf reads a package: only the start and end tags whose local
// name (after any prefix) is one of the names asked for reach the handler,
// with their attribute text; all other content is passed over without being
// kept. Comments, CDATA sections and processing instructions are skipped;
// a document type declaration makes the part unusable (packages carry none,
// and entities could change what the tags say).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ThreemfXmlScanner {
  public:
    struct Tag {
        std::string_view localName;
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

    static constexpr std::size_t kMostTagBytes = 16u << 20;

  private:
    enum class State { kText, kName, kBody, kSkip, kComment, kCData, kFailed };

    /// The tag's name has ended at a character that is not a name character.
    void StartBody();
    bool EndTag();

    std::vector<std::string> names_;
    bool everyTag_ = false;
    TagHandler handler_;
    State state_ = State::kText;
    std::string tag_;
    char quote_ = 0;
    /// Characters of the closing sequence of a comment or CDATA matched so far.
    int closing_ = 0;
};
