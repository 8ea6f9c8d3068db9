/*
 * Scans XML that arrives in pieces of any size and hands the wanted tags to a handler, holding no
 * more than the current tag's text. Feed is a state machine whose state lasts between calls: it
 * gathers a name, StartBody decides whether the rest is collected, skipped or refused, and EndTag
 * splits the collected text and calls the handler. Strict mode sends every element tag through
 * CheckStrictTag, which resolves prefixes against the namespaces declared on the root. Pieces must
 * be fed in order, and Finish is asked after the last one.
 */
#include "JovFile/ThreemfXmlScanner.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

namespace {

/// A tag name longer than this is none of the names asked for.
constexpr std::size_t kMostNameBytes = 1024;

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

// Bytes from 0x80 up are taken as they are, so names with UTF-8 letters pass without being
// decoded. A colon is no name character here; callers split the prefix off first.
bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool IsNameCharacter(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

/// A name without a colon.
bool IsLocalName(std::string_view name) {
    // The empty test must come first: name[0] and begin() + 1 both need at least one character.
    if (name.empty() || !IsNameStart(name[0])) return false;
    return std::all_of(name.begin() + 1, name.end(), IsNameCharacter);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char can hold, hence the
               // casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Expects a code of at most 0x10FFFF, which Decode checks. For example 0xE9 gives the bytes C3 A9,
// since 0xE9 >> 6 is 3 and its low six bits are 0x29; 0x20AC takes three bytes, E2 82 AC.
void AppendUtf8(std::uint32_t code, std::string& out) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

/// The value with its references decoded; none for a reference that is not
/// one of XML's own (or not a predefined entity, without characters).
std::optional<std::string> Decode(std::string_view value, bool characters) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '&') {
            out += value[i];
            continue;
        }
        const std::size_t semicolon = value.find(';', i);
        // A lone "&" with no semicolon after it fails the whole value.
        if (semicolon == std::string_view::npos) return std::nullopt;
        const std::string_view name = value.substr(i + 1, semicolon - i - 1);
        // Set before either branch, so that the loop's ++i steps past the reference. What was
        // decoded is not read again: "&amp;lt;" gives "&lt;", not "<".
        i = semicolon;
        static constexpr std::pair<std::string_view, char> kNamed[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        const auto named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                        [&](const auto& entry) { return entry.first == name; });
        if (named != std::end(kNamed)) {
            out += named->second;
            continue;
        }
        // The size test rules out a bare "#", so name[1] below can be read.
        if (!characters || name.size() < 2 || name[0] != '#') return std::nullopt;
        const bool hex = name[1] == 'x';
        // "#x41" leaves "41" for base 16 and "#65" leaves "65" for base 10; both give 65, the
        // letter A.
        const std::string_view digits = name.substr(hex ? 2 : 1);
        std::uint32_t code = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        // from_chars reports an error for no digits ("#x") and for a number too large for 32 bits;
        // the end test refuses trailing text, as in "#6a".
        if (error != std::errc() || end != digits.data() + digits.size() || code > 0x10FFFF)
            return std::nullopt;
        AppendUtf8(code, out);
    }
    return out;
}

}  // namespace

// The names are compared without prefix, so "vertex" also matches "m:vertex".
ThreemfXmlScanner::ThreemfXmlScanner(std::vector<std::string> localNames, TagHandler handler)
    : names_(std::move(localNames)), handler_(std::move(handler)) {}

ThreemfXmlScanner::ThreemfXmlScanner(TagHandler handler)
    : everyTag_(true), handler_(std::move(handler)) {}

// Built on the constructor that takes every tag, because a skipped tag never gets to
// CheckStrictTag.
ThreemfXmlScanner ThreemfXmlScanner::Strict(TagHandler handler) {
    ThreemfXmlScanner scanner(std::move(handler));
    scanner.strict_ = true;
    return scanner;
}

// No value means the prefix is undeclared: CheckStrictTag then refuses the tag, whereas
// DeclareNamespaces needs exactly that answer to accept a new prefix. An empty prefix always gets
// an answer.
std::optional<std::string_view> ThreemfXmlScanner::NamespaceOf(std::string_view prefix) const {
    if (prefix.empty()) return std::string_view(defaultNamespace_);
    if (prefix == "xml") return kXmlNamespace;
    for (const auto& [declared, uri] : prefixes_) {
        if (declared == prefix) return std::string_view(uri);
    }
    return std::nullopt;
}

