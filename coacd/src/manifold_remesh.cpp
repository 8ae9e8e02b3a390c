#include "manifold_remesh.hpp"

#include "openvdb_logging.hpp"

#include <mutex>

#include <openvdb/openvdb.h>
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>

namespace coacd {

namespace {

/// Narrow band half width of the level set, in voxels.
constexpr float kHalfWidth = 3.0f;

/// Whenever OpenVDB is linked in (this file uses it), its logger's threads are stopped at
/// load time, before the program can fork.
[[maybe_unused]] const bool kLoggingThreadsStopped = stop_openvdb_logging_threads();

}  // namespace

Mesh remesh_manifold(const Mesh& mesh, int resolution) {
  static std::once_flag initialized;
  std::call_once(initialized, [] { openvdb::initialize(); });
  const double voxel = bounds(mesh.vertices).diagonal() / resolution;
  const openvdb::math::Transform::Ptr transform = openvdb::math::Transform::createLinearTransform(voxel);
  std::vector<openvdb::Vec3s> points;
  points.reserve(mesh.vertices.size());
  for (const Eigen::Vector3d& v : mesh.vertices) {
    points.emplace_back(static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z()));
  }
  std::vector<openvdb::Vec3I> triangles;
  triangles.reserve(mesh.triangles.size());
  for (const Triangle& t : mesh.triangles) {
    triangles.emplace_back(static_cast<unsigned>(t[0]), static_cast<unsigned>(t[1]), static_cast<unsigned>(t[2]));
  }
  const openvdb::FloatGrid::Ptr grid =
      openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(*transform, points, triangles, kHalfWidth);

  std::vector<openvdb::Vec3s> out_points;
  std::vector<openvdb::Vec3I> out_triangles;
  std::vector<openvdb::Vec4I> out_quads;
  openvdb::tools::volumeToMesh(*grid, out_points, out_triangles, out_quads, 0.0, 0.0);
  Mesh out;
  out.vertices.reserve(out_points.size());
  for (const openvdb::Vec3s& p : out_points) out.vertices.emplace_back(p.x(), p.y(), p.z());
  for (const openvdb::Vec3I& t : out_triangles) {
    out.triangles.push_back({static_cast<int>(t.x()), static_cast<int>(t.y()), static_cast<int>(t.z())});
  }
  for (const openvdb::Vec4I& q : out_quads) {
    out.triangles.push_back({static_cast<int>(q[0]), static_cast<int>(q[1]), static_cast<int>(q[2])});
    out.triangles.push_back({static_cast<int>(q[0]), static_cast<int>(q[2]), static_cast<int>(q[3])});
  }
  // The extracted surface may wind either way; outward faces enclose a positive volume.
  if (signed_volume(out) < 0.0) {
    for (Triangle& t : out.triangles) std::swap(t[1], t[2]);
  }
  return cleaned(out, 0.0);
}

}  // namespace coacd
