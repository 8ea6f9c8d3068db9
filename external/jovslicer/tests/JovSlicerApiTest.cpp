// The exported calls, through the public header and dlopen only.
#include "jovslicer/JovSlicer.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "platform/Paths.h"
#include "testing/BoundedWait.h"
#include "testing/MeshFixtures.h"
#include "testing/SmallMount.h"
#include "testing/TempFolder.h"

namespace {

using SliceFunction = int (*)(const char*, const double*, const int*, int);
using StopFunction = void (*)();
using jov::testing::Soup;

struct Point {
    double x, y;
};

// solid stands for a white fill and its absence for a black one, which is how the file tells
// material from holes.
struct Polygon {
    bool solid;
    std::vector<Point> points;
};

// One g element of the layer file. The polygons keep their order in the file, which the hole and
// island tests depend on.
struct Layer {
    std::string id;
    double z, totalArea, largestArea;
    int peelClass;
    std::vector<Polygon> polygons;
};

// Splits "0,0 10,0" at the space and then at the comma, giving two points; empty text gives none.
// Pairs must be parted by exactly one space, because the empty piece left by a second one makes
// std::stod throw.
std::vector<Point> ReadPoints(const std::string& text) {
    std::vector<Point> points;
    std::istringstream in(text);
    for (std::string pair; std::getline(in, pair, ' ');) {
        const std::size_t comma = pair.find(',');
        points.push_back({std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1))});
    }
    return points;
}

// Signed area by the shoelace sum: a 10 x 10 square gives 100 when its points run
// counter-clockwise and -100 when they run clockwise. The tests use the sign to check the
// direction of a contour as well as its size.
double Area(const std::vector<Point>& p) {
    double twice = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Point& a = p[i];
        // The remainder joins the last point to the first, so the file need not repeat the first
        // point at the end.
        const Point& b = p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2;
}

// Read in binary so that comparing two results compares their exact bytes. A file that cannot be
// opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A box of 20 x 20 x 10 mm at the origin with a 10 x 10 mm square hole
// through it from top to bottom.
Soup HoledBox() {
    Soup s;
    const float o[4][2] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    const float in[4][2] = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    // Splits four corners given in ring order along the diagonal from a to c. Both triangles keep
    // the winding of the ring, so the order of the arguments decides which way the face looks.
    const auto quad = [&](const float* a, const float* b, const float* c, const float* d) {
        s.AddTriangle(a, b, c);
        s.AddTriangle(a, c, d);
    };
    // Each turn builds a quarter of the box, between corner k and the next: four quads, so 32
    // triangles in all. The remainder leads from the last corner back to the first.
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        // The names read as outer or inner ring, top or bottom, then 0 for corner k and 1 for the
        // next one.
        const float ot0[3] = {o[k][0], o[k][1], 10}, ot1[3] = {o[n][0], o[n][1], 10};
        const float it0[3] = {in[k][0], in[k][1], 10}, it1[3] = {in[n][0], in[n][1], 10};
        const float ob0[3] = {o[k][0], o[k][1], 0}, ob1[3] = {o[n][0], o[n][1], 0};
        const float ib0[3] = {in[k][0], in[k][1], 0}, ib1[3] = {in[n][0], in[n][1], 0};
        quad(ot0, ot1, it1, it0);  // top, facing up
        quad(ib0, ib1, ob1, ob0);  // bottom, facing down
        quad(ob0, ob1, ot1, ot0);  // outer wall, facing out
        quad(ib1, ib0, it0, it1);  // hole wall, facing into the hole
    }
    return s;
}

// The same triangles wound the other way: normals pointing inwards.
Soup InsideOut(const Soup& soup) {
    Soup out;
    for (std::size_t t = 0; t < soup.TriangleCount(); ++t) {
        const float* c = &soup.corners[9 * t];
        // Exchanging the second and third corners reverses the winding and leaves the triangle's
        // shape and place alone.
        out.AddTriangle(c, c + 6, c + 3);
    }
    return out;
}

