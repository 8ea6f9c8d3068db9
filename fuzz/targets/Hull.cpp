// The hull entry point on arbitrary clouds: the bytes are the doubles of the
// points (NaN, infinities and huge values included).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

#include "hullwrap/Hullwrap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t count = size / (3 * sizeof(double));
    std::vector<double> points(3 * count);
    if (count) std::memcpy(points.data(), data, points.size() * sizeof(double));
    std::set<std::tuple<double, double, double>> inputs;
    for (std::size_t i = 0; i < count; ++i)
        inputs.emplace(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
    int n = static_cast<int>(count);
    const double* hull = fnHullwrap(points.data(), &n);
    if (n < 0 || n % 3 != 0) std::abort();
    // Every corner is a finite input point.
    for (int i = 0; i < n; ++i) {
        const double* c = hull + 3 * i;
        if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2])) std::abort();
        if (!inputs.count({c[0], c[1], c[2]})) std::abort();
    }
    return 0;
}