// Runs once the name is complete, with the character that ended it still unread. Each path sets
// the next state, and only kBody collects the rest of the tag.
void ThreemfXmlScanner::StartBody() {
    // Covers "<>", "< " and "</>", and makes sure that tag_[0] below exists.
    if (tag_.empty() || tag_ == "/") {
        state_ = strict_ ? State::kFailed : State::kSkip;
        return;
    }
    if (tag_[0] == '!') {
        // Document type declarations are refused; other declarations skipped.
        state_ = strict_ || tag_.rfind("!DOCTYPE", 0) == 0 ? State::kFailed : State::kSkip;
        return;
    }
    if (tag_[0] == '?') {
        // Only the XML declaration, and only as the part's first bytes.
        const bool first = tagStart_ == 0 || (tagStart_ == 3 && head_ == "\xEF\xBB\xBF");
        if (!strict_) {
            state_ = State::kSkip;
        } else if (tag_ == "?xml" && first) {
            // The same end mark that element names get, since EndTag looks for it here too.
            tag_ += ' ';
            state_ = State::kBody;
        } else {
            state_ = State::kFailed;
        }
        return;
    }
    const std::string_view name = std::string_view(tag_).substr(tag_[0] == '/' ? 1 : 0);
    const std::size_t colon = name.rfind(':');
    const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
    const bool wanted = everyTag_ || std::find(names_.begin(), names_.end(), local) != names_.end();
    if (!wanted) {
        state_ = State::kSkip;
        return;
    }
    // The name is kept in front of the body; a space marks where it ends.
    tag_ += ' ';
    state_ = State::kBody;
}

// For <m:object id="1"/> tag_ holds the name, the added space and then the body with its own
// leading space. The handler gets the local name "object", isEmpty set, and attributes without the
// closing slash.
bool ThreemfXmlScanner::EndTag() {
    // The first space is the added one, because white space ends a name in Feed.
    const std::size_t nameEnd = tag_.find(' ');
    const bool isEnd = tag_[0] == '/';
    std::string_view name = std::string_view(tag_).substr(isEnd ? 1 : 0, nameEnd - (isEnd ? 1 : 0));
    std::string_view body = std::string_view(tag_).substr(nameEnd + 1);
    Tag tag;
    if (strict_) {
        // The declaration is checked but not passed to the handler.
        if (tag_[0] == '?') return IsXmlDeclaration(body);
        // Has to run while the name still carries its prefix, which is cut off below.
        if (!CheckStrictTag(name, body, isEnd, tag)) return false;
    }
    const std::size_t colon = name.rfind(':');
    if (colon != std::string_view::npos) name = name.substr(colon + 1);
    while (!body.empty() && IsSpace(body.back())) body.remove_suffix(1);
    tag.localName = name;
    tag.isEnd = isEnd;
    // Trailing white space is gone by now, and a slash inside a value is followed by its quote, so
    // a last "/" really closes the element.
    tag.isEmpty = !isEnd && !body.empty() && body.back() == '/';
    if (tag.isEmpty) body.remove_suffix(1);
    tag.attributes = body;
    // A false from the handler becomes kFailed in Feed, so a handler can end the scan.
    return handler_(tag);
}

bool ThreemfXmlScanner::CheckStrictTag(std::string_view name, std::string_view body, bool isEnd,
                                       Tag& tag) {
    // Split at the first colon, so a name with two fails: "a:b:c" leaves "b:c", which is no local
    // name.
    const std::size_t colon = name.find(':');
    const std::string_view prefix =
        colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
    const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
    if ((colon != std::string_view::npos && !IsLocalName(prefix)) || !IsLocalName(local))
        return false;
    // lib3mf takes a space before the ">" of an end tag into the name.
    if (isEnd && !body.empty()) return false;
    // The length of the body without its trailing white space.
    std::size_t last = body.size();
    while (last > 0 && IsSpace(body[last - 1])) --last;
    if (!isEnd) {
        // "/" only right before the ">".
        if (last > 0 && body[last - 1] == '/' && last != body.size()) return false;
        // The first start tag counts as the root and may declare namespaces; on later tags an
        // attribute whose name begins with "xmlns" fails. The plain search comes first so that a
        // tag without that text costs no walk over its attributes; the walk then tells a name from
        // a value that merely contains it.
        if (!rootSeen_) {
            rootSeen_ = true;
            if (!DeclareNamespaces(body.substr(0, last))) return false;
        } else if (body.find("xmlns") != std::string_view::npos &&
                   !ForEachAttribute(body.substr(0, last - (last > 0 && body[last - 1] == '/')),
                                     [](std::string_view attribute, std::string_view) {
                                         return attribute.substr(0, 5) != "xmlns";
                                     })) {
            return false;
        }
    }
    // Looked up after the declarations are read, so that the root can use a prefix it declares
    // itself.
    const std::optional<std::string_view> uri = NamespaceOf(prefix);
    if (!uri) return false;
    tag.namespaceUri = *uri;
    return true;
}

