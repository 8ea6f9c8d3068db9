// Automatic supports on the support fixtures and a few plain shapes, both
// printers, lifted and not, with the page's defaults: model and supports,
// cut into 0.05 mm layers of 0.05 mm pixels, leave no island over one pixel
// on liquid resin, and every point that the search found and the build kept
// before the island fixes is still found and kept (points may be added,
// none lost).
//
// JOV_RECORD_AUTOMATIC_POINTS=<file> writes the points of every case run to
// the file instead of comparing them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "AutoSupportHarness.h"
#include "testing/TempFolder.h"

namespace JovSupport::test {
namespace {

// One run of the matrix. Name() is the key that ties a run to its recorded points: change its
// wording and the lookup in Before() finds nothing, so the test stops there. The printer is only
// pointed at, not owned.
struct Case {
    std::string model;
    const PrinterCase* printer;
    bool lift;
    std::string Name() const {
        return model + "|" + printer->name + "|" + (lift ? "lift" : "no lift");
    }
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.Name();
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const jov::testing::NamedSoup& m : IslandModels())
        for (const PrinterCase* p : {&kZerin10A, &kArvo120})
            for (bool lift : {true, false}) cases.push_back({m.name, p, lift});
    return cases;
}

// The models are built once and stay in a static, so the returned reference outlives the call. An
// unknown name gives an empty soup, not an error.
const jov::testing::Soup& Model(const std::string& name) {
    static const std::vector<jov::testing::NamedSoup> models = IslandModels();
    for (const jov::testing::NamedSoup& m : models)
        if (m.name == name) return m.soup;
    static const jov::testing::Soup none;
    return none;
}

struct Recorded {
    std::vector<std::array<double, 6>> found, kept;
};

// The points recorded before the fixes, by case name.
const std::map<std::string, Recorded>& Before() {
    // Parsed on first use and kept. A line "case <name>" opens an entry, "found" and "kept" pick
    // its list, and other non-empty lines are six numbers for the current list. If the file can't
    // be opened the map stays empty, and each comparison then fails at its lookup.
    static const std::map<std::string, Recorded> before = [] {
        std::map<std::string, Recorded> out;
        std::ifstream in(JOVSUPPORT_TEST_DATA "/AutomaticPointsBefore.txt");
        std::string line;
        Recorded* current = nullptr;
        std::vector<std::array<double, 6>>* list = nullptr;
        while (std::getline(in, line)) {
            if (line.rfind("case ", 0) == 0) {
                // Map nodes don't move when later cases are inserted, so this pointer and the list
                // pointer stay valid. A case name that comes twice adds to the same entry.
                current = &out[line.substr(5)];
            } else if (line == "found" && current) {
                list = &current->found;
            } else if (line == "kept" && current) {
                list = &current->kept;
            } else if (list && !line.empty()) {
                std::array<double, 6> p{};
                std::istringstream fields(line);
                for (double& v : p) fields >> v;
                list->push_back(p);
            }
        }
        return out;
    }();
    return before;
}

// Position and direction must both agree, so a point at the same place with another direction
// counts as lost. The points are stored with six decimals, which alone shifts a value by up to
// 5e-7 (1.2345674 is stored as 1.234567); the 2e-6 limit leaves room for that.
bool Holds(const std::vector<PlacedPoint>& points, const std::array<double, 6>& p) {
    for (const PlacedPoint& q : points) {
        bool same = true;
        for (int a = 0; a < 3 && same; ++a)
            same = std::fabs(q.position[a] - p[a]) < 2e-6 &&
                   std::fabs(q.direction[a] - p[3 + a]) < 2e-6;
        if (same) return true;
    }
    return false;
}

// Before() reads this layout back: the title on its own line, then one point per line, position
// before direction.
void Write(std::FILE* f, const char* title, const std::vector<PlacedPoint>& points) {
    std::fprintf(f, "%s\n", title);
    for (const PlacedPoint& p : points)
        std::fprintf(f, "%.6f %.6f %.6f %.6f %.6f %.6f\n", p.position[0], p.position[1],
                     p.position[2], p.direction[0], p.direction[1], p.direction[2]);
}

class AutomaticIslands : public ::testing::TestWithParam<Case> {};

TEST_P(AutomaticIslands, LeaveNoIslandAndKeepThePointsOfBefore) {
    const Case& c = GetParam();
    jov::testing::TempFolder folder("islands");
    const AutoRun run =
        RunAutomaticSupports(Model(c.model), *c.printer, c.lift, false, folder.Path());
    // Each case appends to the same file, so start a recording without an old file there, or the
    // points of two runs end up in one entry. This branch returns before any check, so a recording
    // run says nothing about islands.
    if (const char* record = std::getenv("JOV_RECORD_AUTOMATIC_POINTS")) {
        std::FILE* f = std::fopen(record, "a");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "case %s\n", c.Name().c_str());
        Write(f, "found", run.found);
        Write(f, "kept", run.kept);
        std::fclose(f);
        return;
    }
    // One pixel is 0.0025 mm2. With the 1% for rounding the limit is 0.002525, so one pixel passes
    // and two, 0.005, fail.
    constexpr double kPixel = 0.05 * 0.05;
    for (const jov::testing::Island& i : IslandsOf(run).islands)
        EXPECT_LE(i.area, kPixel * 1.01)
            << "island of " << i.area << " mm2 at (" << i.x << ", " << i.y << ", " << i.z << ")";
    const auto it = Before().find(c.Name());
    ASSERT_NE(it, Before().end()) << c.Name();
    int lostFound = 0, lostKept = 0;
    // The search goes one way, from the recorded points to those of this run, so added points
    // pass.
    for (const auto& p : it->second.found) lostFound += Holds(run.found, p) ? 0 : 1;
    for (const auto& p : it->second.kept) lostKept += Holds(run.kept, p) ? 0 : 1;
    EXPECT_EQ(lostFound, 0) << "of " << it->second.found.size() << " found";
    EXPECT_EQ(lostKept, 0) << "of " << it->second.kept.size() << " kept";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AutomaticIslands, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest takes only letters, digits and underscores here, so "a
                             // b|P|no lift" becomes "a_b_P_no_lift". Two names that differ only in
                             // other characters would collide.
                             std::string name = info.param.Name();
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace JovSupport::test
