// The SUP_ exports end to end through dlopen: cone, tree and mark generation
// and the result codes of every state.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "jovsupport/JovSupport.h"

namespace {

// Table of the exports as function pointers. Their types come from the header through decltype,
// which does not evaluate its operand, so a changed signature is caught at compile time without
// linking the library. Each fixture object holds its own copy.
struct Sup {
    void* handle = nullptr;
    decltype(&SUP_Create) create = nullptr;
    decltype(&SUP_SetModelAndTrans) setModel = nullptr;
    decltype(&SUP_AddSupportPointAuto) addAuto = nullptr;
    decltype(&SUP_AddSupportPointManual) addPoint = nullptr;
    decltype(&SUP_AddSupportSymbolCone) addCone = nullptr;
    decltype(&SUP_AddSupportPointTree) addTreePoint = nullptr;
    decltype(&SUP_AddSupportSymbolTree) addTree = nullptr;
    decltype(&SUP_GenSupportDataWOMesh) generate = nullptr;
    decltype(&SUP_OnAdjustGenerate) adjust = nullptr;
    decltype(&SUP_GetSupportDataWOMesh) getData = nullptr;
    decltype(&SUP_GenSupportDataMesh) mesh = nullptr;
    decltype(&SUP_GetSupportPoint) getPoint = nullptr;
    decltype(&SUP_GetSupportPointsCount) pointCount = nullptr;
    decltype(&SUP_GetTopoModelProperties) properties = nullptr;
    decltype(&SUP_Release) release = nullptr;
    decltype(&SP3_GetSupportPointsCount) sp3PointCount = nullptr;
    // Stays false when the library fails to load or when one symbol is not found, so SetUp needs a
    // single check for the whole table.
    bool complete = false;
};

// Loads the library on the first call and keeps the table in a function static. The handle is not
// closed here, so copied pointers stay usable in later tests.
const Sup& Library() {
    static const Sup sup = [] {
        Sup s;
        // The path is built from the running executable, not from the working directory: the
        // library has to lie beside the test binary.
        const auto path =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libjovsupport.so";
        s.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!s.handle) return s;
        bool all = true;
        // fn is a reference to the member, so decltype(fn) is a reference type. It has to be
        // stripped before the cast can name the plain pointer type.
        const auto bind = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(s.handle, name));
            // One null pointer turns the flag false for good, while the remaining names are still
            // looked up.
            all = all && fn;
        };
        bind(s.create, "SUP_Create");
        bind(s.setModel, "SUP_SetModelAndTrans");
        bind(s.addAuto, "SUP_AddSupportPointAuto");
        bind(s.addPoint, "SUP_AddSupportPointManual");
        bind(s.addCone, "SUP_AddSupportSymbolCone");
        bind(s.addTreePoint, "SUP_AddSupportPointTree");
        bind(s.addTree, "SUP_AddSupportSymbolTree");
        bind(s.generate, "SUP_GenSupportDataWOMesh");
        bind(s.adjust, "SUP_OnAdjustGenerate");
        bind(s.getData, "SUP_GetSupportDataWOMesh");
        bind(s.mesh, "SUP_GenSupportDataMesh");
        bind(s.getPoint, "SUP_GetSupportPoint");
        bind(s.pointCount, "SUP_GetSupportPointsCount");
        bind(s.properties, "SUP_GetTopoModelProperties");
        bind(s.release, "SUP_Release");
        bind(s.sp3PointCount, "SP3_GetSupportPointsCount");
        s.complete = all;
        return s;
    }();
    return sup;
}

/// Every field SUP_GetSupportDataWOMesh hands out.
struct Record {
    // Left uninitialised on purpose of speed of use: a value may be read only after Get has
    // returned 0.
    float position[3], scale[3], rotation[3];
    int kind = -1;
    // values keeps the four doubles in the order the export writes them. The tests below read
    // index 1 as the length and indexes 2 and 3 as the two radii.
    double direction[3], box[6], values[4];
    float orientation[16], second[16], world[16], transform[16];
};