bool ThreemfXmlScanner::DeclareNamespaces(std::string_view body) {
    // The caller has trimmed the white space, so an empty element's slash is the last character.
    if (!body.empty() && body.back() == '/') body.remove_suffix(1);
    bool defaultDeclared = false;
    return ForEachAttribute(body, [&](std::string_view name, std::string_view value) {
        if (name.substr(0, 5) != "xmlns") return true;
        // A namespace is taken as written: no references in it.
        if (value.find('&') != std::string_view::npos) return false;
        if (name == "xmlns") {
            if (defaultDeclared) return false;
            defaultDeclared = true;
            defaultNamespace_ = value;
            return true;
        }
        // "xmlns" alone was handled above, so the name has a sixth character; something like
        // "xmlnsa" is refused.
        if (name[5] != ':') return false;
        const std::string_view prefix = name.substr(6);
        // The last test finds a prefix that is already declared, so the same one cannot be bound
        // twice. An empty value is refused for a prefix, though the default namespace may have
        // one.
        if (!IsLocalName(prefix) || prefix == "xml" || prefix == "xmlns" || value.empty() ||
            NamespaceOf(prefix))
            return false;
        prefixes_.emplace_back(prefix, value);
        return true;
    });
}

// For <?xml version="1.0"?> the body ends with the "?", which must stand right before the ">"
// because nothing is trimmed here. Beyond that only the three known attribute names pass, and the
// encoding may be written in any case.
bool ThreemfXmlScanner::IsXmlDeclaration(std::string_view body) const {
    // The part is read as UTF-8: a declaration of another encoding is
    // refused.
    if (body.empty() || body.back() != '?') return false;
    body.remove_suffix(1);
    return ForEachAttribute(body, [](std::string_view name, std::string_view value) {
        if (value.find('&') != std::string_view::npos) return false;
        if (name == "encoding") return EqualsIgnoringCase(value, "utf-8");
        return name == "version" || name == "standalone";
    });
}

