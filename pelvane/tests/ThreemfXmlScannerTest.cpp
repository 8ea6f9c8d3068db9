// The quick tag scan that looks at a 3MF model part before lib3mf reads it:
// only real tags count, whatever hides them in comments, sections or quotes,
// and the result does not depend on how the bytes arrive. The strict scan
// gives each name the namespace the root declares for it, and takes only
// well-formed tags.
#include "JovFile/ThreemfXmlScanner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The outcome of one scan. fed stays true while each Feed call accepts its piece, finished is
// Finish()'s answer, and tags is a running log, so one string comparison checks the order of the
// tags as well as their content.
struct Scan {
    bool fed = false;
    bool finished = false;
    std::string tags;
};

/// Tags as "name", "/name" or "name/", each with its id attribute in brackets.
Scan ScanTags(const std::string& xml, std::size_t step) {
    // The callback holds a reference to this object, so it is declared before the scanner and
    // outlives it.
    Scan scan;
    ThreemfXmlScanner scanner(
        {"object", "component", "item"}, [&scan](const ThreemfXmlScanner::Tag& tag) {
            scan.tags += tag.isEnd ? "/" : "";
            scan.tags += tag.localName;
            scan.tags += tag.isEmpty ? "/" : "";
            // Attributes are looked up in the tag's raw attribute text. objectid wins over id, so
            // a component logs as "[2]" from objectid="2" and an object as "[1]" from id="1"; a
            // tag with neither, such as an end tag, gets no bracket.
            const auto id = ThreemfXmlScanner::Attribute(tag.attributes, "objectid");
            const auto own = ThreemfXmlScanner::Attribute(tag.attributes, "id");
            if (id || own) scan.tags += "[" + (id ? *id : *own) + "]";
            scan.tags += " ";
            return true;
        });
    scan.fed = true;
    // Cuts the text into pieces of step bytes, the last one shorter: 16 bytes with step 7 arrive
    // as 7, 7 and 2. The loop stops at the first piece refused. A step of zero would never end, so
    // the cases need a text that is not empty.
    for (std::size_t i = 0; i < xml.size() && scan.fed; i += step)
        scan.fed = scanner.Feed(xml.data() + i, std::min(step, xml.size() - i));
    // Called even after a refused piece, so the tests also check that Finish() reports failure
    // then.
    scan.finished = scanner.Finish();
    return scan;
}