// Opens the library for each test and holds its two calls as plain function pointers, which are
// valid only while library_ stays open. Line makes the argument text, Slice packs the meshes and
// calls in, and Read parses the file that came out; SliceAndRead chains the three.
class JovSlicerApi : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps googletest from running the test body, so no test calls
        // through a null pointer.
        ASSERT_TRUE(library_.Open(jov::platform::ApplicationFolder() /
                                  jov::platform::DynamicLibrary::FileName("jovslicer")))
            << library_.Error();
        // A symbol found by name carries no type, so SliceFunction and StopFunction have to be
        // kept in step with the exported signatures by hand.
        slice_ = library_.Function<SliceFunction>("fnJov3r");
        stop_ = library_.Function<StopFunction>("stop_slice");
        ASSERT_NE(slice_, nullptr);
        ASSERT_NE(stop_, nullptr);
    }

    // The binding's line for one model, the layer height written as it does.
    std::string Line(const std::string& svg, const std::string& options = "",
                     const char* height = "0.05") const {
        // options lands between the heights and -ojov, so it has to start with a space. The height
        // is passed as text, which lets a case send "abc" or "1e300" as it stands, and it serves
        // for the first layer too. The model path is only named here: the triangles themselves are
        // passed as an array.
        return std::string(" -svg -materialid 0 -print-type sla -layer_height ") + height +
               " -first_layer_height " + height + options + " -ojov \"" + svg + "\" \"" +
               folder_.File("model0.stl") + "\"";
    }

    // Puts the corners of all meshes end to end, widened from float to double, with one triangle
    // count per mesh to tell where each ends. The widening keeps the float's error: 10.05f arrives
    // as about 10.0500002.
    int Slice(const std::vector<Soup>& meshes, const std::string& line) {
        std::vector<double> corners;
        std::vector<int> counts;
        for (const Soup& m : meshes) {
            corners.insert(corners.end(), m.corners.begin(), m.corners.end());
            counts.push_back(static_cast<int>(m.TriangleCount()));
        }
        return slice_(line.c_str(), corners.data(), counts.data(), static_cast<int>(counts.size()));
    }

    // Slices and reads the file back; fails the test when either goes wrong.
    std::vector<Layer> SliceAndRead(const std::vector<Soup>& meshes,
                                    const std::string& options = "") {
        const std::string svg = folder_.File("model0.svg");
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        // The file is therefore read even after a failed slice.
        EXPECT_EQ(Slice(meshes, Line(svg, options)), kJovSlicerOk);
        return Read(svg);
    }

    // A file that cannot be opened leaves the document without an svg node, so the loop does not
    // run and the result is empty. pugixml gives empty text or 0 for an attribute that is absent.
    static std::vector<Layer> Read(const std::string& svg) {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_file(svg.c_str()));
        std::vector<Layer> layers;
        for (pugi::xml_node g : doc.child("svg").children("g")) {
            Layer layer{g.attribute("id").value(),
                        g.attribute("z").as_double(),
                        g.attribute("TotalArea").as_double(),
                        g.attribute("LargestArea").as_double(),
                        g.attribute("FP").as_int(),
                        {}};
            for (pugi::xml_node p : g.children()) {
                // Text between the polygons would show up as a child of another type and fail
                // here.
                EXPECT_EQ(p.type(), pugi::node_element);
                const std::string style = p.attribute("style").value();
                // Just these two exact spellings pass; the line below then needs to test for white
                // alone.
                EXPECT_TRUE(style == "fill: white" || style == "fill: black") << style;
                layer.polygons.push_back(
                    {style == "fill: white", ReadPoints(p.attribute("points").value())});
            }
            layers.push_back(std::move(layer));
        }
        return layers;
    }

    jov::platform::DynamicLibrary library_;
    SliceFunction slice_ = nullptr;
    StopFunction stop_ = nullptr;
    jov::testing::TempFolder folder_{"jovslicer"};
};

