#pragma once
// VRML 2.0 text: preprocessing, tokens, field values and the node grammar.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "VrmlNode.h"

namespace jovmesh::io {

/// The read position of the token reader in a NUL-terminated text.
struct VrmlCursor {
    const char* position = nullptr;

    /// Reads one token: separators and "#" comments are skipped, a token runs
    /// to the next blank, tab, LF, CR or NUL and keeps its first 511
    /// characters (the rest of a longer token is passed over). False at the
    /// end of the text, leaving token untouched.
    bool Next(std::string* token);
    /// The next token without moving.
    bool Peek(std::string* token) const;
};

/// The whole file as text, cut at its first NUL byte; empty when unreadable.
std::string ReadWholeFile(const std::string& path);

/// Puts line breaks around braces and brackets, blanks around commas and a
/// line break before every "#".
std::string SpaceOutVrmlText(const std::string& text);

/// Replaces every occurrence of one character by a replacement text.
void ReplaceEveryChar(std::string* text, char character, const std::string& replacement);

void ReadFloatTriple(VrmlCursor& cursor, float values[3]);
void ReadFloatList(VrmlCursor& cursor, std::vector<float>* list);
void ReadIntList(VrmlCursor& cursor, std::vector<int>* list);
void ReadBool(VrmlCursor& cursor, bool* flag);

/// Reads the value of field at the cursor into node (the rotation matrix into
/// target). 1 for the fields that carry a read value and for 2 and 29, else 0.
int ReadVrmlField(VrmlCursor& cursor, VrmlNode* target, int field, VrmlNode* node);

/// One parse of a VRML text into a scene under a root node.
class VrmlParser {
  public:
    /// Deepest nesting of nodes that the grammar follows.
    static constexpr int kMaxNesting = 256;

    explicit VrmlParser(VrmlNodePool& pool);
    /// Parses the preprocessed text; the root's children are the top-level nodes.
    void Parse(const std::string& preprocessedText);
    VrmlNode* Root() const { return root_; }
    /// True when the file went beyond the nesting or copy limits.
    bool Failed() const { return failed_ || pool_.Exhausted(); }

    VrmlNode* ParseStatement(std::string& token);
    VrmlNode* ParseDef();
    VrmlNode* ParseNode(const std::string& typeName);
    VrmlNode* InstantiateProto(const std::string& name);

  private:
    VrmlNode* FindProto(const std::string& name) const;

    VrmlNodePool& pool_;
    VrmlCursor cursor_;
    VrmlNode* root_ = nullptr;
    // The most recent definition of each name; every token is looked up, so
    // a search through the definitions in order would make a file of many
    // names quadratic.
    std::unordered_map<std::string, VrmlNode*> defs_;
    std::unordered_map<std::string, VrmlNode*> protos_;
    int nesting_ = 0;
    bool failed_ = false;
};

}  // namespace jovmesh::io