// In a binary STL image the facet count follows the 80-byte header. The copy avoids an unaligned
// read; the caller must pass an image of at least 84 bytes.
std::uint32_t FacetCount(const unsigned char* image) {
    std::uint32_t n;
    std::memcpy(&n, image + 80, 4);
    return n;
}

// Matrices are stored row by row, so a translation sits at indexes 3, 7 and 11. The assertions on
// transform[3] and transform[7] rely on this.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr double kUp[3] = {0, 0, 1}, kDown[3] = {0, 0, -1}, kZero[3] = {0, 0, 0};

class SupExports : public ::testing::Test {
  protected:
    // The handle is checked before the table, so a failed load is reported with the loader's text
    // and not as an incomplete table.
    void SetUp() override {
        ASSERT_NE(Library().handle, nullptr) << dlerror();
        ASSERT_TRUE(Library().complete);
        sup = Library();
    }
    // The exports take no generator argument: the current generator is state inside the library.
    // Releasing it here lets the next test start with none.
    void TearDown() override { sup.release(); }

    // Varies the two arguments that choose the generator and fixes the rest. With type code 0 the
    // tests use modes 1 and 2 for cylinders, 3 for cones and 4 for trees; type code 1 gives marks.
    int Create(int editMode, int typeCode) {
        return sup.create(editMode, typeCode, 1, 0.0f, 1, 0, 1, 200.0f, 120.0f);
    }
    // The export's argument order differs from the order of the fields: kind follows rotation, and
    // box comes after the three matrices. Keep this mapping in step with the header.
    int Get(int index, Record& r) {
        return sup.getData(index, r.position, r.scale, r.rotation, &r.kind, r.direction,
                           r.orientation, r.second, r.world, r.box, &r.values[0], &r.values[1],
                           &r.values[2], &r.values[3], r.transform);
    }
    // A failed read becomes -100, which is neither a kind nor a result code used in these tests,
    // so a comparison with a kind cannot pass by accident.
    int Kind(int index) {
        Record r;
        return Get(index, r) == 0 ? r.kind : -100;
    }
    std::array<unsigned char, 3> Properties(int index) {
        // The bytes start at 9, so one that the export leaves unwritten differs from the 0 and 1
        // the tests compare with.
        std::array<unsigned char, 3> p{9, 9, 9};
        // A function that returns a value cannot use the ASSERT macros, so a failure is recorded
        // with its index and the run goes on.
        EXPECT_EQ(sup.properties(index, &p[0], &p[1], &p[2]), 0) << index;
        return p;
    }
    // A branch as the program describes one: head p1, foot p2.
    int AddBranch(const double* p1, const double* p2, double headRadius, double footRadius) {
        // Worked example: head (0, 0, 10) and foot (3, 0, 6) give d = (3, 0, -4), length 5, unit
        // (0.6, 0, -0.8) and top (0, 0, 15). Head and foot must differ, since the length is a
        // divisor.
        const double d[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const double unit[3] = {d[0] / length, d[1] / length, d[2] / length};
        const double top[3] = {p1[0], p1[1], p1[2] + length};
        // The last argument is the symbol kind: 4 for a branch here, 3 for a trunk in AddTrunk.
        // The foot comes before the head in the argument list.
        return sup.addTree(0.5, kDown, 0, p2, unit, p1, top, headRadius, footRadius, length, 4);
    }
    // A trunk stands upright, so the foot and direction arguments are zero vectors. Its length is
    // the height difference alone; an offset between top and bottom in x or y does not count.
    int AddTrunk(const double* top, const double* bottom, double headRadius, double footRadius) {
        return sup.addTree(0.5, kUp, 0, kZero, kZero, bottom, top, headRadius, footRadius,
                           top[2] - bottom[2], 3);
    }

    Sup sup;
};

TEST_F(SupExports, CodesWithoutAGenerator) {
    const double p[3] = {1, 2, 3};
    const int thresholds[4] = {1, 2, 3, 4};
    // count, size and b start with values the library would not plausibly write, so the checks
    // after the calls show that a refused call leaves its outputs alone.
    unsigned count = 7;
    Record r;
    int size = -5;
    unsigned char b = 9;
    // The null model is not what is reported here: without a generator the answer is -1, as for
    // the other calls that need one.
    EXPECT_EQ(sup.setModel(nullptr, kIdentity), -1);
    EXPECT_EQ(sup.addAuto(u"LOW", 0.4, thresholds, u"/tmp", u"/nonexistent.so", u"", nullptr), -1);
    EXPECT_EQ(sup.addPoint(p, kDown, 0.4), -1);
    EXPECT_EQ(sup.addCone(0.5, 0, p, kZero, 1, 2), -1);
    EXPECT_EQ(sup.addTreePoint(p, kZero, 0.3), -1);
    EXPECT_EQ(AddTrunk(p, kZero, 1, 2), -1);
    EXPECT_EQ(sup.generate(&count), -1);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(sup.adjust(), -1);
    EXPECT_EQ(Get(0, r), -1);
    EXPECT_EQ(sup.mesh(0, &size, r.transform), nullptr);
    EXPECT_EQ(size, -5);
    // Null outputs are passed on purpose, as the refusal comes before anything is written.
    EXPECT_EQ(sup.getPoint(0, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(sup.pointCount(), -1);
    EXPECT_EQ(sup.properties(0, &b, &b, &b), -1);
    EXPECT_EQ(b, 9);
    // Releasing with no generator is a success, and so is repeating it. TearDown depends on this
    // when a test ends without a generator.
    EXPECT_EQ(sup.release(), 0);
    EXPECT_EQ(sup.release(), 0);
}

TEST_F(SupExports, CreateChoosesTheGenerator) {
    ASSERT_EQ(Create(3, 0), 0);
    const double p[3] = {1, 2, 3};
    ASSERT_EQ(sup.addCone(0.5, 0, p, kZero, 1, 2), 0);
    // The count of 1 matters for the next step: after the refused creation it must turn into -1,
    // not stay 1 or drop to 0.
    EXPECT_EQ(sup.pointCount(), 1);
    // A rejected kind still deletes the generator before it.
    EXPECT_EQ(Create(5, 0), -2);
    EXPECT_EQ(sup.pointCount(), -1);
    // Mode 1 is valid with type code 0, so here it is the type code that causes the refusal.
    EXPECT_EQ(Create(1, 2), -2);
    EXPECT_EQ(sup.pointCount(), -1);
    // A new generator starts empty; the two count exports are one function.
    ASSERT_EQ(Create(3, 0), 0);
    EXPECT_EQ(sup.pointCount(), 0);
    EXPECT_EQ(sup.sp3PointCount(), 0);
    // Marks take any edit mode and keep it: mode 9 takes no cone and gives
    // no points.
    ASSERT_EQ(Create(9, 1), 0);
    EXPECT_EQ(sup.addCone(0.5, 0, p, kZero, 1, 2), -6);
    EXPECT_EQ(sup.pointCount(), 0);
    // The same mark generator does accept a contact point. Reading it back is refused by edit
    // mode, with -6 and not the -9 of a bad index.
    ASSERT_EQ(sup.addPoint(p, kDown, 0.4), 0);
    double pos[3] = {};
    EXPECT_EQ(sup.getPoint(0, pos, nullptr, nullptr), -6);
}

// The adjusting run looks at the first symbol. The two codes tell the cases apart: -9 when there
// is no entry, -6 when the first entry is of the wrong kind.
TEST_F(SupExports, AdjustingNeedsTheRightFirstSymbol) {
    const double p[3] = {1, 2, 3}, top[3] = {1, 2, 9};
    unsigned count = 0;
    for (int mode : {3, 4}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(Create(mode, 0), 0);
        EXPECT_EQ(sup.adjust(), -9);  // no symbols
        ASSERT_EQ(sup.addPoint(p, kDown, 0.4), 0);
        EXPECT_EQ(sup.adjust(), -6);  // a contact point is no cone or tree symbol
        ASSERT_EQ(sup.generate(&count), 0);
        // The same contact point is skipped by the cone generator but gives the tree generator one
        // record, so the counts differ by mode.
        EXPECT_EQ(count, mode == 4 ? 1u : 0u);  // the tree generator's empty record
    }
    ASSERT_EQ(Create(3, 0), 0);
    // A trunk is a tree symbol, so the cone generator can neither adjust it nor build a record
    // from it.
    ASSERT_EQ(AddTrunk(top, p, 1, 2), 0);
    EXPECT_EQ(sup.adjust(), -6);
    ASSERT_EQ(sup.generate(&count), 0);
    EXPECT_EQ(count, 0u);
    // Cylinder and mark generators have no adjusting run and make nothing.
    for (int typeCode : {0, 1}) {
        ASSERT_EQ(Create(1, typeCode), 0);
        // No symbol was added, yet the result is 0, where the cone and tree generators answer -9.
        // The failed read below shows that no record was made.
        EXPECT_EQ(sup.adjust(), 0);
        Record r;
        EXPECT_EQ(Get(0, r), -9);
    }
}

TEST_F(SupExports, ConeSymbolsGoWhereTheEditModeSays) {
    const double p[3] = {1, 2, 3};
    // A row reads as mode, type code, result, count: {1, 0, 0, 0} is a cone accepted but not
    // counted, {3, 0, 0, 1} one accepted and counted, {8, 0, -6, 0} one refused.
    struct Case {
        int editMode, typeCode, result, symbols;
    };
    // Cylinder generators keep their cones apart from the symbol list.
    const Case cases[] = {{1, 0, 0, 0},  {2, 0, 0, 0}, {7, 0, 0, 0}, {8, 0, -6, 0}, {3, 0, 0, 1},
                          {4, 0, -6, 0}, {2, 1, 0, 1}, {3, 1, 0, 1}, {4, 1, -6, 0}, {8, 1, -6, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.editMode << "/" << c.typeCode);
        // A new generator per row keeps the counts independent, so symbols holds the effect of a
        // single addCone.
        ASSERT_EQ(Create(c.editMode, c.typeCode), 0);
        EXPECT_EQ(sup.addCone(0.5, 0, p, kZero, 1, 2), c.result);
        EXPECT_EQ(sup.pointCount(), c.symbols);
    }
}

TEST_F(SupExports, PointReadBackByModeAndEntry) {
    ASSERT_EQ(Create(1, 0), 0);
    // The sevens show later that refused reads wrote nothing to these buffers.
    double pos[3] = {7, 7, 7}, dir[3] = {7, 7, 7}, radius = 7;
    EXPECT_EQ(sup.getPoint(0, pos, dir, &radius), -9);  // no entries
    const double p[3] = {1, 2, 3}, top[3] = {4, 5, 6};
    // Entries are numbered in the order they are added: tree point 0, trunk 1, contact point 2.
    // Only the last can be read back as a point.
    ASSERT_EQ(sup.addTreePoint(p, kDown, 0.3), 0);
    ASSERT_EQ(AddTrunk(top, p, 1, 2), 0);
    ASSERT_EQ(sup.addPoint(p, kDown, 0.4), 0);
    for (int index : {0, 1}) EXPECT_EQ(sup.getPoint(index, pos, dir, &radius), -6) << index;
    // Index 3 is one past the last entry. An index out of range gives -9, while an existing entry
    // of another kind gives -6.
    for (int index : {-1, 3, 1 << 30}) EXPECT_EQ(sup.getPoint(index, pos, dir, &radius), -9);
    EXPECT_EQ(radius, 7.0);
    EXPECT_EQ(pos[0], 7.0);
    ASSERT_EQ(sup.getPoint(2, pos, dir, &radius), 0);
    EXPECT_EQ(pos[2], 3.0);
    EXPECT_EQ(dir[2], -1.0);
    EXPECT_EQ(radius, 0.4);
    // Kinds other than trunk and branch are refused.
    EXPECT_EQ(sup.addTree(0.5, kUp, 0, kZero, kZero, p, top, 1, 2, 3, 5), -2);
    // The refused symbol was not stored: the count is still that of the three accepted entries.
    EXPECT_EQ(sup.pointCount(), 3);
    // Without a transformed model the automatic search has nothing to work on.
    ASSERT_EQ(Create(2, 0), 0);
    const int thresholds[4] = {1, 2, 3, 4};
    EXPECT_EQ(sup.addAuto(u"LOW", 0.4, thresholds, u"/tmp", u"/nonexistent.so", u"", nullptr), -2);
    EXPECT_EQ(sup.pointCount(), 0);
}

TEST_F(SupExports, ConeGenerationTwice) {
    ASSERT_EQ(Create(3, 0), 0);
    const double positions[3][3] = {{10, 20, 15}, {0, 0, 5}, {-4, 2, 8}};
    // The second argument marks the cone as adjusted, and the last two are its radii. With contact
    // 0.5 at height 15 the cone is 15 - 0.5 = 14.5 long.
    ASSERT_EQ(sup.addCone(0.5, 1, positions[0], kZero, 1.0, 3.0), 0);  // adjusted
    ASSERT_EQ(sup.addCone(1.0, 0, positions[1], kZero, 1.0, 2.0), 0);
    ASSERT_EQ(sup.addCone(0.5, 0, positions[2], kZero, 0.5, 0.0), 0);  // pointed
    unsigned count = 0;
    ASSERT_EQ(sup.generate(&count), 0);
    EXPECT_EQ(count, 3u);
    Record r;
    ASSERT_EQ(Get(0, r), 0);
    EXPECT_EQ(r.kind, 9);
    EXPECT_EQ(r.position[0], 10.0f);
    EXPECT_EQ(r.position[1], 20.0f);
    // The record's position is the foot on the plate, so x and y come from the symbol while z is
    // 0.
    EXPECT_EQ(r.position[2], 0.0f);
    EXPECT_EQ(r.values[0], 0.5);
    EXPECT_EQ(r.values[1], 14.5);
    EXPECT_EQ(r.values[2], 1.0);
    EXPECT_EQ(r.values[3], 3.0);
    EXPECT_EQ(r.transform[3], 10.0f);
    EXPECT_EQ(r.transform[7], 20.0f);
    EXPECT_EQ(r.box[0], -1.0);  // no mesh yet
    // The third property byte carries the adjusted mark given to addCone.
    EXPECT_EQ(Properties(0)[2], 1);

    int size = 0;
    float transform[16];
    const unsigned char* image = sup.mesh(0, &size, transform);
    ASSERT_NE(image, nullptr);
    // An image is 84 bytes plus 50 per facet: 84 + 50 * 1248 = 62484.
    EXPECT_EQ(size, 62484);
    EXPECT_EQ(FacetCount(image), 1248u);
    EXPECT_EQ(std::memcmp(transform, r.transform, sizeof transform), 0);
    // Copied before the second run, so the bytes behind the old pointer can be compared
    // afterwards.
    std::vector<unsigned char> copy(image, image + size);
    int pointedSize = 0;
    const unsigned char* pointed = sup.mesh(2, &pointedSize, transform);
    ASSERT_NE(pointed, nullptr);
    // The zero bottom radius gives 1152 facets, 96 fewer than the cone with two open radii.
    EXPECT_EQ(FacetCount(pointed), 1104u + 48u);

    // The second run appends a second set; the adjusted mark was used up.
    ASSERT_EQ(sup.generate(&count), 0);
    EXPECT_EQ(count, 6u);
    // Record 3 is the first cone again, made by the second run. Records 0 to 2 keep their places,
    // so record i and record i + 3 belong together.
    EXPECT_EQ(Properties(3)[2], 0);
    for (int i = 0; i < 3; ++i) {
        Record a, b;
        ASSERT_EQ(Get(i, a), 0);
        ASSERT_EQ(Get(i + 3, b), 0);
        EXPECT_EQ(std::memcmp(a.values, b.values, sizeof a.values), 0) << i;
    }
    // Images handed out before stay valid and unchanged; the cache grows.
    int again = 0;
    // The same address, not just equal bytes: the cached image is handed out again even though the
    // record list has grown.
    EXPECT_EQ(sup.mesh(0, &again, transform), image);
    EXPECT_EQ(again, size);
    EXPECT_EQ(std::memcmp(image, copy.data(), copy.size()), 0);
    const unsigned char* later = sup.mesh(5, &again, transform);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(FacetCount(later), 1104u + 48u);
    // Six records end at index 5. Index 6 becomes valid only through the adjusting run below.
    EXPECT_EQ(sup.mesh(6, &again, transform), nullptr);

    // The extra cone of the adjusting run has its mesh and keeps defaults.
    ASSERT_EQ(sup.adjust(), 0);
    ASSERT_EQ(Get(6, r), 0);
    EXPECT_EQ(r.kind, 9);
    EXPECT_EQ(r.values[1], 0.0);
    EXPECT_EQ(std::memcmp(r.transform, kIdentity, sizeof kIdentity), 0);
    EXPECT_EQ(Properties(6)[2], 1);
    ASSERT_NE(sup.mesh(6, &again, transform), nullptr);
    EXPECT_EQ(again, 62484);
}

// A 12 x 10 x 1 mm slab floating 10 mm above the plate, as a binary STL
// image with zero normals.
std::vector<unsigned char> SlabImage() {
    const float x0 = 2, y0 = 2, z0 = 10, x1 = 14, y1 = 12, z1 = 11;
    const float c[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                           {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    // The corners run counterclockwise seen from outside, for example {4, 5, 6} faces up. With
    // zero normals this order is the sole hint of the outer side, so keep it when editing the
    // table.
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    // 84 + 50 * 12 = 684 bytes. Corner k of facet f starts at 84 + 50f + 12 + 12k; the zero fill
    // supplies the normals and the two trailing bytes of each facet.
    std::vector<unsigned char> image(84 + 50 * 12, 0);
    const std::uint32_t n = 12;
    std::memcpy(image.data() + 80, &n, 4);
    for (int f = 0; f < 12; ++f)
        for (int k = 0; k < 3; ++k)
            std::memcpy(image.data() + 84 + 50 * f + 12 + 12 * k, c[faces[f][k]], 12);
    return image;
}

TEST_F(SupExports, ImagesOutliveARunThatReplacesTheRecords) {
    // The cylinder generator replaces its records on a repeated run; images
    // handed out for the old records stay readable and unchanged.
    ASSERT_EQ(Create(2, 0), 0);
    const auto slab = SlabImage();
    ASSERT_EQ(sup.setModel(slab.data(), kIdentity), 0);
    for (double x : {4.0, 10.0}) {
        // Both points lie on the underside of the slab, whose lower face is at z = 10.
        const double p[3] = {x, 6.0, 10.0};
        ASSERT_EQ(sup.addPoint(p, kDown, 0.4), 0);
    }
    unsigned count = 0;
    ASSERT_EQ(sup.generate(&count), 0);
    // With no records the loops below would compare nothing and the test would pass empty.
    ASSERT_GT(count, 0u);
    std::vector<const unsigned char*> first(count);
    std::vector<std::vector<unsigned char>> copies(count);
    float transform[16];
    for (unsigned i = 0; i < count; ++i) {
        int size = 0;
        first[i] = sup.mesh(static_cast<int>(i), &size, transform);
        ASSERT_NE(first[i], nullptr);
        copies[i].assign(first[i], first[i] + size);
    }
    unsigned again = 0;
    ASSERT_EQ(sup.generate(&again), 0);
    // An equal count shows replacement; the cone generator would have doubled it.
    ASSERT_EQ(again, count);
    for (unsigned i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        int size = 0;
        const unsigned char* now = sup.mesh(static_cast<int>(i), &size, transform);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(std::memcmp(first[i], copies[i].data(), copies[i].size()), 0);
        // The sizes must match before the next comparison, which reads as many bytes from the new
        // image as the old copy holds.
        ASSERT_EQ(static_cast<std::size_t>(size), copies[i].size());
        EXPECT_EQ(std::memcmp(now, copies[i].data(), copies[i].size()), 0);  // same geometry
    }
}

TEST_F(SupExports, TreeGeneration) {
    ASSERT_EQ(Create(4, 0), 0);
    const double trunkTop[3] = {5, 5, 20}, trunkBottom[3] = {5, 5, 0};
    const double head[3] = {0, 0, 10}, nearFoot[3] = {3, 0, 6}, farFoot[3] = {5, 0, 6};
    const double point[3] = {1, 1, 1};
    // The order of adding fixes the record indexes used below: trunk 0, near branch 1, far branch
    // 2, tree point 3.
    ASSERT_EQ(AddTrunk(trunkTop, trunkBottom, 1.0, 2.0), 0);
    ASSERT_EQ(AddBranch(head, nearFoot, 0.5, 0.3), 0);
    ASSERT_EQ(AddBranch(head, farFoot, 0.5, 0.3), 0);
    ASSERT_EQ(sup.addTreePoint(point, kZero, 0.3), 0);
    unsigned count = 0;
    ASSERT_EQ(sup.generate(&count), 0);
    ASSERT_EQ(count, 4u);

    Record r;
    ASSERT_EQ(Get(0, r), 0);
    EXPECT_EQ(r.kind, 12);
    EXPECT_EQ(r.position[0], 5.0f);
    EXPECT_EQ(r.position[2], 0.0f);
    EXPECT_EQ(r.values[1], 20.0);
    ASSERT_EQ(Get(1, r), 0);
    EXPECT_EQ(r.kind, 14);
    EXPECT_EQ(r.position[0], 3.0f);
    EXPECT_EQ(r.position[2], 6.0f);
    // The branch is built with its head sunk by 0.25: the drop from 10 to 6 becomes 3.75, and the
    // square root of 3 * 3 + 3.75 * 3.75 is 4.8023. The foot stays at z = 6.
    EXPECT_DOUBLE_EQ(r.values[1], 4.802343178074636);
    // The angle to the vertical follows from the sunk head as well: atan(3 / 3.75) is about
    // 0.6747, where the unsunk branch would give 0.6435.
    EXPECT_NEAR(std::acos(-r.direction[2]), 0.6747, 1e-4);
    EXPECT_EQ(Properties(1)[1], 0);
    ASSERT_EQ(Get(2, r), 0);
    // Same drop, longer reach: the square root of 5 * 5 + 3.75 * 3.75 is 6.25. This flatter branch
    // has its second property byte set, the steeper one has not.
    EXPECT_DOUBLE_EQ(r.values[1], 6.25);
    EXPECT_EQ(Properties(2)[1], 1);
    EXPECT_EQ(Kind(3), 0);  // a tree point makes an empty record

    int size = 0;
    float transform[16];
    const unsigned char* trunk = sup.mesh(0, &size, transform);
    ASSERT_NE(trunk, nullptr);
    EXPECT_EQ(FacetCount(trunk), 1248u);
    EXPECT_EQ(transform[3], 5.0f);
    const unsigned char* empty = sup.mesh(3, &size, transform);
    // An empty record still has an image, of header and count alone. A null pointer is the answer
    // for an index out of range.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(size, 84);
    EXPECT_EQ(FacetCount(empty), 0u);

    // The adjusting run adds one branch for the first symbol (here a trunk,
    // sunk along its axis) with its mesh built at once.
    ASSERT_EQ(sup.adjust(), 0);
    EXPECT_EQ(Kind(4), 14);
    EXPECT_EQ(Properties(4)[2], 1);
    ASSERT_NE(sup.mesh(4, &size, transform), nullptr);
    EXPECT_GT(FacetCount(sup.mesh(4, &size, transform)), 0u);
}

TEST_F(SupExports, MarkGenerationAndDrops) {
    ASSERT_EQ(Create(2, 1), 0);
    const double high[3] = {1, 2, 0.5}, low[3] = {1, 2, 0.3}, coneLow[3] = {0, 0, 0.05};
    const double trunkTop[3] = {5, 5, 20}, trunkBottom[3] = {5, 5, 0};
    const double head[3] = {0, 0, 10}, foot[3] = {3, 0, 6};
    // Seven symbols go in and two are dropped for being too low: the point at 0.3 while the one at
    // 0.5 stays, and the cone at 0.05.
    ASSERT_EQ(sup.addPoint(low, kDown, 0.4), 0);              // dropped
    ASSERT_EQ(sup.addPoint(high, kDown, 0.4), 0);             // kind 2
    ASSERT_EQ(sup.addCone(0.5, 0, coneLow, kZero, 1, 2), 0);  // dropped
    ASSERT_EQ(sup.addCone(0.5, 0, high, kZero, 1, 2), 0);     // kind 8
    ASSERT_EQ(AddTrunk(trunkTop, trunkBottom, 1, 2), 0);      // kind 11
    ASSERT_EQ(AddBranch(head, foot, 1, 2), 0);                // kind 13
    ASSERT_EQ(sup.addTreePoint(high, kDown, 0.3), 0);         // kind 10
    unsigned count = 0;
    ASSERT_EQ(sup.generate(&count), 0);
    ASSERT_EQ(count, 5u);
    // Records follow the order of adding, and a dropped symbol leaves no gap in the numbering.
    const int kinds[5] = {2, 8, 11, 13, 10};
    // The contact point keeps the 0.4 it was given. The other marks use sizes of their own, not
    // the radius 1 passed for the cone, trunk and branch.
    const double radii[5] = {0.4, 0.5, 0.5, 0.2, 0.5};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        Record r;
        ASSERT_EQ(Get(i, r), 0);
        EXPECT_EQ(r.kind, kinds[i]);
        EXPECT_EQ(r.values[2], radii[i]);
        int size = 0;
        float transform[16];
        const unsigned char* image = sup.mesh(i, &size, transform);
        ASSERT_NE(image, nullptr);
        EXPECT_GT(FacetCount(image), 0u);
    }
    Record trunk;
    ASSERT_EQ(Get(2, trunk), 0);
    EXPECT_EQ(trunk.values[1], 20.0);
    EXPECT_EQ(trunk.position[2], 0.0f);
    // A branch mark uses the stored length (5), not the sunk one.
    Record branch;
    ASSERT_EQ(Get(3, branch), 0);
    EXPECT_DOUBLE_EQ(branch.values[1], 5.0);
    EXPECT_EQ(Properties(3)[1], 0);
    // Nothing is read out past the last record.
    for (int index : {-1, 5, 1 << 30}) {
        Record r;
        unsigned char b;
        int size = -5;
        EXPECT_EQ(Get(index, r), -9) << index;
        EXPECT_EQ(sup.properties(index, &b, &b, &b), -9) << index;
        EXPECT_EQ(sup.mesh(index, &size, r.transform), nullptr) << index;
        EXPECT_EQ(size, -5);
    }
    EXPECT_EQ(sup.adjust(), 0);  // marks have no adjusting run
    ASSERT_EQ(sup.generate(&count), 0);
    // Mark records accumulate: five from each run. Record 9 is therefore the tree point of the
    // second run, 5 + 4.
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(Kind(9), 10);  // the tree point keeps its mark on a later run
}

}  // namespace
