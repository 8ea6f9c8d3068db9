/*
 * Finds the main directions of a point sample and writes them as the rows of a rotation. The
 * constructor works on its own copy of the samples: it centres them, forms the covariance, solves
 * for the eigenvectors and ranks them through order_, leaving the solver's own order alone.
 * BuildAxesRotation then reads the two leading directions by that ranking.
 */
#include "PrincipalAxes.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace jov::orient {

PrincipalAxes::PrincipalAxes(const OrientModel& work) {
    model_.samples = work.samples;
    CenterPoints();
    ComputeCovariance();
    solver_.compute(model_.covariance);
    // Three neighbour swaps sort three values: eigenvalues 1, 2, 3 take order_ from 0 1 2 through
    // 1 0 2 and 1 2 0 to 2 1 0.
    const auto swapIfSmaller = [this](int i) {
        if (Eigenvalue(order_[i]) < Eigenvalue(order_[i + 1])) std::swap(order_[i], order_[i + 1]);
    };
    swapIfSmaller(0);
    swapIfSmaller(1);
    swapIfSmaller(0);
}

// The products in ComputeCovariance do not subtract the mean, so this must run first.
void PrincipalAxes::CenterPoints() {
    const auto m = model_.samples.cols();
    if (m == 0) {
        model_.tempPoint.setZero();
        return;
    }
    model_.tempPoint = model_.samples.rowwise().sum() / static_cast<double>(m);
    model_.samples.colwise() -= model_.tempPoint;
}

namespace {

// The sums of products of the six distinct entries over blocks of a fixed
// number of samples, each summed in order, and the blocks' sums added in
// order: the same sums whatever the team, the processor's caches (which set
// the blocking of a general matrix product) or its vector width.
constexpr Eigen::Index kSumBlock = 4096;
using ProductSums = std::array<double, 6>;

ProductSums BlockProductSums(const double* s, Eigen::Index begin, Eigen::Index end) {
    ProductSums p{};
    for (Eigen::Index j = begin; j < end; ++j) {
        const double x = s[3 * j], y = s[3 * j + 1], z = s[3 * j + 2];
        p[0] += x * x;
        p[1] += x * y;
        p[2] += x * z;
        p[3] += y * y;
        p[4] += y * z;
        p[5] += z * z;
    }
    return p;
}

}  // namespace

void PrincipalAxes::ComputeCovariance() {
    const auto m = model_.samples.cols();
    if (m == 0) {
        model_.covariance.setZero();
        return;
    }
    const double* s = model_.samples.data();
    // Rounded up: 10000 samples make 3 blocks, the last one short, from 8192 to 10000.
    const Eigen::Index blocks = (m + kSumBlock - 1) / kSumBlock;
    std::vector<ProductSums> parts(static_cast<std::size_t>(blocks));
#pragma omp parallel for schedule(static) if (blocks >= 16)
    for (Eigen::Index b = 0; b < blocks; ++b)
        parts[static_cast<std::size_t>(b)] =
            BlockProductSums(s, b * kSumBlock, std::min(m, (b + 1) * kSumBlock));
    ProductSums sum{};
    for (const ProductSums& part : parts)
        for (std::size_t k = 0; k < sum.size(); ++k) sum[k] += part[k];
    const double scale = 1.0 / static_cast<double>(m);
    Mat3& c = model_.covariance;
    c(0, 0) = sum[0] * scale;
    c(0, 1) = c(1, 0) = sum[1] * scale;
    c(0, 2) = c(2, 0) = sum[2] * scale;
    c(1, 1) = sum[3] * scale;
    c(1, 2) = c(2, 1) = sum[4] * scale;
    c(2, 2) = sum[5] * scale;
}

void BuildAxesRotation(const PrincipalAxes& axes, OrientModel& work) {
    const Vec3 a0 = axes.Eigenvector(axes.Order()[0]);
    const Vec3 a1 = axes.Eigenvector(axes.Order()[1]);
    // The third row is a cross product, not the third eigenvector, whose sign is arbitrary; this
    // keeps the rows right-handed. Parallel a0 and a1 give zero, which is left undivided.
    Vec3 a2 = a0.cross(a1);
    if (a2.squaredNorm() > 0) a2 /= a2.norm();
    work.baseRotation.row(0) = a0.transpose();
    work.baseRotation.row(1) = a1.transpose();
    work.baseRotation.row(2) = a2.transpose();
}

}  // namespace jov::orient