// Returns false from the first failure on. Everything that has to outlast a piece, such as an open
// quote or a half-read name, is kept in members, so a piece may end anywhere.
bool ThreemfXmlScanner::Feed(const char* data, std::size_t size) {
    const char* p = data;
    const char* const end = data + size;
    // Gathers the first three bytes even when they arrive one at a time.
    if (head_.size() < 3) head_.append(data, std::min<std::size_t>(size, 3 - head_.size()));
    const std::uint64_t fedBefore = fed_;
    fed_ += size;
    while (p < end) {
        switch (state_) {
            case State::kFailed:
                return false;
            case State::kText: {
                const void* open = std::memchr(p, '<', std::size_t(end - p));
                if (!open) return true;
                // An offset in the whole input: with 100 bytes fed before, a "<" at index 5 of
                // this piece gives 105.
                tagStart_ = fedBefore + std::uint64_t(static_cast<const char*>(open) - data);
                p = static_cast<const char*>(open) + 1;
                tag_.clear();
                state_ = State::kName;
                break;
            }
            case State::kName: {
                // Names starting with "!" go on byte by byte below, because "!--" and "![CDATA["
                // must be recognised at once: their content may follow without a space. The first
                // character also goes that way, as tag_ is still empty.
                if (!tag_.empty() && tag_[0] != '!') {
                    // The rest of an element's name at once, up to the limit.
                    const char* const run = p;
                    // Lets in at most one byte beyond the limit, enough to notice an overlong name
                    // without storing all of it.
                    const char* const stop =
                        p + std::min<std::size_t>(std::size_t(end - p),
                                                  kMostNameBytes + 1 - tag_.size());
                    while (p < stop && !IsSpace(*p) && *p != '>' && *p != '/') ++p;
                    tag_.append(run, std::size_t(p - run));
                    // Within the limit, p < end means that the ending character was found.
                    // Otherwise the piece ran out and the name may go on in the next one, so the
                    // state stays.
                    if (tag_.size() > kMostNameBytes)
                        state_ = strict_ ? State::kFailed : State::kSkip;
                    else if (p < end)
                        StartBody();
                    break;
                }
                const char c = *p;
                // A slash ends a name only after at least one character, so the one in "</name" is
                // kept and marks an end tag.
                if (IsSpace(c) || c == '>' || (c == '/' && !tag_.empty())) {
                    StartBody();  // the character is taken by the next state
                    break;
                }
                tag_ += c;
                ++p;
                if (tag_[0] != '!') {
                    if (tag_.size() > kMostNameBytes)
                        state_ = strict_ ? State::kFailed : State::kSkip;
                } else if (tag_ == "!--") {
                    // The count starts at 0 so that the opening dashes do not count towards the
                    // end: "<!-->" leaves the comment open.
                    state_ = State::kComment;
                    closing_ = 0;
                } else if (tag_ == "![CDATA[") {
                    state_ = strict_ ? State::kFailed : State::kCData;
                    closing_ = 0;
                } else if (tag_.size() > kMostNameBytes) {
                    state_ = tag_[0] == '!' && tag_.rfind("!DOCTYPE", 0) == 0 ? State::kFailed
                                                                              : State::kSkip;
                }
                break;
            }
            case State::kBody: {
                // The attribute text up to the tag's ">", taken at once.
                const char* const run = p;
                // A ">" inside quotes belongs to the value and does not end the tag; only the same
                // kind of quote closes it.
                for (; p < end; ++p) {
                    const char c = *p;
                    if (quote_) {
                        if (c == quote_) quote_ = 0;
                    } else if (c == '"' || c == '\'') {
                        quote_ = c;
                    } else if (c == '>') {
                        break;
                    }
                }
                tag_.append(run, std::size_t(p - run));
                // Tested after each piece is added, so a tag that never ends cannot keep growing
                // over many calls.
                if (tag_.size() > kMostTagBytes) {
                    state_ = State::kFailed;
                } else if (p < end) {
                    // Steps over the ">" before the state changes, so that the text state starts
                    // behind the tag.
                    ++p;
                    state_ = EndTag() ? State::kText : State::kFailed;
                }
                break;
            }
            case State::kSkip: {
                // The hot path: the vertices and triangles of a mesh.
                for (; p < end; ++p) {
                    if (quote_) {
                        // An attribute value: straight to its closing quote.
                        const void* close = std::memchr(p, quote_, std::size_t(end - p));
                        if (!close) {
                            // The quote goes on in the next piece; quote_ stays set so that the
                            // search resumes there.
                            p = end;
                            break;
                        }
                        // p now stands on the closing quote, and the loop's ++p moves past it.
                        p = static_cast<const char*>(close);
                        quote_ = 0;
                        continue;
                    }
                    const char c = *p;
                    if (c == '"' || c == '\'') {
                        quote_ = c;
                    } else if (c == '>') {
                        ++p;
                        state_ = State::kText;
                        break;
                    }
                }
                break;
            }
            case State::kComment:
            case State::kCData: {
                const char mark = state_ == State::kComment ? '-' : ']';
                for (; p < end; ++p) {
                    const char c = *p;
                    // Two or more marks in a row must come right before the ">": "-->" and "--->"
                    // end a comment, "->" does not. The count is a member, so the marks may be
                    // spread over two pieces.
                    if (c == '>' && closing_ >= 2) {
                        ++p;
                        state_ = State::kText;
                        break;
                    }
                    closing_ = c == mark ? closing_ + 1 : 0;
                }
                break;
            }
        }
    }
    // The last byte may itself have caused the failure, and the loop then ends before it sees that
    // state.
    return state_ != State::kFailed;
}

// False when the input broke off inside a tag, a comment or a CDATA section, or when the scan
// failed.
bool ThreemfXmlScanner::Finish() const {
    return state_ == State::kText;
}

std::optional<std::string> ThreemfXmlScanner::Attribute(std::string_view attributes,
                                                        std::string_view name) {
    std::optional<std::string_view> raw;
    ForEachAttribute(attributes, [&](std::string_view attribute, std::string_view value) {
        if (attribute == name) raw = value;
        // Ends the walk at the first match. The walk's own result is not used, since raw already
        // tells whether the name was found.
        return !raw;
    });
    // No value can thus mean two things: the attribute is absent, or Decode refused a reference in
    // it.
    if (!raw) return std::nullopt;
    return Decode(*raw, true);
}

// Takes only the five named entities: "&amp;" is decoded, while "&#65;" gives no value.
std::optional<std::string> ThreemfXmlScanner::DecodeStrict(std::string_view value) {
    return Decode(value, false);
}
