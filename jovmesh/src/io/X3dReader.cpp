/*
 * Loads an X3D document with pugixml and turns its elements into VRML nodes of the caller's pool,
 * walking the tree with an explicit stack instead of recursion. Attribute values are handed as
 * text to the VRML field parser, after a little rewriting where the two notations differ. DEF and
 * USE are resolved in the same walk through a map from name to nodes, so a USE sees just the
 * definitions met before it. Running out of pool or copy budget ends the load with null.
 */
#include "X3dReader.h"

#include <pugixml.hpp>

#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "SceneImport.h"
#include "VrmlParser.h"

namespace jovmesh::io {
namespace {

bool IsBracketedField(int field) {
    return field == kFieldPoint || field == kFieldColorPerVertex || field == kFieldColorIndex ||
           field == kFieldTexCoordIndex || field == kFieldCoordIndex;
}

// The cursor points into text without owning it; a temporary argument is fine, since it lives
// until the call has returned.
void ReadFieldText(VrmlNode* node, int field, const std::string& text) {
    VrmlCursor cursor;
    cursor.position = text.c_str();
    ReadVrmlField(cursor, node, field, node);
}

/// The nodes carrying each DEF name, in the order the names were met. Kept
/// by name so that a USE does not search every DEF of the file.
using DefList = std::unordered_map<std::string, std::vector<VrmlNode*>>;

void ApplyAttribute(VrmlNodePool& pool, DefList& defs, VrmlNode* node, const char* name,
                    const char* value) {
    if (std::strcmp(name, "DEF") == 0) {
        // A repeated DEF name adds a node instead of replacing the earlier one, and a later USE
        // applies all of them in turn.
        defs[value].push_back(node);
        return;
    }
    if (std::strcmp(name, "USE") == 0) {
        const auto found = defs.find(value);
        if (found == defs.end()) return;
        // Index loop: a copy never adds DEF entries, but stay safe if it did.
        const std::vector<VrmlNode*>& sources = found->second;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            // Every application counts against the copy budget, also of a
            // node with empty lists: many DEFs of one name times many USEs
            // of it must not run unbounded.
            if (!pool.ChargeCopy(1)) return;
            VrmlNode* source = sources[i];
            CopyVrmlFieldValues(pool, node, source, source->kind);
            CopyVrmlChildren(pool, node, source);
            if (pool.Exhausted()) return;
        }
        return;
    }
    const int field = VrmlFieldFromName(name);
    if (field == kFieldNone) return;
    const std::string v = value;
    if (field == kFieldColor) {
        if (node->kind == kVrmlColor) {
            ReadFieldText(node, field, "[ " + v + " ]");
        } else if (node->kind == kVrmlColorRgba) {
            // The list is read with four values per colour, then every fourth is dropped and the
            // node becomes a plain colour node. Eight values lose indices 3 and 7 and leave two
            // RGB triples.
            ReadFieldText(node, field, "[ " + v + " ]");
            std::vector<float> rgb;
            rgb.reserve(node->color.size());
            for (std::size_t i = 0; i < node->color.size(); ++i)
                if (i % 4 != 3) rgb.push_back(node->color[i]);
            node->color.swap(rgb);
            node->kind = kVrmlColor;
        }
    } else if (IsBracketedField(field)) {
        ReadFieldText(node, field, "[ " + v + " ]");
    } else if (field == kFieldUrl) {
        ReadFieldText(node, field, "[ \"" + v + "\" ]");
    } else {
        ReadFieldText(node, field, v);
    }
}

}  // namespace

VrmlNode* ReadX3dScene(VrmlNodePool& pool, const std::string& path) {
    pugi::xml_document document;
    if (!document.load_file(path.c_str(), pugi::parse_default, pugi::encoding_auto)) return nullptr;
    pugi::xml_node top;
    for (pugi::xml_node node : document.children())
        if (std::strcmp(node.name(), "X3D") == 0) {
            top = node;
            break;
        }
    if (!top) return nullptr;

    VrmlNode* root = pool.CreatePlain();
    if (!root) return nullptr;
    root->kind = kVrmlX3d;
    root->typeName = "X3D";

    struct Work {
        pugi::xml_node element;
        VrmlNode* node;
        std::size_t depth;
    };
    std::vector<Work> stack{{top, root, 0}};
    DefList defs;
    while (!stack.empty()) {
        const Work work = stack.back();
        stack.pop_back();
        for (pugi::xml_node child = work.element.last_child(); child;
             child = child.previous_sibling()) {
            const int kind = VrmlKindFromName(child.name());
            // An unknown element is not pushed, so its whole subtree is skipped, known elements
            // inside it included.
            if (kind == kVrmlNone) continue;
            if (work.depth + 1 > SceneLimits::kMaxDepth) return nullptr;
            VrmlNode* node = CreateVrmlNode(pool, kind);
            if (!node) return nullptr;
            // Siblings are pushed last to first, so the first one in the document is popped next.
            stack.push_back({child, node, work.depth + 1});
            work.node->children.push_back(node);
            for (pugi::xml_attribute attribute : child.attributes())
                ApplyAttribute(pool, defs, node, attribute.name(), attribute.value());
            // ApplyAttribute returns silently when the budget runs out; this check turns that into
            // a failed load.
            if (pool.Exhausted()) return nullptr;
        }
    }
    return root;
}

}  // namespace jovmesh::io
