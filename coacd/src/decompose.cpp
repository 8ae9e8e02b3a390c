/*
 * Turns a triangle mesh into a list of convex meshes. The input is cleaned, remeshed if needed,
 * moved into a centred work frame and turned outward before it becomes the root part. That part is
 * cut piece by piece until every piece settles, pieces are optionally merged, and each hull is
 * then shaped and moved back to the input frame. Lengths such as the touch tolerance are fractions
 * of the mesh diagonal, so they follow the size of the input. One seeded random generator is
 * shared by all cuts, so the order in which pieces are handled is part of the result.
 */
#include "decompose.hpp"

#include <algorithm>
#include <deque>
#include <random>
#include <stdexcept>

#include <Eigen/Eigenvalues>

#include "hull_decimation.hpp"
#include "hull_extrusion.hpp"
#include "log_level.hpp"
#include "manifold_remesh.hpp"
#include "oriented_box.hpp"
#include "part_merging.hpp"
#include "tree_search.hpp"
#include "tarven_log/log.hpp"

namespace coacd {

namespace {

constexpr std::string_view kTarget = "coacd";
/// Safety bound on the number of pieces the cutting may produce.
constexpr std::size_t kMaxPieces = 1024;
/// Pieces smaller than this fraction of the input's diagonal are not cut further.
constexpr double kSmallestPiece = 1e-3;
/// Concavities below this fraction of the diagonal are rounding noise: such a part is convex.
constexpr double kConcavityFloor = 1e-8;
/// Distances below this fraction of the diagonal count as touching.
constexpr double kTouchFraction = 1e-6;

/// Rigid frame of the work: x_work = rotation^T (x − origin).
struct Frame {
  Eigen::Vector3d origin = Eigen::Vector3d::Zero();
  // Stays the identity without pca, which makes the work frame a plain shift.
  Eigen::Matrix3d rotation = Eigen::Matrix3d::Identity();
};

/// Centred at the vertex mean; with `pca`, axes along the principal directions of the vertices.
Frame work_frame(const Mesh& mesh, bool pca) {
  Frame frame;
  for (const Eigen::Vector3d& v : mesh.vertices) frame.origin += v;
  // Needs at least one vertex; decompose rejects meshes without triangles before calling this.
  frame.origin /= static_cast<double>(mesh.vertices.size());
  if (!pca) return frame;
  Eigen::Matrix3d covariance = Eigen::Matrix3d::Zero();
  // The sum is not divided by the vertex count, since scaling changes the eigenvalues but not the
  // directions.
  for (const Eigen::Vector3d& v : mesh.vertices) covariance += (v - frame.origin) * (v - frame.origin).transpose();
  // The matrix is symmetric, so the eigenvectors are orthonormal and the transpose of the rotation
  // is its inverse. They come in order of increasing spread, the thinnest direction first.
  frame.rotation = Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d>(covariance).eigenvectors();
  // A proper rotation keeps the winding of the triangles.
  if (frame.rotation.determinant() < 0.0) frame.rotation.col(2) *= -1.0;
  return frame;
}

Mesh preprocessed(const Mesh& mesh, const Params& params) {
  const bool remesh = params.preprocess_mode == PreprocessMode::On ||
                      (params.preprocess_mode == PreprocessMode::Auto && !is_closed_manifold(mesh));
  if (!remesh) return mesh;
  if (log_enabled(LogLevel::Info)) {
    TARVEN_LOG_INFO(kTarget, "remeshing into a closed manifold at resolution {}", params.prep_resolution);
  }
  Mesh out = remesh_manifold(mesh, params.prep_resolution);
  // Stops here because the steps that follow divide by the vertex count and read the first vertex.
  if (out.triangles.empty()) {
    throw std::invalid_argument("mesh encloses no volume: the manifold preprocessing returned no surface");
  }
  return out;
}

// Works through a first-in, first-out queue. Each round either moves one part to done or replaces
// it by two, so the total grows by one per cut.
std::vector<Part> cut_to_convex(Part root, const SearchSettings& search, double smallest, std::mt19937& rng) {
  std::deque<Part> pending;
  pending.push_back(std::move(root));
  std::vector<Part> done;
  while (!pending.empty()) {
    Part part = std::move(pending.front());
    pending.pop_front();
    // The part in hand is already off the queue, so the 2 stands for the halves a cut would add.
    // With 1000 done and 22 pending a cut is allowed and gives exactly 1024; with 23 pending the
    // part is kept whole.
    const bool settled = part.concavity <= search.score.threshold || part.box.diagonal() < smallest ||
                         done.size() + pending.size() + 2 > kMaxPieces;
    std::optional<CutChoice> choice;
    if (!settled) choice = choose_cut(part, search, rng);
    // A part also ends up here when the search offers no cut, so a finished part can still be
    // above the threshold.
    if (!choice) {
      done.push_back(std::move(part));
      continue;
    }
    if (log_enabled(LogLevel::Debug)) {
      TARVEN_LOG_DEBUG(kTarget, "cut at {} along ({}, {}, {}): concavity {} -> {}, {}", choice->plane.offset,
                       choice->plane.normal.x(), choice->plane.normal.y(), choice->plane.normal.z(), part.concavity,
                       choice->below.concavity, choice->above.concavity);
    }
    pending.push_back(std::move(choice->below));
    pending.push_back(std::move(choice->above));
  }
  return done;
}

// Undoes the move into the work frame. Only the mesh is converted; the hull's planes stay behind
// in work coordinates.
Mesh to_input_frame(const Hull& hull, const Frame& frame) {
  Mesh out = hull.mesh;
  for (Eigen::Vector3d& v : out.vertices) v = frame.rotation * v + frame.origin;
  out.cap.clear();
  return out;
}

}  // namespace

std::vector<Mesh> decompose(const Mesh& input, const Params& params) {
  // Also drops vertices that no triangle uses, which would otherwise shift the mean and stretch
  // the bounding box.
  Mesh mesh = cleaned(input, 0.0);
  if (mesh.triangles.empty()) throw std::invalid_argument("mesh has no triangle of positive area");
  if (log_enabled(LogLevel::Info)) {
    TARVEN_LOG_INFO(kTarget, "decomposing a mesh of {} vertices and {} triangles", mesh.vertices.size(),
                    mesh.triangles.size());
  }
  mesh = preprocessed(mesh, params);
  const Frame frame = work_frame(mesh, params.pca);
  for (Eigen::Vector3d& v : mesh.vertices) v = frame.rotation.transpose() * (v - frame.origin);

  // Measured after the rotation, so pca can change it: the box diagonal of a unit square is 1.414
  // when aligned and 2 when turned by 45 degrees.
  const double diagonal = bounds(mesh.vertices).diagonal();
  double volume = signed_volume(mesh);
  if (volume < 0.0) {
    // Inward-facing input: turn it outward.
    for (Triangle& t : mesh.triangles) std::swap(t[1], t[2]);
    volume = -volume;
  }
  std::mt19937 rng(params.seed);
  // With threshold 0.05 and diagonal 2 the limit is 0.1, or 0.05 under real_metric. The floor,
  // here 2e-8, keeps rounding noise from causing cuts when the threshold is tiny.
  const SearchSettings search{
      .score = {.samples = params.sample_resolution,
                .threshold = std::max(params.real_metric ? params.threshold : params.threshold * diagonal,
                                      kConcavityFloor * diagonal)},
      .nodes = params.mcts_nodes,
      .iterations = params.mcts_iteration,
      .max_depth = params.mcts_max_depth};
  std::optional<Part> root = make_part(std::move(mesh), volume, {}, search.score);
  if (!root) throw std::invalid_argument("mesh encloses no volume (its points are flat or it is not closed)");

  std::vector<Part> parts = cut_to_convex(std::move(*root), search, kSmallestPiece * diagonal, rng);
  if (log_enabled(LogLevel::Info)) TARVEN_LOG_INFO(kTarget, "cutting gave {} parts", parts.size());
  if (params.merge) {
    parts = merge_parts(std::move(parts), params.max_convex_hull, kTouchFraction * diagonal, search.score);
    if (log_enabled(LogLevel::Info)) TARVEN_LOG_INFO(kTarget, "merging kept {} parts", parts.size());
  }

  std::vector<Mesh> out;
  out.reserve(parts.size());
  for (const Part& part : parts) {
    // Order matters: decimation picks among the cut hull's own corners, extrusion then moves the
    // survivors, and the box is fitted last around the result. The cut planes are in work
    // coordinates, so all this precedes the move back.
    Hull hull = part.hull;
    if (params.decimate) hull = decimate_hull(hull, params.max_ch_vertex);
    if (params.extrude) hull = extrude_hull(hull, part.cuts, params.extrude_margin, kTouchFraction * diagonal);
    if (params.box_mode) hull = oriented_box(hull);
    out.push_back(to_input_frame(hull, frame));
  }
  return out;
}

}  // namespace coacd
