// FIFOs, the time-out, the caller's buffered output and loosely written
// faces, through the exports (and the core where the debug line is read).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <BRep_Builder.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "CadFixtures.h"
#include "IsolatedConversion.h"
#include "jovmeshconverter/JovMeshConverter.h"
#include "platform/DebugOutput.h"
#include "testing/BoundedWait.h"

namespace {

using namespace jovmeshconverter::testing;
using ImportFunction = void (*)(const char*, float**, unsigned*);

// A row ties a file extension to the import under test and the matching fixture writer. Default
// arguments do not carry over to function pointers, so calls through write must name the unit.
struct Format {
    const char* extension;
    ImportFunction import;
    bool (*write)(const TopoDS_Shape&, const std::string&, const char*);
};
const Format kFormats[] = {{".step", &jovmeshcvtImportStepFile, &WriteStep},
                           {".igs", &jovmeshcvtImportIgesFile, &WriteIges}};

// Undirected edges used by one triangle only, corners matched exactly.
int OpenEdges(const float* soup, unsigned triangles) {
    using Corner = std::array<float, 3>;
    // A closed box of 12 triangles has 36 triangle sides, which fall on 18 keys with a count of 2
    // each.
    std::map<std::pair<Corner, Corner>, int> uses;
    for (unsigned t = 0; t < triangles; ++t) {
        Corner c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = {soup[9 * t + 3 * k], soup[9 * t + 3 * k + 1], soup[9 * t + 3 * k + 2]};
        for (int k = 0; k < 3; ++k) {
            Corner a = c[k], b = c[(k + 1) % 3];
            // Neighbouring triangles run along a shared edge in opposite directions; ordering the
            // ends gives both the same key.
            if (b < a) std::swap(a, b);
            ++uses[{a, b}];
        }
    }
    int open = 0;
    // An edge used three or more times is not counted, so the result speaks of gaps and not of
    // overlaps.
    for (const auto& [edge, n] : uses) open += n == 1;
    return open;
}

// Puts the faces straight into a compound and leaves their shells behind, which is the input that
// SewLooseFaces looks for.
TopoDS_Shape LooseFaces(const TopoDS_Shape& shape) {
    BRep_Builder builder;
    TopoDS_Compound faces;
    builder.MakeCompound(faces);
    for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) builder.Add(faces, e.Current());
    return faces;
}

// IGES in faces mode: each face a trimmed surface of its own, no shell.
bool WriteIgesFaces(const TopoDS_Shape& shape, const std::string& path, const char* unit) {
    IGESControl_Controller::Init();
    IGESControl_Writer writer(unit, 0);
    if (!writer.AddShape(shape)) return false;
    writer.ComputeModel();
    return writer.Write(path.c_str());
}

TEST(ConverterRobustness, AFifoIsRefusedAtOnce) {
    TempFolder folder;
    for (const Format& f : kFormats) {
        const std::string fifo = folder.File(std::string("pipe") + f.extension);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // The import runs on a second thread so that the test can notice a blocked call instead of
        // hanging with it.
        auto done = std::async(std::launch::async, [&] {
            // Values other than null and 0 show that the import itself cleared both outputs.
            float* soup = reinterpret_cast<float*>(0x1);
            unsigned count = 7;
            f.import(fifo.c_str(), &soup, &count);
            return count == 0 && soup == nullptr;
        });
        // A reader blocked on the FIFO is let go by a writer that closes at once.
        if (done.wait_for(jov::testing::Scaled(std::chrono::seconds(20))) !=
            std::future_status::ready) {
            // A non-blocking open for writing succeeds only while some reader has the FIFO open;
            // otherwise it fails and there is nobody to release. Closing it again gives the reader
            // an end of file.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            ADD_FAILURE() << "the import blocked on " << fifo;
        }
        // Collecting the result also waits for the thread, which uses local variables by
        // reference.
        EXPECT_TRUE(done.get()) << f.extension;
    }
}

