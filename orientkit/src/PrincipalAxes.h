#pragma once
// Principal axes of a sample: centred, covariance decomposed by Eigen's general
// real eigen-solver, eigenvalues ordered by decreasing value.
#include <Eigen/Eigenvalues>

#include "OrientModel.h"

namespace jov::orient {

class PrincipalAxes {
  public:
    /// From a copy of work.samples.
    explicit PrincipalAxes(const OrientModel& work);

    /// Real part of eigenvalue i of the solver.
    double Eigenvalue(int i) const { return solver_.eigenvalues()[i].real(); }
    /// Real part of eigenvector i (a unit column as the solver returns it).
    Vec3 Eigenvector(int i) const { return solver_.eigenvectors().col(i).real(); }
    const int* Order() const { return order_; }
    const OrientModel& Model() const { return model_; }

  private:
    void CenterPoints();
    void ComputeCovariance();

    int order_[3] = {0, 1, 2};
    OrientModel model_;
    Eigen::EigenSolver<Mat3> solver_;
};

/// base rotation := rows a0 = e(order[0]), a1 = e(order[1]), a2 = a0 x a1
/// (normalised when not zero).
void BuildAxesRotation(const PrincipalAxes& axes, OrientModel& work);

}  // namespace jov::orient
