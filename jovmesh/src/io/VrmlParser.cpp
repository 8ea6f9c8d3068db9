/*
 * Parses VRML text by recursive descent into nodes from a shared pool. The text first goes through
 * SpaceOutVrmlText, because the token reader splits at blanks and line ends and would otherwise
 * leave braces and commas stuck to words. ParseStatement deals with DEF, USE, PROTO and proto
 * instances and passes the rest to ParseNode, which reads fields and calls ParseStatement again
 * for children. They advance one cursor, so a reader must stop where the next one expects to
 * begin. When a limit is hit, Failed() turns true and the Parse and ParseNode loops end.
 */
#include "VrmlParser.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "TextNumbers.h"

namespace jovmesh::io {
namespace {

constexpr std::size_t kMaxTokenChars = 511;

bool IsSeparator(unsigned char c) {
    return c == 0xFF || c == 9 || c == 10 || c == 13 || c == 32 || c == 44;
}
// A comma is skipped between tokens but does not end one: "1,2" is a single token until
// SpaceOutVrmlText makes it "1 , 2".
bool EndsToken(unsigned char c) {
    return c == 0 || c == 32 || c == 9 || c == 10 || c == 13;
}

float TokenFloat(const std::string& token) {
    return NarrowToFloat(AtofPrefix(token));
}

bool StartsWith(const std::string& token, char c) {
    return !token.empty() && token[0] == c;
}

/// Reads one number token into value; false at the end of the text.
bool ReadOneFloat(VrmlCursor& cursor, float* value) {
    std::string token;
    // At the end of the text the value is not written, so a node keeps its default.
    if (!cursor.Next(&token)) return false;
    *value = TokenFloat(token);
    return true;
}

// Takes the first quoted token without its quotes. An opening bracket before it is passed over; a
// closing one after it is left for ParseNode.
void ReadUrl(VrmlCursor& cursor, std::string* url) {
    std::string token;
    while (cursor.Next(&token)) {
        if (StartsWith(token, ']')) return;
        if (StartsWith(token, '"')) {
            for (char c : token)
                if (c != '"') url->push_back(c);
            return;
        }
    }
}

void ReadRotation(VrmlCursor& cursor, VrmlNode* target, VrmlNode* node) {
    float r[4] = {0, 0, 0, 0};
    for (float& value : r) ReadOneFloat(cursor, &value);
    for (int i = 0; i < 4; ++i) node->rotation[i] = r[i];
    const double x = r[0], y = r[1], z = r[2];
    const double c = std::cos(static_cast<double>(r[3]));
    const double s = std::sin(static_cast<double>(r[3]));
    double* m = target->matrix;
    // Axis and angle in radians become a column-major matrix, a pure rotation when the axis has
    // length 1. For 0 0 1 1.5708, c is about 0 and s about 1, so column 0 is (0, 1, 0): x turns
    // into y.
    m[0] = x * x + (y * y + z * z) * c;
    m[1] = x * y * (1 - c) + z * s;
    m[2] = x * z * (1 - c) - y * s;
    m[3] = 0;
    m[4] = x * y * (1 - c) - z * s;
    m[5] = y * y + (x * x + z * z) * c;
    m[6] = y * z * (1 - c) + x * s;
    m[7] = 0;
    m[8] = x * z * (1 - c) + y * s;
    m[9] = y * z * (1 - c) - x * s;
    m[10] = z * z + (x * x + y * y) * c;
    m[11] = 0;
    m[12] = m[13] = m[14] = 0;
    m[15] = 1;
}

}  // namespace

bool VrmlCursor::Next(std::string* token) {
    if (!position) return false;
    const char* p = position;
    // Blanks and comments can alternate, so this repeats until neither is next. A comment stops at
    // its line end, which the next round skips as a separator.
    for (;;) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c != 0 && IsSeparator(c)) {
            ++p;
        } else if (c == '#') {
            while (*p && *p != '\n' && *p != '\r' && static_cast<unsigned char>(*p) != 0xFF) ++p;
        } else {
            break;
        }
    }
    position = p;
    if (*p == 0) return false;
    token->clear();
    while (!EndsToken(static_cast<unsigned char>(*p))) {
        if (token->size() < kMaxTokenChars) token->push_back(*p);
        ++p;
    }
    position = p;
    return true;
}

bool VrmlCursor::Peek(std::string* token) const {
    VrmlCursor copy = *this;
    return copy.Next(token);
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file) return {};
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return text;
}