TEST(ConverterRobustness, AConversionPastTheTimeOutGivesNothingAndALogLine) {
    TempFolder folder;
    const std::string path = folder.File("cylinder.step");
    ASSERT_TRUE(WriteStep(MakeCylinder(5, 10), path));
    std::vector<std::string> lines;
    // The time-out line is logged by the parent side of Run, so a capture set in this process sees
    // it. The callback refers to the local lines and must be removed before they go out of scope.
    jov::platform::SetDebugCapture([&](const std::string& line) { lines.push_back(line); });
    // The first setting leaves 0.1 ms, which ReadAll cuts to 0 whole milliseconds, so it times out
    // at its first check however fast the machine is. The last four fall back to 120: an empty
    // text, a value that is not positive, a text strtod cannot read, and a NaN, which fails the
    // test for being greater than 0.
    const struct {
        const char* setting;
        double seconds;
        bool converts;
    } cases[] = {{"0.0001", 0.0001, false}, {"60", 60, true},   {"", 120, true},
                 {"-3", 120, true},         {"ten", 120, true}, {"nan", 120, true}};
    for (const auto& c : cases) {
        setenv("JOV_MESHCONVERTER_TIMEOUT", c.setting, 1);
        EXPECT_EQ(jovmeshconverter::IsolatedConversion::TimeOutSeconds(), c.seconds) << c.setting;
        lines.clear();
        const auto soup =
            jovmeshconverter::IsolatedConversion::Run(path, jovmeshconverter::CadFormat::kStep);
        EXPECT_EQ(!soup.empty(), c.converts) << c.setting;
        if (c.converts) {
            EXPECT_TRUE(lines.empty()) << c.setting;
        } else {
            // Exactly one line is expected; the assertion also guards the access to lines[0]
            // below.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].rfind("[QMT] jovmeshconverter: ", 0), 0u) << lines[0];
            EXPECT_NE(lines[0].find("time-out"), std::string::npos) << lines[0];
        }
    }
    unsetenv("JOV_MESHCONVERTER_TIMEOUT");
    jov::platform::SetDebugCapture({});
}

// Buffered lines printed around three imports reach the file once each.
TEST(ConverterRobustness, TheCallersBufferedOutputIsWrittenOnce) {
    TempFolder folder;
    const std::string model = folder.File("box.igs");
    ASSERT_TRUE(WriteIges(MakeBox(1, 2, 3), model));
    const std::string output = folder.File("output.txt");
    // Empties the buffers before this test's own fork, so the child does not start with a copy of
    // pending test output.
    std::fflush(nullptr);
    // The redirection of stdout happens in a child, which leaves the test runner's own output
    // alone. The exit codes 3 and 4 tell a failed redirection from a wrong triangle count.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!std::freopen(output.c_str(), "w", stdout)) _exit(3);
        for (int i = 0; i < 3; ++i) {
            std::printf("line %d\n", i);  // fully buffered: stdout is a file
            float* soup = nullptr;
            unsigned count = 0;
            jovmeshcvtImportIgesFile(model.c_str(), &soup, &count);
            // A box has six flat faces of two triangles each.
            if (count != 12) _exit(4);
            jovmeshcvtFreeAllArray();
        }
        // Unlike _exit, exit flushes stdio, so a line still in the buffer reaches the file before
        // the parent reads it.
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(output), "line 0\nline 1\nline 2\n");
}

// Faces written one by one, outside any shell, come back as a closed part.
TEST(ConverterRobustness, LooselyWrittenFacesAreSewnIntoAClosedPart) {
    TempFolder folder;
    const struct {
        const char* name;
        TopoDS_Shape shape;
        double volume;
    } shapes[] = {{"cylinder", MakeCylinder(5, 10), M_PI * 250},
                  {"box", MakeBox(10, 20, 30), 6000}};
    // The third row writes IGES without shells. Its longer suffix also keeps cylinder-faces.igs
    // apart from the cylinder.igs of the second row.
    const Format formats[] = {
        kFormats[0], kFormats[1], {"-faces.igs", &jovmeshcvtImportIgesFile, &WriteIgesFaces}};
    for (const Format& f : formats) {
        for (const auto& s : shapes) {
            const std::string path = folder.File(std::string(s.name) + f.extension);
            ASSERT_TRUE(f.write(LooseFaces(s.shape), path, "MM"));
            float* soup = nullptr;
            unsigned count = 0;
            f.import(path.c_str(), &soup, &count);
            ASSERT_GT(count, 0u) << path;
            // Zero open edges needs neighbouring faces to give bit-identical points along their
            // seam, which separately meshed faces need not do; sewing makes them share the edge.
            EXPECT_EQ(OpenEdges(soup, count), 0) << path;
            // The sign matters as much as the size: inward triangles would give a negative volume.
            // Flat triangles cut slightly inside the cylinder's curve, hence the 1 % margin, about
            // 7.9 on a volume of 785.4.
            EXPECT_NEAR(SoupVolume(soup, count), s.volume, s.volume * 0.01) << path;
            jovmeshcvtFreeAllArray();
        }
    }
}

}  // namespace
