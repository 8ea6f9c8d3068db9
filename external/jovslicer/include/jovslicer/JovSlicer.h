#pragma once
// jovslicer: cuts the world-space triangles of one model (the model and its
// support meshes) into layers and writes them as one SVG layer file.
//
// ---- The argument line ----
//
// Tokens are separated by runs of blanks; a token in double quotes may hold
// blanks, and a backslash before a double quote inside it stands for the
// quote. An unquoted token that starts with "-" and a letter is an option;
// the token after an option is its value unless it is an option itself, so
// an option with nothing after it has the empty value. Known options:
//
//   -layer_height H        layer thickness in mm (required, above 0)
//   -first_layer_height F  thickness of layer 0 (default H)
//   -ojov PATH             the SVG layer file to write (required)
//   -fp_max_width W;W;...          peeling thresholds, one row per entry:
//   -fp_max_single_area A;A;...    entries end with ";", a missing entry
//   -fp_max_total_area T;T;...     reads as 0; the row count is the longest
//                                  list
//   -svg  -materialid  -print-type  -fp_max_polygon_distance
//                          read and not used
//
// Unknown options and further plain tokens (the STL path that follows the
// output path) are read and not used: the triangles come from the arrays.
//
// ---- The SVG layer file ----
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <svg xmlns="http://www.w3.org/2000/svg">
//   <g id="layer0" z="0.050000" FP="0" TotalArea="100.000000" LargestArea="100.000000">...</g>
//   ...
//   </svg>
//
// where the ... of a group stands for its polygons, written one after the
// other on the group's line, as <polygon style="fill: white" points="0,0 10,0
// 10,10 0,10"/>. One <g> per layer, bottom up from the plate at z = 0: layer
// 0 spans 0 to F, layer i > 0 spans F + (i - 1) H to F + i H, and is cut at
// its middle. "z" is the layer's top in mm with six decimals. Layers below a
// raised model are empty groups, so layers of several models line up by
// index; the layers are those whose top lies at or below the highest corner,
// a count within 16 float steps (relative) of a whole number being that
// number: the tops of models are floats. So the last layer is cut below the
// top and holds material, and with F = H the count is the floored quotient
// of the top and H that the program's layer slider shows (10.05 mm at 0.05
// gives 201 layers, 10.04 mm 200). A model lower than F has no layers.
//
// The cuts of all meshes are joined into contours (an open chain, as from an
// open seam, is closed onto the nearest chain start) and united with the
// non-zero rule, so overlapping meshes never cancel. The result is written
// as a depth-first walk of the union's tree: an outer contour
// (style "fill: white", counter-clockwise), then its holes ("fill: black",
// clockwise), each followed by the islands inside it, then the next outer
// contour. Points are "x,y" pairs separated by single spaces, in mm from the
// minimum x and y over all corners, at most five decimals, C locale.
//
// "TotalArea" is the layer's solid area in mm² (holes subtracted),
// "LargestArea" the largest island's (an outer contour less its holes), both
// with six decimals. "FP" is the peeling class: with N threshold rows it
// starts at N - 1 and, for every polygon in file order and every row k from
// N - 1 down to 0, drops by one (at most once a pair) when one of these
// holds:
//   - maxSingleArea > 0 and the polygon's signed area > maxSingleArea,
//   - maxTotalArea > 0 and TotalArea (as written, read as a float)
//     > maxTotalArea,
//   - maxWidth > 0 and the polygon, shrunk by maxWidth / 2 (integer
//     halving, miter joins, limit 2, arc tolerance 0.25), is not empty;
// coordinates and widths in whole mm (coordinates truncated toward zero);
// a negative class reads 0, and with no rows FP is 0.
//
// The facets are swept in order of their lowest corner with an active list;
// runs of four layers are cut in parallel on the caller's OpenMP team
// (OMP_NUM_THREADS, omp_set_num_threads) and written in order as they are
// done, a few runs a thread ahead at most. The file is the same byte for
// byte whatever the team size.
#include "platform/Export.h"

// ---- Results of fnJov3r ----
enum JovSlicerResult {
    kJovSlicerOk = 0,
    kJovSlicerStopped = 1,         // stop_slice arrived while slicing
    kJovSlicerBadArgument = -1,    // no line, no output path, bad layer height
    kJovSlicerBadMesh = -2,        // negative counts, or a null array with triangles
    kJovSlicerTooManyLayers = -3,  // more than 1,000,000 layers
    kJovSlicerWriteFailed = -4,    // the layer file could not be written
    kJovSlicerFailed = -5,         // another failure
    kJovSlicerDiskFull = -6,       // no space left for the layer file
    kJovSlicerOutOfMemory = -7,    // memory ran out
    // A coordinate, layer height or layer top beyond what the layers' fixed
    // point holds (2e13 mm either way); reported as a failure.
    kJovSlicerOutOfRange = kJovSlicerFailed
};

// ---- Slicing ----

/// Slices meshCount meshes, triangleCounts[m] triangles each, whose corners
/// follow one another in corners (nine doubles a triangle: x, y, z of each
/// corner, world millimetres), and writes the layer file named by "-ojov" in
/// args (zero-terminated 8-bit text). Triangles with a non-finite corner are
/// left out. Returns 0 when the file is complete; on any other result no
/// layer file is left at the path. Runs on the caller's thread.
JOV_API int fnJov3r(const char* args, const double* corners, const int* triangleCounts,
                    int meshCount);

/// Makes a running fnJov3r return kJovSlicerStopped before its next layer.
/// A stop with no slice running has no effect on later calls.
JOV_API void stop_slice();
