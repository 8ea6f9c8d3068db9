#pragma once
// Models that automatic supports must hold without leaving any part to be
// printed onto liquid resin: thin teeth and pins, bodies floating over others,
// islands close above the plate, intersected letters, a roof over a slab, a
// tree of cubes and sheared cylinders and a holed plate on a rim. All stand
// on z = 0 with their lowest part and are built from closed bodies that meet
// only through horizontal faces, so that every slice of them is a set of
// disjoint contours. Angles go through PortableSin and PortableCos: the same
// corners on every machine.
#include <string>
#include <vector>

#include "testing/MeshFixtures.h"

namespace jov::testing {

/// A cylinder around the segment from (x0, y0, z0) to (x1, y1, z1) with
/// horizontal end caps (sheared when the ends are not above each other).
Soup ShearedCylinder(float x0, float y0, float z0, float x1, float y1, float z1, float r,
                     int sides);

/// A bar on two legs with 21 teeth 0.5 x 0.5 mm hanging 5 mm from it; the
/// tooth tips end 3 mm above the plate.
Soup Comb();
/// 4 x 4 square pins 0.4, 0.5 and 0.6 mm wide, 4 mm tall, standing on the
/// plate under a 1 mm plate.
Soup SquarePins();
/// 4 x 4 round pins 0.6 mm across at 0.9 mm pitch hanging 2 mm under a plate
/// on four legs; their tips end 2 mm above the plate.
Soup RoundPins();
/// A ball of 5 mm radius floating 2 mm above a 20 x 20 x 1 mm slab.
Soup BallOverSlab();
/// Six 8 x 8 mm cubes and a thin pad hanging from a roof on four legs; their
/// lower faces lie 1.0 mm above the plate.
Soup LowIslands();
/// Three block letters, extruded along x, y and z and intersected (voxels of
/// 1 mm): a bar floats 3 mm over the rest.
Soup IntersectedLetters();
/// A 30 x 30 x 1 mm roof on four short legs 2 mm above a 34 x 34 mm slab.
Soup RoofOverSlab();
/// A trunk under a cube, and three levels of four sheared cylinders each
/// carrying a smaller cube.
Soup CubeTree();
/// A 30 x 30 x 2 mm plate with 3 x 3 round holes on a square rim 3 mm high.
Soup HolePlateOnRim();

struct NamedSoup {
    std::string name;
    Soup soup;
};
/// Every model above, by name.
std::vector<NamedSoup> SupportFixtureModels();

}  // namespace jov::testing
