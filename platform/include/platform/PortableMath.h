#pragma once
// Sine, cosine and arc cosine from the basic operations and the square root
// alone. The C library picks one of several builds of its functions by the
// processor's features at load time, and they differ in the last bit now and
// then; these give the same bits on every processor. Each is worked out in
// double-double arithmetic to within about 2^-100 of the exact value and
// rounded once, so it is nearly always the nearest double. Needs a build
// without contraction of products into fused multiply-adds.
namespace jov::platform {

/// Sine and cosine of x (radians) at once. Not-a-number for infinite or
/// not-a-number x; beyond 2^30 in magnitude the angle is reduced less
/// precisely, but still the same on every processor.
void PortableSinCos(double x, double& sine, double& cosine);
double PortableSin(double x);
double PortableCos(double x);

/// Arc cosine in [0, pi]; not-a-number outside [-1, 1].
double PortableAcos(double x);

}  // namespace jov::platform
