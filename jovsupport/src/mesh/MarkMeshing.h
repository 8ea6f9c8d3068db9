#pragma once
// Meshing of mark records: the GenMesh of the mark generator and of the
// automatic point list.
#include "core/SupportData.h"

namespace JovSupport {

/// Spheres of kinds 2, 8 and 10, tree marks of kinds 11 and 13, then the
/// transform and box update; other kinds get nothing.
void GenMarkMesh(SupportData& record);

}  // namespace JovSupport
