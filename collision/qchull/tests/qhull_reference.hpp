#pragma once

// Volume of the convex hull of a point set as computed by qhull, the reference the
// quickhull tests compare against.

#include <cstdio>
#include <span>
#include <vector>

#include <Eigen/Core>

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

namespace qchull::test {

inline double qhull_volume(std::span<const Eigen::Vector3d> points) {
  std::vector<coordT> flat;
  flat.reserve(points.size() * 3);
  for (const Eigen::Vector3d& p : points) flat.insert(flat.end(), {p.x(), p.y(), p.z()});
  qhT context;
  qhT* qh = &context;
  qh_zero(qh, stderr);
  char command[] = "qhull FA";
  const int failed = qh_new_qhull(qh, 3, static_cast<int>(points.size()), flat.data(), False, command, nullptr,
                                  stderr);
  const double volume = failed ? -1.0 : qh->totvol;
  int current_long = 0;
  int total_long = 0;
  qh_freeqhull(qh, !qh_ALL);
  qh_memfreeshort(qh, &current_long, &total_long);
  return volume;
}

}  // namespace qchull::test
