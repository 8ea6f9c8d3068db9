// A slicer library of the tests' own with the exports of jovslicer: it
// writes, for every layer from the plate up to the top of the model, the
// model's xy bounding box as one solid outline (relative to the box's
// minimum), counts its calls, keeps the last argument line, can fail a
// chosen call (a negative number: writes a malformed file for it) and can
// hold a call until stop_slice arrives.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Export.h"

namespace {

std::atomic<int> calls{0};
std::atomic<int> failOnCall{0};
std::atomic<bool> holdUntilStop{false};
std::atomic<bool> stopped{false};
std::string lastLine;

std::string QuotedAt(const std::string& line, std::size_t& from) {
    const std::size_t open = line.find('"', from);
    if (open == std::string::npos) return {};
    std::size_t close = open + 1;
    std::string text;
    while (close < line.size() && line[close] != '"') {
        if (line[close] == '\\' && close + 1 < line.size()) ++close;
        text += line[close++];
    }
    from = close + 1;
    return text;
}

double Option(const std::string& line, const char* name) {
    const std::size_t at = line.find(name);
    return at == std::string::npos
               ? 0.0
               : std::atof(line.c_str() + at + std::char_traits<char>::length(name));
}

}  // namespace

extern "C" {

JOV_API void fake_slicer_set(int failCall, bool hold) {
    failOnCall = failCall;
    holdUntilStop = hold;
    calls = 0;
    stopped = false;
}

JOV_API int fake_slicer_calls() {
    return calls;
}

JOV_API const char* fake_slicer_last_line() {
    return lastLine.c_str();
}

JOV_API void stop_slice() {
    stopped = true;
}

JOV_API int fnJov3r(const char* args, const double* corners, const int* counts, int meshCount) {
    const int call = ++calls;
    lastLine = args ? args : "";
    if (holdUntilStop && stopped) return 2;
    if (holdUntilStop) {
        while (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Only the first call is held; the calls after it fail at once.
        return 2;
    }
    if (call == failOnCall) return 1;
    const bool malformed = -call == failOnCall;
    std::size_t from = 0;
    const std::string svg = QuotedAt(lastLine, from);
    const double height = Option(lastLine, "-layer_height ");
    if (svg.empty() || height <= 0) return 3;
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    long long values = 0;
    for (int m = 0; m < meshCount; ++m) values += 9LL * counts[m];
    for (long long i = 0; i < values; ++i) {
        lo[i % 3] = std::min(lo[i % 3], corners[i]);
        hi[i % 3] = std::max(hi[i % 3], corners[i]);
    }
    FILE* out = std::fopen(svg.c_str(), "w");
    if (!out) return 4;
    std::fprintf(out, "<svg xmlns=\"http://www.w3.org/2000/svg\">\n");
    if (malformed) {
        std::fprintf(out, "<g id=\"layer0\" z=\"0.1\"><polygon points=\"0,0\"");
        std::fclose(out);
        return 0;
    }
    const int layers = values > 0 ? int(std::ceil(hi[2] / height - 1e-9)) : 0;
    const double w = hi[0] - lo[0], d = hi[1] - lo[1];
    for (int k = 0; k < layers; ++k) {
        const double z = (k + 1) * height;
        std::fprintf(
            out, "<g id=\"layer%d\" z=\"%.6f\" FP=\"0\" TotalArea=\"%.4f\" LargestArea=\"%.4f\">\n",
            k, z, w * d, w * d);
        if (z > lo[2])
            std::fprintf(
                out, "<polygon points=\"0,0 %.4f,0 %.4f,%.4f 0,%.4f\" style=\"fill: white\"/>\n", w,
                w, d, d);
        std::fprintf(out, "</g>\n");
    }
    std::fprintf(out, "</svg>\n");
    std::fclose(out);
    return 0;
}
}