// Built in one pass, so a replacement that contains the character itself, like the one for '#', is
// not replaced again.
void ReplaceEveryChar(std::string* text, char character, const std::string& replacement) {
    std::string result;
    result.reserve(text->size());
    for (char c : *text) {
        if (c == character)
            result += replacement;
        else
            result.push_back(c);
    }
    text->swap(result);
}

std::string SpaceOutVrmlText(const std::string& text) {
    std::string result = text;
    // The break before '#' is needed because the token reader sees a comment only at the start of
    // a token.
    ReplaceEveryChar(&result, '#', "\n# ");
    ReplaceEveryChar(&result, '{', "\n{\n");
    ReplaceEveryChar(&result, '}', "\n}\n");
    ReplaceEveryChar(&result, '[', "\n[\n");
    ReplaceEveryChar(&result, ']', "\n]\n");
    ReplaceEveryChar(&result, ',', " , ");
    return result;
}

void ReadFloatTriple(VrmlCursor& cursor, float values[3]) {
    std::string token;
    for (int i = 0; i < 3; ++i) {
        if (!cursor.Next(&token)) return;
        values[i] = TokenFloat(token);
        std::string next;
        // Looks ahead so that a short value does not swallow the node's closing brace: "scale 2 }"
        // sets the first number, keeps the other two and leaves the brace to ParseNode.
        if (!cursor.Peek(&next) || StartsWith(next, '}')) return;
    }
}

void ReadFloatList(VrmlCursor& cursor, std::vector<float>* list) {
    std::string token;
    if (!cursor.Next(&token)) return;
    while (cursor.Next(&token)) {
        if (StartsWith(token, ']')) return;
        if (StartsWith(token, ',') || StartsWith(token, '{')) continue;
        list->push_back(TokenFloat(token));
    }
}

void ReadIntList(VrmlCursor& cursor, std::vector<int>* list) {
    std::string token;
    if (!cursor.Next(&token)) return;
    while (cursor.Next(&token)) {
        if (StartsWith(token, ']')) return;
        // End markers are not stored: "0 1 2 -1 2 3 0 -1" gives 0 1 2 2 3 0, with no mark between
        // the faces.
        if (StartsWith(token, ',') || token == "-1") continue;
        list->push_back(AtoiPrefix(token));
    }
}

void ReadBool(VrmlCursor& cursor, bool* flag) {
    std::string token;
    while (cursor.Next(&token)) {
        if (StartsWith(token, ',')) continue;
        if (StartsWith(token, ']')) return;
        // Lower case first, so TRUE and True both count. Other words are passed over.
        for (char& c : token)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (token == "false") {
            *flag = false;
            return;
        }
        if (token == "true") {
            *flag = true;
            return;
        }
    }
}

int ReadVrmlField(VrmlCursor& cursor, VrmlNode* target, int field, VrmlNode* node) {
    switch (field) {
        case kFieldRotation:
            ReadRotation(cursor, target, node);
            return 1;
        case kFieldTranslation:
            ReadFloatTriple(cursor, node->translation);
            return 1;
        case kFieldScale:
            ReadFloatTriple(cursor, node->scale);
            return 1;
        case kFieldRadius:
            ReadOneFloat(cursor, &node->radius);
            return 1;
        case kFieldPoint:
            ReadFloatList(cursor, &node->point);
            return 1;
        case kFieldColor:
            ReadFloatList(cursor, &node->color);
            return 1;
        case kFieldColorPerVertex:
            ReadBool(cursor, &node->colorPerVertex);
            return 1;
        case kFieldColorIndex:
            ReadIntList(cursor, &node->colorIndex);
            return 1;
        case kFieldBottomRadius:
            ReadOneFloat(cursor, &node->bottomRadius);
            return 1;
        case kFieldTexCoordIndex:
            ReadIntList(cursor, &node->texCoordIndex);
            return 1;
        case kFieldUrl:
            ReadUrl(cursor, &node->url);
            return 1;
        case kFieldCoordIndex:
            ReadIntList(cursor, &node->coordIndex);
            return 1;
        case kFieldHeight:
            ReadOneFloat(cursor, &node->height);
            return 1;
        case kFieldSize:
            ReadFloatTriple(cursor, node->size);
            return 1;
        case kFieldDiffuseColor:
            ReadFloatTriple(cursor, node->diffuseColor);
            return 1;
        // Accepted without reading: the cursor stays put, so a TextureCoordinate node after
        // texCoord is parsed as a child.
        case kFieldScaleFactor:
        case kFieldTexCoord:
            return 1;
        default:
            return 0;
    }
}

VrmlParser::VrmlParser(VrmlNodePool& pool) : pool_(pool), root_(pool.CreatePlain()) {}

