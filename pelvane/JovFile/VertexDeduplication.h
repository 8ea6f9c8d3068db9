#pragma once
// Turns a triangle soup into the indexed mesh a 3MF object holds.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

/// soup: nine floats a triangle (floatCount / 9 triangles). Corners falling
/// into one cell of the 0.001 mm grid become one vertex, the first corner's
/// coordinates kept; vertices are numbered in order of first use; triangles
/// that collapse are dropped, the others keep their order. progress gets
/// each new whole percent (0 to 100); its false stops the conversion. False
/// also for a coordinate beyond 1e9 in magnitude (or not finite), more than
/// 2^31 - 1 vertices or triangles, or no memory. A large soup is shared
/// among the OpenMP threads, with the same result.
bool DeduplicateVertices(const float* soup, std::size_t floatCount, std::vector<float>& vertices,
                         std::vector<std::uint32_t>& triangles,
                         const std::function<bool(int)>& progress);
/// The same on at most threads threads (0: OpenMP's default).
bool DeduplicateVertices(const float* soup, std::size_t floatCount, std::vector<float>& vertices,
                         std::vector<std::uint32_t>& triangles,
                         const std::function<bool(int)>& progress, int threads);
