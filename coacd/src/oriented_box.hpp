#pragma once

#include "hull.hpp"

namespace coacd {

/// The box around `hull` along the principal axes of its corners (eigenvectors of their
/// covariance), as a hull of 8 corners.
Hull oriented_box(const Hull& hull);

}  // namespace coacd
