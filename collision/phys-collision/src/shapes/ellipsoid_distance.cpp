#include "shapes/ellipsoid_distance.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace phys_collision::shapes::shape {

// By symmetry work with y = |point| per axis. The closest surface point x satisfies
// x − y ∥ ∇(Σ x_i²/e_i²), i.e. for some t
//   x_i = e_i²·y_i / (t + e_i²),   F(t) = Σ (e_i·y_i / (t + e_i²))² − 1 = 0.
// F decreases on (−m, ∞), m = min e_i², and its root there is found by bisection
// (in double precision). When y vanishes on every axis of the smallest semi-axis, F
// stays finite at −m; if F(−m) < 0 there is no root and the closest point is the one
// of t = −m on the other axes, completed to the surface along a smallest axis.
float ellipsoid_signed_distance(const Eigen::Vector3f& semi_axes, const Eigen::Vector3f& point) {
  std::array<double, 3> e{};
  std::array<double, 3> y{};
  for (int i = 0; i < 3; ++i) {
    e[i] = semi_axes[i];
    y[i] = std::fabs(static_cast<double>(point[i]));
  }
  const double m = std::min({e[0] * e[0], e[1] * e[1], e[2] * e[2]});
  const auto f = [&](double t) {
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
      if (y[i] == 0.0) continue;
      const double r = e[i] * y[i] / (t + e[i] * e[i]);
      sum += r * r;
    }
    return sum - 1.0;
  };

  bool pole_at_m = false;
  int min_axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (e[i] * e[i] != m) continue;
    if (min_axis < 0) min_axis = i;
    if (y[i] > 0.0) pole_at_m = true;
  }

  std::array<double, 3> x{};
  if (!pole_at_m && f(-m) < 0.0) {
    double used = 0.0;
    for (int i = 0; i < 3; ++i) {
      if (e[i] * e[i] == m) continue;
      x[i] = e[i] * e[i] * y[i] / (e[i] * e[i] - m);
      used += (x[i] / e[i]) * (x[i] / e[i]);
    }
    x[min_axis] = e[min_axis] * std::sqrt(std::max(0.0, 1.0 - used));
  } else {
    const double e_max = std::max({e[0], e[1], e[2]});
    double lo = -m;
    double hi = e_max * std::sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]);
    for (int iteration = 0; iteration < 200; ++iteration) {
      const double mid = 0.5 * (lo + hi);
      if (mid == lo || mid == hi) break;
      (f(mid) > 0.0 ? lo : hi) = mid;
    }
    const double t = 0.5 * (lo + hi);
    for (int i = 0; i < 3; ++i) x[i] = e[i] * e[i] * y[i] / (t + e[i] * e[i]);
  }

  double distance = 0.0;
  double level = 0.0;
  for (int i = 0; i < 3; ++i) {
    distance += (x[i] - y[i]) * (x[i] - y[i]);
    level += (y[i] / e[i]) * (y[i] / e[i]);
  }
  distance = std::sqrt(distance);
  return static_cast<float>(level < 1.0 ? -distance : distance);
}

}  // namespace phys_collision::shapes::shape
