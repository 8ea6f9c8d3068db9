#include "PrincipalAxes.h"

#include <utility>

namespace jov::orient {

PrincipalAxes::PrincipalAxes(const OrientModel& work) {
    model_.samples = work.samples;
    CenterPoints();
    ComputeCovariance();
    solver_.compute(model_.covariance);
    const auto swapIfSmaller = [this](int i) {
        if (Eigenvalue(order_[i]) < Eigenvalue(order_[i + 1])) std::swap(order_[i], order_[i + 1]);
    };
    swapIfSmaller(0);
    swapIfSmaller(1);
    swapIfSmaller(0);
}

void PrincipalAxes::CenterPoints() {
    const auto m = model_.samples.cols();
    if (m == 0) {
        model_.tempPoint.setZero();
        return;
    }
    model_.tempPoint = model_.samples.rowwise().sum() / static_cast<double>(m);
    model_.samples.colwise() -= model_.tempPoint;
}

void PrincipalAxes::ComputeCovariance() {
    const auto m = model_.samples.cols();
    if (m == 0) {
        model_.covariance.setZero();
        return;
    }
    model_.covariance =
        model_.samples * model_.samples.transpose() * (1.0 / static_cast<double>(m));
}

void BuildAxesRotation(const PrincipalAxes& axes, OrientModel& work) {
    const Vec3 a0 = axes.Eigenvector(axes.Order()[0]);
    const Vec3 a1 = axes.Eigenvector(axes.Order()[1]);
    Vec3 a2 = a0.cross(a1);
    if (a2.squaredNorm() > 0) a2 /= a2.norm();
    work.baseRotation.row(0) = a0.transpose();
    work.baseRotation.row(1) = a1.transpose();
    work.baseRotation.row(2) = a2.transpose();
}

}  // namespace jov::orient