TEST_F(JovSlicerApi, ACubeGivesOneSquareALayerWithItsHeightAndAreas) {
    Soup cube = jov::testing::Box(0, 0, 0, 10, 10, 10);
    // Put away from the origin, so that the coordinate checks below can tell the box's own corner
    // from the world's.
    cube.Transform(0, 0, 0, 30, 40, 0);
    const std::vector<Layer> layers = SliceAndRead({cube});
    ASSERT_EQ(layers.size(), 200u);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        SCOPED_TRACE(i);
        const Layer& l = layers[i];
        EXPECT_EQ(l.id, "layer" + std::to_string(i));
        // z is the top of the layer and not the height of its cut: layer 0 says 0.05 although it
        // is cut at 0.025, and layer 199 says 10.
        EXPECT_NEAR(l.z, 0.05 * (i + 1), 1e-6);
        EXPECT_EQ(l.peelClass, 0);
        EXPECT_NEAR(l.totalArea, 100, 0.5);
        EXPECT_NEAR(l.largestArea, 100, 0.5);
        // Fatal, since the checks below take the first polygon.
        ASSERT_EQ(l.polygons.size(), 1u);
        EXPECT_TRUE(l.polygons[0].solid);
        EXPECT_NEAR(Area(l.polygons[0].points), 100, 0.5);  // counter-clockwise
        for (const Point& p : l.polygons[0].points) {
            // From the box's minimum corner, not the world's origin.
            EXPECT_GE(p.x, 0);
            EXPECT_LE(p.x, 10);
            EXPECT_GE(p.y, 0);
            EXPECT_LE(p.y, 10);
        }
    }
    // Six decimals, whatever the value.
    EXPECT_NE(ReadFile(folder_.File("model0.svg")).find("z=\"0.050000\""), std::string::npos);
}

TEST_F(JovSlicerApi, LayersEndAtTheTopFromAFirstLayerOfItsOwnHeight) {
    // The layers are those whose top lies at or below the model's (a float,
    // within float noise): the last one always holds material.
    struct Case {
        // Kept as a float like the corners of a Soup. 0.7f is about 0.69999999, so (top - 0.1) /
        // 0.1 + 1 comes to about 6.9999999, which must count as 7 layers where plain rounding down
        // would give 6.
        float top;
        const char* height;
        const char* first;
        std::size_t layers;
        double firstZ, lastZ;
    } cases[] = {
        {1, "0.1", "0.1", 10, 0.1, 1.0},
        {1, "0.1", "0.3", 8, 0.3, 1.0},
        {1, "0.1", "0.95", 1, 0.95, 0.95},
        // Just above a boundary (a float top) and in the lower and upper
        // half of a layer: no layer whose cut lies above the model.
        {10.05f, "0.05", "0.05", 201, 0.05, 10.05},
        {12.35f, "0.05", "0.05", 247, 0.05, 12.35},
        {1.01f, "0.1", "0.1", 10, 0.1, 1.0},
        {1.09f, "0.1", "0.1", 10, 0.1, 1.0},
        {0.7f, "0.1", "0.1", 7, 0.1, 0.7},
        // Lower than the first layer: none.
        {1, "0.1", "1.5", 0, 0, 0},
    };
    // The expected counts follow (top - first) / height + 1, rounded down unless within noise of a
    // whole number. A top of 1 with 0.1 and 0.3 gives 8, with a first layer of 0.95 it gives 1.5
    // and so 1, and with 1.5 it gives -4, which is held at 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.top) + " " + c.height + " " + c.first);
        const std::string svg = folder_.File("model0.svg");
        // Written out here because Line gives both heights the same value.
        const std::string line = std::string(" -layer_height ") + c.height +
                                 " -first_layer_height " + c.first + " -ojov \"" + svg + "\"";
        ASSERT_EQ(Slice({jov::testing::Box(0, 0, 0, 10, 10, c.top)}, line), kJovSlicerOk);
        const std::vector<Layer> layers = Read(svg);
        ASSERT_EQ(layers.size(), c.layers);
        // front and back must not be called on an empty vector, which is what the case with no
        // layers gives.
        if (layers.empty()) continue;
        EXPECT_NEAR(layers.front().z, c.firstZ, 1e-6);
        EXPECT_NEAR(layers.back().z, c.lastZ, 1e-6);
        // Material is certain here because a layer is cut halfway up: the one that ends at 1.0 is
        // cut at 0.95, still inside the box.
        EXPECT_FALSE(layers.back().polygons.empty());
        EXPECT_FALSE(layers.front().polygons.empty());
    }
}

TEST_F(JovSlicerApi, AThroughHoleFollowsItsOuterContour) {
    const std::vector<Layer> layers = SliceAndRead({HoledBox()});
    ASSERT_EQ(layers.size(), 200u);
    for (const Layer& l : layers) {
        // 20 x 20 less the 10 x 10 hole. The largest area is 300 as well, so a hole is taken off
        // the island around it and not only off the total.
        EXPECT_NEAR(l.totalArea, 300, 1.5);
        EXPECT_NEAR(l.largestArea, 300, 1.5);
        ASSERT_EQ(l.polygons.size(), 2u);
        EXPECT_TRUE(l.polygons[0].solid);
        EXPECT_FALSE(l.polygons[1].solid);
        EXPECT_NEAR(Area(l.polygons[0].points), 400, 2);
        EXPECT_NEAR(Area(l.polygons[1].points), -100, 0.5);  // clockwise
        for (const Point& p : l.polygons[1].points) {
            // A coordinate below the middle of the box must be 5 and any other 15. An extra point
            // partway along an edge, such as (10, 5), would fail too, so only the four corners of
            // the hole are accepted.
            EXPECT_NEAR(p.x, p.x < 10 ? 5 : 15, 1e-9);
            EXPECT_NEAR(p.y, p.y < 10 ? 5 : 15, 1e-9);
        }
    }
}

