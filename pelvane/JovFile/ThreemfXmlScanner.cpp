#include "JovFile/ThreemfXmlScanner.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/// A tag name longer than this is none of the names asked for.
constexpr std::size_t kMostNameBytes = 1024;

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
/// one of XML's own.
std::optional<std::string> Decode(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '&') {
            out += value[i];
            continue;
        }
        const std::size_t semicolon = value.find(';', i);
        if (semicolon == std::string_view::npos) return std::nullopt;
        const std::string_view name = value.substr(i + 1, semicolon - i - 1);
        i = semicolon;
        static constexpr std::pair<std::string_view, char> kNamed[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        const auto named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                        [&](const auto& entry) { return entry.first == name; });
        if (named != std::end(kNamed)) {
            out += named->second;
            continue;
        }
        if (name.size() < 2 || name[0] != '#') return std::nullopt;
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        std::uint32_t code = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        if (error != std::errc() || end != digits.data() + digits.size() || code > 0x10FFFF)
            return std::nullopt;
        AppendUtf8(code, out);
    }
    return out;
}

}  // namespace

ThreemfXmlScanner::ThreemfXmlScanner(std::vector<std::string> localNames, TagHandler handler)
    : names_(std::move(localNames)), handler_(std::move(handler)) {}

ThreemfXmlScanner::ThreemfXmlScanner(TagHandler handler)
    : everyTag_(true), handler_(std::move(handler)) {}

void ThreemfXmlScanner::StartBody() {
    if (tag_.empty() || tag_ == "/") {
        state_ = State::kSkip;
        return;
    }
    if (tag_[0] == '!') {
        // Document type declarations are refused; other declarations skipped.
        state_ = tag_.rfind("!DOCTYPE", 0) == 0 ? State::kFailed : State::kSkip;
        return;
    }
    if (tag_[0] == '?') {
        state_ = State::kSkip;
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

bool ThreemfXmlScanner::EndTag() {
    const std::size_t nameEnd = tag_.find(' ');
    const bool isEnd = tag_[0] == '/';
    std::string_view name = std::string_view(tag_).substr(isEnd ? 1 : 0, nameEnd - (isEnd ? 1 : 0));
    const std::size_t colon = name.rfind(':');
    if (colon != std::string_view::npos) name = name.substr(colon + 1);
    std::string_view body = std::string_view(tag_).substr(nameEnd + 1);
    while (!body.empty() && IsSpace(body.back())) body.remove_suffix(1);
    Tag tag;
    tag.localName = name;
    tag.isEnd = isEnd;
    tag.isEmpty = !isEnd && !body.empty() && body.back() == '/';
    if (tag.isEmpty) body.remove_suffix(1);
    tag.attributes = body;
    return handler_(tag);
}

bool ThreemfXmlScanner::Feed(const char* data, std::size_t size) {
    const char* p = data;
    const char* const end = data + size;
    while (p < end) {
        switch (state_) {
            case State::kFailed:
                return false;
            case State::kText: {
                const void* open = std::memchr(p, '<', std::size_t(end - p));
                if (!open) return true;
                p = static_cast<const char*>(open) + 1;
                tag_.clear();
                state_ = State::kName;
                break;
            }
            case State::kName: {
                const char c = *p;
                if (IsSpace(c) || c == '>' || (c == '/' && !tag_.empty())) {
                    StartBody();  // the character is taken by the next state
                    break;
                }
                tag_ += c;
                ++p;
                if (tag_[0] != '!') {
                    if (tag_.size() > kMostNameBytes) state_ = State::kSkip;
                } else if (tag_ == "!--") {
                    state_ = State::kComment;
                    closing_ = 0;
                } else if (tag_ == "![CDATA[") {
                    state_ = State::kCData;
                    closing_ = 0;
                } else if (tag_.size() > kMostNameBytes) {
                    state_ = tag_[0] == '!' && tag_.rfind("!DOCTYPE", 0) == 0 ? State::kFailed
                                                                              : State::kSkip;
                }
                break;
            }
            case State::kBody: {
                const char c = *p++;
                if (quote_) {
                    if (c == quote_) quote_ = 0;
                } else if (c == '"' || c == '\'') {
                    quote_ = c;
                } else if (c == '>') {
                    state_ = EndTag() ? State::kText : State::kFailed;
                    break;
                }
                tag_ += c;
                if (tag_.size() > kMostTagBytes) state_ = State::kFailed;
                break;
            }
            case State::kSkip: {
                // The hot path: the vertices and triangles of a mesh.
                for (; p < end; ++p) {
                    if (quote_) {
                        // An attribute value: straight to its closing quote.
                        const void* close = std::memchr(p, quote_, std::size_t(end - p));
                        if (!close) {
                            p = end;
                            break;
                        }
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
    return state_ != State::kFailed;
}

bool ThreemfXmlScanner::Finish() const {
    return state_ == State::kText;
}

std::optional<std::string> ThreemfXmlScanner::Attribute(std::string_view attributes,
                                                        std::string_view name) {
    std::size_t i = 0;
    const std::size_t n = attributes.size();
    const auto skipSpace = [&] {
        while (i < n && IsSpace(attributes[i])) ++i;
    };
    for (;;) {
        skipSpace();
        if (i >= n) return std::nullopt;
        const std::size_t nameStart = i;
        while (i < n && !IsSpace(attributes[i]) && attributes[i] != '=') ++i;
        const std::string_view attribute = attributes.substr(nameStart, i - nameStart);
        skipSpace();
        if (i >= n || attributes[i] != '=') return std::nullopt;
        ++i;
        skipSpace();
        if (i >= n || (attributes[i] != '"' && attributes[i] != '\'')) return std::nullopt;
        const char quote = attributes[i++];
        const std::size_t close = attributes.find(quote, i);
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view value = attributes.substr(i, close - i);
        i = close + 1;
        if (attribute == name) return Decode(value);
    }
}