void VrmlParser::Parse(const std::string& preprocessedText) {
    if (!root_) return;
    // Points into the caller's string, which must stay unchanged while parsing runs.
    cursor_.position = preprocessedText.c_str();
    std::string token;
    while (!Failed() && cursor_.Next(&token)) {
        // Null means that the token started no node. An unknown type is thus passed over word by
        // word, and a known node inside its braces ends up under the root.
        VrmlNode* node = ParseStatement(token);
        if (node) root_->children.push_back(node);
    }
}

VrmlNode* VrmlParser::FindProto(const std::string& name) const {
    const auto it = protos_.find(name);
    return it == protos_.end() ? nullptr : it->second;
}

VrmlNode* VrmlParser::ParseStatement(std::string& token) {
    if (Failed()) return nullptr;
    if (token == "DEF") {
        if (VrmlNode* node = ParseDef()) return node;
    }
    if (token == "USE") {
        cursor_.Next(&token);
        // ParseDef records a name after its node is complete, so a USE inside its own DEF finds an
        // earlier definition or none.
        const auto it = defs_.find(token);
        if (it != defs_.end()) {
            const VrmlNode* source = it->second;
            VrmlNode* copy = CreateVrmlNode(pool_, source->kind);
            if (!copy) return nullptr;
            CopyVrmlFieldValues(pool_, copy, source, source->kind);
            CopyVrmlChildren(pool_, copy, source);
            return Failed() ? nullptr : copy;
        }
    }
    if (token == "PROTO") {
        std::string name, part;
        cursor_.Next(&name);
        int depth = 0;
        // Skips the interface. Brackets are counted because default values can have their own: "[
        // a [ ] ]" goes to depth 2 and back to 1 before the last one ends the loop.
        while (cursor_.Next(&part)) {
            if (StartsWith(part, '[')) {
                ++depth;
            } else if (StartsWith(part, ']')) {
                if (depth == 1) break;
                --depth;
            }
        }
        if (VrmlNode* body = ParseNode("PROTO")) {
            // The body is kept aside for instances and null is returned, so a declaration adds
            // nothing to the scene.
            protos_[name] = body;
            return nullptr;
        }
    }
    if (VrmlNode* instance = InstantiateProto(token)) return instance;
    return ParseNode(token);
}

VrmlNode* VrmlParser::ParseDef() {
    std::string name, typeName;
    cursor_.Next(&name);
    cursor_.Next(&typeName);
    VrmlNode* node = ParseNode(typeName);
    if (node) defs_[name] = node;
    return node;
}

VrmlNode* VrmlParser::InstantiateProto(const std::string& name) {
    VrmlNode* body = FindProto(name);
    if (!body) return nullptr;
    // Braces after the instance name are not read here; the caller's loop passes over them.
    VrmlNode* instance = CreateVrmlNode(pool_, body->kind);
    if (!instance) return nullptr;
    CopyVrmlChildren(pool_, instance, body);
    return Failed() ? nullptr : instance;
}

VrmlNode* VrmlParser::ParseNode(const std::string& typeName) {
    if (Failed()) return nullptr;
    if (FindProto(typeName)) return InstantiateProto(typeName);
    const int kind = VrmlKindFromName(typeName);
    if (kind == kVrmlNone) return nullptr;
    std::string token;
    if (!cursor_.Next(&token) || token != "{") return nullptr;
    // Nested nodes recurse on the call stack, so depth is capped: 256 levels are followed, and one
    // more fails the whole parse.
    if (nesting_ >= kMaxNesting) {
        failed_ = true;
        return nullptr;
    }
    // Made only once the brace is seen: type names standing alone in a file
    // must not use up the node budget.
    VrmlNode* node = CreateVrmlNode(pool_, kind);
    if (!node) return nullptr;
    ++nesting_;
    int depth = 1;
    while (!Failed() && cursor_.Next(&token)) {
        const int field = VrmlFieldFromName(token);
        // In other nodes "color" introduces a child node, not a list; reading it as a list would
        // eat that child's tokens.
        if (field != kFieldNone && (field != kFieldColor || node->kind == kVrmlColor))
            ReadVrmlField(cursor_, node, field, node);
        if (VrmlNode* child = ParseStatement(token)) {
            node->children.push_back(child);
            continue;
        }
        // Counts braces that no child consumed, such as those of an unknown type or a proto
        // instance, so that their closing brace does not end this node.
        if (token == "{") {
            ++depth;
        } else if (token == "}") {
            if (depth == 1) break;
            --depth;
        }
    }
    --nesting_;
    return node;
}

}  // namespace jovmesh::io