TEST_F(JovSlicerApi, IslandsInsideAHoleComeAfterIt) {
    // A 4 x 4 mm pillar standing in the hole of the holed box.
    const std::vector<Layer> layers =
        SliceAndRead({HoledBox(), jov::testing::Box(8, 8, 0, 12, 12, 10)});
    ASSERT_EQ(layers.size(), 200u);
    // Cut at 5.025 mm, about halfway up both bodies.
    const Layer& l = layers[100];
    ASSERT_EQ(l.polygons.size(), 3u);
    EXPECT_TRUE(l.polygons[0].solid);
    EXPECT_FALSE(l.polygons[1].solid);
    EXPECT_TRUE(l.polygons[2].solid);
    EXPECT_NEAR(Area(l.polygons[2].points), 16, 0.1);
    // The pillar adds its 16 to the total of 300, while the largest area stays at 300 because the
    // pillar is an island of its own.
    EXPECT_NEAR(l.totalArea, 316, 1.6);
    EXPECT_NEAR(l.largestArea, 300, 1.5);
}

TEST_F(JovSlicerApi, ALiftedModelHasEmptyLayersFromThePlate) {
    const std::vector<Layer> layers = SliceAndRead({jov::testing::Box(30, 30, 2, 40, 40, 12)});
    // 12 / 0.05: layers are counted from z = 0 and not from the underside of the box.
    ASSERT_EQ(layers.size(), 240u);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(layers[i].z, 0.05 * (i + 1), 1e-6);
        // The box starts at 2 mm. Layer 39 is cut at 1.975, just below it, and layer 40 at 2.025,
        // the first to meet material.
        if (i < 40) {
            EXPECT_TRUE(layers[i].polygons.empty());
            EXPECT_EQ(layers[i].totalArea, 0);
        } else {
            ASSERT_EQ(layers[i].polygons.size(), 1u);
            EXPECT_NEAR(layers[i].totalArea, 100, 0.5);
        }
    }
}