TEST(ThreemfXmlScanner, SeesOnlyRealTagsInAnySplit) {
    // Each row hides or disguises a tag in its own way. In the row with references, &#55; and
    // &#x38; are the characters 7 and 8, which gives 78; the prefix m: is dropped, and objects
    // must not match the listed name object.
    const struct {
        const char* name;
        std::string xml;
        // Whether Feed takes the whole text. It does not promise a complete text: the tag cut off
        // is fed without complaint and fails only at Finish().
        bool usable;
        std::string tags;
    } cases[] = {
        {"objects and components",
         R"(<?xml version="1.0"?><model><resources><object id="1" type="model">)"
         R"(<components><component objectid="2" transform="1 0 0"/></components></object>)"
         R"(</resources><build><item objectid="1"/></build></model>)",
         true, "object[1] component/[2] /object item/[1] "},
        {"a comment", R"(<!-- <component objectid="9"/> -- --><item objectid="3"/>)", true,
         "item/[3] "},
        {"a quoted >", R"(<vertex x=">"/><component a='>' objectid="4"/>)", true, "component/[4] "},
        {"a CDATA section", R"(<![CDATA[<component objectid="5"/>]]]><item objectid="6"/>)", true,
         "item/[6] "},
        {"a prefix and references", R"(<m:component objectid="&#55;&#x38;"/><objects/>)", true,
         "component/[78] "},
        {"spaces around =", "<item\n objectid = '9' />", true, "item/[9] "},
        {"a document type", R"(<!DOCTYPE model [<!ENTITY a "1">]><item objectid="&a;"/>)", false,
         ""},
        {"a tag cut off", R"(<item objectid="1")", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole text at once, then single bytes, then sevens, so that the cuts fall inside
        // names, quotes and comment ends.
        for (std::size_t step : {c.xml.size(), std::size_t(1), std::size_t(7)}) {
            const Scan scan = ScanTags(c.xml, step);
            EXPECT_EQ(scan.fed, c.usable);
            EXPECT_EQ(scan.tags, c.tags);
            // Works out the expected end from the text itself: the cut off tag ends in a quote, so
            // it must not finish. A new row with an accepted text has to end in > exactly when it
            // is complete.
            EXPECT_EQ(scan.finished, c.usable && c.xml.back() == '>');
        }
    }
    // A reference XML does not have leaves the value unread.
    EXPECT_FALSE(ThreemfXmlScanner::Attribute(R"(objectid="&a;")", "objectid"));
    // An unquoted value is left unread too.
    EXPECT_FALSE(ThreemfXmlScanner::Attribute(R"(objectid=1)", "objectid"));
}

/// Every tag as "{namespace}name", "/{namespace}name" or "{namespace}name/".
Scan ScanStrictly(const std::string& xml, std::size_t step) {
    Scan scan;
    // No name list is given here, so the log shows each tag the strict scan reports, together with
    // its resolved namespace.
    auto scanner = ThreemfXmlScanner::Strict([&scan](const ThreemfXmlScanner::Tag& tag) {
        scan.tags += tag.isEnd ? "/" : "";
        scan.tags += "{" + std::string(tag.namespaceUri) + "}" + std::string(tag.localName);
        scan.tags += tag.isEmpty ? "/ " : " ";
        return true;
    });
    scan.fed = true;
    for (std::size_t i = 0; i < xml.size() && scan.fed; i += step)
        scan.fed = scanner.Feed(xml.data() + i, std::min(step, xml.size() - i));
    scan.finished = scanner.Finish();
    return scan;
}

// A refused text keeps the tags reported before the fault, so the expected log also pins where the
// scan stopped: with an undeclared prefix the root "{urn:a}m " is logged and the child is not.
TEST(ThreemfXmlScanner, StrictlyGivesNamesTheRootsNamespacesAndTakesOnlyWellFormedTags) {
    // In the row with c:m the root's own prefix is declared among its attributes, so the name can
    // be resolved only after the whole tag has been read.
    const struct {
        const char* name;
        std::string xml;
        bool usable;
        std::string tags;
    } cases[] = {
        {"the default namespace and a prefix",
         R"(<?xml version="1.0" encoding="UTF-8"?><m xmlns="urn:a" xmlns:b="urn:b">)"
         R"(<i x="1"/><b:i /></m>)",
         true, "{urn:a}m {urn:a}i/ {urn:b}i/ /{urn:a}m "},
        {"a root prefix declared after its use", R"(<c:m xmlns:c="urn:c"><c:i></c:i></c:m>)", true,
         "{urn:c}m {urn:c}i /{urn:c}i /{urn:c}m "},
        {"no namespace", "<m><i/></m>", true, "{}m {}i/ /{}m "},
        {"a byte order mark, a comment and text",
         "\xEF\xBB\xBF<?xml version='1.0'?><m xmlns='urn:a'><!-- <q:i/> -->t<i/></m>", true,
         "{urn:a}m {urn:a}i/ /{urn:a}m "},
        {"an undeclared prefix", R"(<m xmlns="urn:a"><q:i/></m>)", false, "{urn:a}m "},
        {"a default namespace on a child", R"(<m xmlns="urn:a"><i xmlns="urn:b"/></m>)", false,
         "{urn:a}m "},
        {"a prefix on a child", R"(<m><i a="1" xmlns:q="urn:q"/></m>)", false, "{}m "},
        {"a prefix declared twice", R"(<m xmlns:q="urn:q" xmlns:q="urn:r"/>)", false, ""},
        {"an end tag with an attribute", R"(<m><i></i a="1"></m>)", false, "{}m {}i "},
        {"a space in an end tag", "<m><i></i ></m>", false, "{}m {}i "},
        {"a space between / and >", "<m><i / ></m>", false, "{}m "},
        {"two prefixes", "<m><a:b:i/></m>", false, "{}m "},
        {"a space after <", "<m>< i/></m>", false, "{}m "},
        {"a CDATA section", "<m><![CDATA[x]]></m>", false, "{}m "},
        {"a processing instruction", "<m><?page 1?></m>", false, "{}m "},
        {"a declaration not at the start", R"( <?xml version="1.0"?><m/>)", false, ""},
        {"a reference in the declaration", R"(<?xml version="1.&#48;"?><m/>)", false, ""},
        {"a declaration of another encoding", R"(<?xml version="1.0" encoding="UTF-16"?><m/>)",
         false, ""},
        {"a document type", "<!DOCTYPE m><m/>", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Single bytes matter here for the byte order mark and the XML declaration as well, which
        // then reach the scanner spread over several Feed calls.
        for (std::size_t step : {c.xml.size(), std::size_t(1), std::size_t(7)}) {
            const Scan scan = ScanStrictly(c.xml, step);
            EXPECT_EQ(scan.fed, c.usable);
            EXPECT_EQ(scan.tags, c.tags);
            // Unlike in the quick scan's table, usable covers the end too, since each accepted
            // text here is a complete document.
            EXPECT_EQ(scan.finished, c.usable);
        }
    }
}

}  // namespace