TEST_F(JovSlicerApi, MeshesSideBySideAndOverlappingAreUnited) {
    struct Case {
        const char* name;
        std::vector<Soup> meshes;
        std::size_t layers;
        // at layer 50 and at layer 150
        std::size_t islands[2];
        double total[2], largest[2];
    } cases[] = {
        {"side by side, one lower",
         {jov::testing::Box(0, 0, 0, 10, 10, 10), jov::testing::Box(20, 0, 0, 30, 10, 5)},
         200,
         {2, 1},
         {200, 100},
         {100, 100}},
        // Under odd-even painting the overlap of a model and its support
        // would cancel; the union fills it.
        {"overlapping",
         {jov::testing::Box(0, 0, 0, 10, 10, 10), jov::testing::Box(5, 0, 0, 15, 10, 10)},
         200,
         {1, 1},
         {150, 150},
         {150, 150}},
        {"one turned inside out",
         {InsideOut(jov::testing::Box(0, 0, 0, 10, 10, 10)),
          jov::testing::Box(20, 0, 0, 30, 10, 5)},
         200,
         {2, 1},
         {200, 100},
         {100, 100}},
        {"one inside the other",
         {jov::testing::Box(0, 0, 0, 10, 10, 10), jov::testing::Box(2, 2, 0, 8, 8, 8)},
         200,
         {1, 1},
         {100, 100},
         {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Layer> layers = SliceAndRead(c.meshes);
        ASSERT_EQ(layers.size(), c.layers);
        for (int k = 0; k < 2; ++k) {
            // Layer 50 is cut at 2.525 mm and layer 150 at 7.525 mm. The 5 mm box is met only by
            // the lower cut, while the inner box, 8 mm high, is met by both.
            const Layer& l = layers[k == 0 ? 50 : 150];
            EXPECT_EQ(l.polygons.size(), c.islands[k]) << k;
            // The overlapping pair counts its shared 5 x 10 strip once: 100 + 100 - 50 = 150. The
            // box inside the other adds nothing to the 100 around it.
            EXPECT_NEAR(l.totalArea, c.total[k], c.total[k] * 0.005) << k;
            EXPECT_NEAR(l.largestArea, c.largest[k], c.largest[k] * 0.005) << k;
            // Neither an overlap, an inner box nor a reversed winding may come out as a hole.
            for (const Polygon& p : l.polygons) EXPECT_TRUE(p.solid);
        }
    }
}

TEST_F(JovSlicerApi, AnOpenSeamStillGivesTheContour) {
    // A cube without its x = 10 side, as a support template with an open
    // seam, and one with a slit where two faces do not share corners.
    Soup open = jov::testing::Box(0, 0, 0, 10, 10, 10);
    Soup kept;
    for (std::size_t t = 0; t < open.TriangleCount(); ++t) {
        const float* c = &open.corners[9 * t];
        // All three corners at x = 10 means the triangle lies in that side. Leaving out its two
        // triangles turns 12 into the 10 asserted below.
        if (c[0] == 10 && c[3] == 10 && c[6] == 10) continue;
        kept.AddTriangle(c, c + 3, c + 6);
    }
    ASSERT_EQ(kept.TriangleCount(), 10u);
    Soup slit = jov::testing::Box(0, 0, 0, 10, 10, 10);
    for (std::size_t t = 0; t < slit.TriangleCount(); ++t) {
        float* c = &slit.corners[9 * t];
        // Only the corners at x = 0 move, to 0.001. They then differ from the corners of the
        // neighbouring side, so joining equal coordinates cannot close the edge.
        if (c[1] == 0 && c[4] == 0 && c[7] == 0)  // the y = 0 face moves off by 1 µm
            for (int k = 0; k < 3; ++k) c[3 * k] += c[3 * k] == 0 ? 0.001f : 0;
    }
    for (const Soup& mesh : {kept, slit}) {
        const std::vector<Layer> layers = SliceAndRead({mesh});
        ASSERT_EQ(layers.size(), 200u);
        for (const Layer& l : layers) {
            // One polygon of the full area: the gap must be bridged without splitting the contour
            // or losing part of it.
            ASSERT_EQ(l.polygons.size(), 1u);
            EXPECT_NEAR(l.totalArea, 100, 0.5);
        }
    }
}

TEST_F(JovSlicerApi, APeelClassFollowsTheThresholds) {
    struct Case {
        const char* options;
        int expected;
    } cases[] = {
        {"", 0},
        {" -fp_max_width 0;0; -fp_max_single_area 500;200; -fp_max_total_area 0;0;", 1},
        {" -fp_max_width 0;0; -fp_max_single_area 50;200; -fp_max_total_area 0;0;", 0},
        {" -fp_max_width 0;0;0; -fp_max_single_area 0;0;0; -fp_max_total_area 500;500;50;", 1},
        {" -fp_max_width 20;4; -fp_max_single_area 0;0; -fp_max_total_area 0;0;", 0},
        {" -fp_max_width 20;20; -fp_max_single_area 0;0; -fp_max_total_area 0;0;", 1},
        {" -fp_max_width   -fp_max_single_area   -fp_max_total_area   ", 0},
    };
    // Every layer is 10 mm wide with an area of 100. The expected classes fit a walk through the
    // rows from the first that stops at the first limit exceeded: total areas 500;500;50 hold for
    // rows 0 and 1 and give class 1, while single areas 50;200 fail at once and give 0. A limit of
    // 0 does not hold the walk back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const std::vector<Layer> layers =
            SliceAndRead({jov::testing::Box(0, 0, 0, 10, 10, 1)}, c.options);
        ASSERT_EQ(layers.size(), 20u);
        for (const Layer& l : layers) EXPECT_EQ(l.peelClass, c.expected);
    }
}

TEST_F(JovSlicerApi, TheFileIsTheSameWhateverTheThreadCountAndAreasAreNearTheExactOnes) {
    Soup sphere = jov::testing::Sphere(10, 256, 256);
    sphere.Transform(0, 0, 0, 50, 50, 10);
    Soup support = jov::testing::Box(48, 48, 0, 52, 52, 3);  // overlaps the sphere's bottom
    // The setting outlasts the test, so the old value is put back after the loop for whatever runs
    // next in this process.
    const int before = omp_get_max_threads();
    std::string first;
    for (int threads : {1, 2, 4, 8}) {
        SCOPED_TRACE(threads);
        omp_set_num_threads(threads);
        const std::string svg = folder_.File("t" + std::to_string(threads) + ".svg");
        ASSERT_EQ(Slice({sphere, support}, Line(svg)), kJovSlicerOk);
        const std::string bytes = ReadFile(svg);
        // The run on one thread is the reference for the others. The comparison sits inside
        // EXPECT_TRUE so that a mismatch does not print two whole files.
        if (first.empty())
            first = bytes;
        else
            EXPECT_TRUE(bytes == first);
    }
    omp_set_num_threads(before);
    const std::vector<Layer> layers = Read(folder_.File("t1.svg"));
    // The sphere of radius 10 stands on the plate and reaches 20 mm, which is 400 layers of 0.05.
    ASSERT_EQ(layers.size(), 400u);
    for (std::size_t i = 80; i < 320; ++i) {  // away from the poles and the support
        // Height of the cut above the sphere's centre. Layer 200 is cut at 10.025, so z is 0.025
        // and the exact disc is pi * (100 - 0.000625), about 314.157.
        const double z = 0.05 * (i + 0.5) - 10;
        const double exact = M_PI * (100 - z * z);
        EXPECT_NEAR(layers[i].totalArea, exact, exact * 0.005) << i;
    }
}

TEST_F(JovSlicerApi, AStopEndsTheSliceAndALaterSliceRunsNormally) {
    Soup sphere = jov::testing::SphereWithTriangles(30, 200000);
    sphere.Transform(0, 0, 0, 0, 0, 30);
    const std::string svg = folder_.File("stopped.svg");
    std::atomic<bool> done{false};
    // Stops are sent over and over, since a single one could come before the slice has begun. The
    // thread ends only when done is set, so that must happen before the join.
    std::thread stopper([&] {
        while (!done.load()) {
            stop_();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const int result = Slice({sphere}, Line(svg));
    done.store(true);
    jov::testing::JoinWithin(stopper, std::chrono::seconds(60), "the thread stopper");
    EXPECT_EQ(result, kJovSlicerStopped);
    // A stopped slice takes its partial file away again.
    EXPECT_FALSE(std::filesystem::exists(svg));

    // A stop sent while nothing runs must not carry over: the slice after it has to finish with
    // all its layers, 60 mm / 0.05 = 1200.
    stop_();  // with nothing running
    ASSERT_EQ(Slice({sphere}, Line(svg)), kJovSlicerOk);
    EXPECT_EQ(Read(svg).size(), 1200u);
}

TEST_F(JovSlicerApi, BadInputFailsAndLeavesNoLayerFile) {
    const Soup cube = jov::testing::Box(0, 0, 0, 10, 10, 10);
    const std::vector<double> corners(cube.corners.begin(), cube.corners.end());
    const int twelve[] = {12}, negative[] = {-1};
    std::vector<double> huge16 = corners, huge13 = corners, far = corners;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // z keeps its size, so the layer count stays ordinary and the result has to come from the
        // range of x and y. A corner at 10 becomes 1e17 or 1e14, both beyond the limit of 2e13.
        if (i % 3 == 2) continue;  // x and y only
        huge16[i] *= 1e16;
        huge13[i] *= 1e13;
    }
    far[0] = -3e13;
    const std::string svg = folder_.File("model0.svg");
    // corners and counts are borrowed from the vectors and arrays above, which have to outlive the
    // table. The height 0.000001 asks for ten million layers where one million are allowed. 1e300
    // is a finite positive number, so it is out of range rather than a bad argument.
    struct Case {
        const char* name;
        std::string line;
        const double* corners;
        const int* counts;
        int meshes;
        int expected;
    } cases[] = {
        {"no output path", " -svg -layer_height 0.05", corners.data(), twelve, 1,
         kJovSlicerBadArgument},
        {"no layer height", " -ojov \"" + svg + "\"", corners.data(), twelve, 1,
         kJovSlicerBadArgument},
        {"layer height not a number", Line(svg, "", "abc"), corners.data(), twelve, 1,
         kJovSlicerBadArgument},
        {"negative count", Line(svg), corners.data(), negative, 1, kJovSlicerBadMesh},
        {"null counts", Line(svg), corners.data(), nullptr, 1, kJovSlicerBadMesh},
        {"null corners", Line(svg), nullptr, twelve, 1, kJovSlicerBadMesh},
        {"negative mesh count", Line(svg), corners.data(), twelve, -1, kJovSlicerBadMesh},
        {"too many layers", Line(svg, "", "0.000001"), corners.data(), twelve, 1,
         kJovSlicerTooManyLayers},
        // What the layers' fixed point cannot hold.
        {"layer height 1e300", Line(svg, "", "1e300"), corners.data(), twelve, 1,
         kJovSlicerOutOfRange},
        {"layer height 3e13", Line(svg, "", "3e13"), corners.data(), twelve, 1,
         kJovSlicerOutOfRange},
        {"coordinates times 1e16", Line(svg), huge16.data(), twelve, 1, kJovSlicerOutOfRange},
        {"coordinates times 1e13", Line(svg), huge13.data(), twelve, 1, kJovSlicerOutOfRange},
        {"a corner at -3e13", Line(svg), far.data(), twelve, 1, kJovSlicerOutOfRange},
        {"folder missing", Line(folder_.File("none/model0.svg")), corners.data(), twelve, 1,
         kJovSlicerWriteFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so the check below shows whether the failed call removed
        // what stood at the path.
        std::ofstream(svg) << "an older file";
        EXPECT_EQ(slice_(c.line.c_str(), c.corners, c.counts, c.meshes), c.expected);
        // The older file survives only where the line does not name it: one case gives no path at
        // all, the other a path in a different folder.
        EXPECT_EQ(std::filesystem::exists(svg), std::string(c.name) == "no output path" ||
                                                    std::string(c.name) == "folder missing");
    }
    EXPECT_EQ(slice_(nullptr, corners.data(), twelve, 1), kJovSlicerBadArgument);
    // No triangles: a complete file without layers.
    EXPECT_EQ(slice_(Line(svg).c_str(), nullptr, nullptr, 0), kJovSlicerOk);
    // Null arrays are accepted here because the mesh count is 0; with a count of 1 the table above
    // expects a bad mesh.
    EXPECT_TRUE(Read(svg).empty());
}

// A layer file that does not fit says why: a full disk is its own result, a
// folder that cannot be written the write failure; neither leaves a file.
TEST_F(JovSlicerApi, AFullOrReadOnlyDiskFailsTheSliceWithItsOwnResult) {
    std::string why;
    // A mount of 16 MiB. Where none can be made the test is skipped with the reason instead of
    // failing.
    auto mount = jov::testing::SmallMount::Make(16 << 20, &why);
    if (!mount) GTEST_SKIP() << why;
    const Soup sphere = jov::testing::SphereWithTriangles(18, 60000);
    const Soup torus = jov::testing::Torus(20, 6, 120, 60);
    const std::string svg = mount->File("model0.svg");
    struct Case {
        const char* name;
        std::uint64_t leaveFree;  // bytes left before the slice
        bool readOnly;
        int expected;
    } cases[] = {
        {"no room at all", 0, false, kJovSlicerDiskFull},
        {"room for a few layers", 48 * 1024, false, kJovSlicerDiskFull},
        {"read-only", 0, true, kJovSlicerWriteFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frees what the case before took up, so that leaveFree is measured from the same start
        // each time.
        mount->Unfill();
        if (c.readOnly) {
            ASSERT_TRUE(mount->SetReadOnly(true));
        } else {
            ASSERT_TRUE(mount->Fill(c.leaveFree));
        }
        // The cases differ in when the trouble comes: with some room left the file can be started
        // and runs out of space later, while on a read-only mount it cannot be created.
        EXPECT_EQ(Slice({sphere, torus}, Line(svg)), c.expected);
        EXPECT_FALSE(std::filesystem::exists(svg));
        // Made writable again before the next case, which may have to fill the mount, and before
        // the final slice.
        ASSERT_TRUE(mount->SetReadOnly(false));
    }
    // With the room back the same slice writes its file.
    mount->Unfill();
    // Shows that the failures came from the lack of room and not from the meshes, and that a
    // failed slice does not hinder a later one.
    EXPECT_EQ(Slice({sphere, torus}, Line(svg)), kJovSlicerOk);
    EXPECT_TRUE(std::filesystem::exists(svg));
}

}  // namespace
