/*
 * Converts raw mesh data into a canonical mesh with finite, deduplicated vertices, no triangle
 * that repeats a vertex, and a matching bounding box. Attribute lengths are checked first, because
 * later steps index all attributes by vertex. Meshes without triangles then become a convex hull
 * of their points, while the others are welded through a hash table, stripped of degenerate
 * triangles and compacted. Both paths return the mesh with its counts, or a typed error naming the
 * mesh.
 */
#include "tarvensim_mesh_cooking/toolkit/canonicalize.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "tarven_log/log.hpp"
#include "tarven_utils/overloaded.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_mesh_cooking/toolkit/single_convex.hpp"

namespace tarvensim_mesh_cooking::toolkit::canonicalize {
namespace {

constexpr std::string_view kTarget = "tarvensim_mesh_cooking::toolkit::canonicalize";
// Marks both an empty table slot and a vertex without a new index, so it cannot serve as a real
// vertex index.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

using tarven_utils::text::debug;

using tarven_utils::Overloaded;

/// Infinite and NaN components: the pattern without its sign bit is at least +inf's.
template <class V>
std::size_t count_non_finite(const V& value) {
  std::size_t count = 0;
  for (Eigen::Index k = 0; k < value.size(); ++k) {
    if (!std::isfinite(value[k])) ++count;
  }
  return count;
}

/// Words of a vertex in hashing and comparing order: position, normal, texcoord, tangent.
struct VertexWords {
  // Appending does no bounds check, so the components of all attributes together must fit in these
  // 12 words.
  std::uint32_t words[12];
  std::size_t size = 0;

  template <class V>
  void append(const V& value) {
    // Bit patterns are compared instead of float values, which keeps equality consistent with the
    // hash. As a result +0.0 and -0.0 count as different and are not welded.
    for (Eigen::Index k = 0; k < value.size(); ++k) words[size++] = std::bit_cast<std::uint32_t>(value[k]);
  }
  // Only the first `size` words are compared, since the rest of the array is uninitialized.
  friend bool operator==(const VertexWords& a, const VertexWords& b) {
    return a.size == b.size && std::equal(a.words, a.words + a.size, b.words);
  }
};

/// 64-bit FNV-1a over the words, then a final avalanche.
std::uint64_t hash_words(const VertexWords& vertex) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::size_t k = 0; k < vertex.size; ++k) {
    h ^= vertex.words[k];
    h *= 0x100000001b3ull;
  }
  // The table picks a slot from the low bits alone, so the high bits are folded down into them
  // before the hash is used.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

// Must append the same attributes in the same order as `input_words`; otherwise equal vertices
// would neither hash nor compare alike.
VertexWords unique_words(const UniqueVertices& unique, std::uint32_t index) {
  VertexWords words;
  words.append(unique.positions[index]);
  if (unique.normals) words.append((*unique.normals)[index]);
  if (unique.texcoords) words.append((*unique.texcoords)[index]);
  if (unique.tangents) words.append((*unique.tangents)[index]);
  return words;
}

// Reads every present attribute at `index`, which relies on the length checks made before welding.
VertexWords input_words(const MeshData& mesh, std::size_t index) {
  VertexWords words;
  words.append(mesh.vertices[index]);
  if (mesh.normal) words.append((*mesh.normal)[index]);
  if (mesh.texcoord) words.append((*mesh.texcoord)[index]);
  if (mesh.tangents) words.append((*mesh.tangents)[index]);
  return words;
}

std::size_t count_vertex_non_finite(const MeshData& mesh, std::size_t index) {
  std::size_t count = count_non_finite(mesh.vertices[index]);
  if (mesh.normal) count += count_non_finite((*mesh.normal)[index]);
  if (mesh.texcoord) count += count_non_finite((*mesh.texcoord)[index]);
  if (mesh.tangents) count += count_non_finite((*mesh.tangents)[index]);
  return count;
}

/// Open-addressing set of welded-vertex indices, sized once so that it never grows:
/// keys are read back from the welded vertices, never stored apart.
class WeldTable {
public:
  // Twice the vertex count, rounded up to a power of two: 5 vertices ask for 10 and get 16 slots.
  // At least half the slots stay empty even if no vertex is welded.
  explicit WeldTable(std::size_t vertex_count)
      : slots_(std::bit_ceil(std::max<std::size_t>(vertex_count * 2, 2)), kNone) {}

  /// The welded index equal to `vertex`, or the slot where it belongs.
  std::pair<std::uint32_t, std::size_t> find(const UniqueVertices& unique, const VertexWords& vertex) const {
    // Works as a modulo because the slot count is a power of two: with 16 slots the mask is 15.
    const std::size_t mask = slots_.size() - 1;
    // Probes linearly and wraps at the end. The loop has no other bound; it stops because an empty
    // slot always remains.
    for (std::size_t slot = hash_words(vertex) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t held = slots_[slot];
      // The empty test comes first, as `kNone` must not be used to index the welded vertices.
      if (held == kNone || unique_words(unique, held) == vertex) return {held, slot};
    }
  }
  // The slot must come from a `find` that returned `kNone`, with no insertion in between, or an
  // occupied slot could be overwritten.
  void insert_at(std::size_t slot, std::uint32_t index) { slots_[slot] = index; }

private:
  std::vector<std::uint32_t> slots_;
};

// `out` was created from `in` by `reserved_like`, so both are present or both absent, and testing
// one is enough.
template <class T>
void append_at(std::optional<std::vector<T>>& out, const std::optional<std::vector<T>>& in, std::size_t index) {
  if (out) out->push_back((*in)[index]);
}

// An absent attribute stays absent, while a present one becomes an empty list rather than nullopt.
template <class T>
std::optional<std::vector<T>> reserved_like(const std::optional<std::vector<T>>& attribute, std::size_t capacity) {
  if (!attribute) return std::nullopt;
  std::vector<T> list;
  list.reserve(capacity);
  return list;
}

// Call this after pushing the position: a size of 1 identifies the first vertex, which sets both
// corners instead of being merged with earlier values.
void widen(UniqueVertices& unique, const Eigen::Vector3f& position) {
  if (unique.positions.size() == 1) {
    unique.min = unique.max = position;
  } else {
    unique.min = unique.min.cwiseMin(position);
    unique.max = unique.max.cwiseMax(position);
  }
}

/// "1.5ms", "12µs", "3ns": a decimal number with the largest unit that keeps it ≥ 1.
std::string duration_debug(std::chrono::nanoseconds elapsed) {
  const auto ns = static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed.count(), 0));
  struct Unit {
    std::uint64_t size;
    int digits;
    const char* suffix;
  };
  for (const Unit unit : {Unit{1'000'000'000, 9, "s"}, Unit{1'000'000, 6, "ms"}, Unit{1'000, 3, "µs"}}) {
    if (ns < unit.size) continue;
    // The remainder is padded to the unit's digits so that its leading zeros survive: 1,050,000 ns
    // gives 1 and "050000", trimmed to "05", hence "1.05ms".
    std::string fraction = fmt::format("{:0{}}", ns % unit.size, unit.digits);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    // A whole number of units leaves the fraction empty and drops the point, so 12,000 ns prints
    // as "12µs".
    return fmt::format("{}{}{}{}", ns / unit.size, fraction.empty() ? "" : ".", fraction, unit.suffix);
  }
  return fmt::format("{}ns", ns);
}

using Result = std::expected<std::pair<CanonicalMesh, CanonicalizeStats>, CanonicalizeError>;

// Replaces loose points with the triangles of their convex hull. Output vertices come from the
// hull, so indices and attributes of the input no longer apply.
Result point_cloud(MeshData& mesh) {
  std::size_t non_finite = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const std::size_t count = count_vertex_non_finite(mesh, i);
    // The running total is still zero only before the first bad vertex, so `first` is set once.
    if (count != 0 && non_finite == 0) first = i;
    non_finite += count;
  }
  if (non_finite != 0) return std::unexpected(NonFiniteAttributes{mesh.name, non_finite, first});

  std::vector<std::string_view> present;
  if (mesh.normal) present.push_back("normal");
  if (mesh.texcoord) present.push_back("texcoord");
  if (mesh.tangents) present.push_back("tangents");
  if (!present.empty()) {
    TARVEN_LOG_WARN(kTarget,
                    "point-cloud mesh {} includes {} attribute(s), but convex hull canonicalization has no source face "
                    "topology to map them onto generated hull faces; dropping these attributes",
                    debug(mesh.name), fmt::join(present, ", "));
  }

  auto built = single_convex::build_convex_mesh(mesh.vertices);
  if (!built) return std::unexpected(PointCloudHull{mesh.name, built.error()});
  auto& [hull, state] = *built;
  // A state other than success is only logged; the hull is still used if it has geometry.
  if (state != single_convex::ConvexHullConstructState::Success) {
    TARVEN_LOG_WARN(kTarget, "point-cloud hull for mesh {} state: {}", debug(mesh.name),
                    phys_geom::convex_hull::debug(state));
  }
  const std::size_t triangle_count = hull.indices.size() / 3;
  if (hull.vertices.empty() || triangle_count == 0) {
    return std::unexpected(PointCloudHull{mesh.name, "convex hull backend returned empty geometry"});
  }

  CanonicalMesh result;
  result.name = std::move(mesh.name);
  result.triangles.reserve(triangle_count);
  for (std::size_t t = 0; t < triangle_count; ++t) {
    result.triangles.emplace_back(hull.indices[3 * t], hull.indices[3 * t + 1], hull.indices[3 * t + 2]);
  }
  // Starting from an inverted infinite box lets the first vertex set both corners.
  const float inf = std::numeric_limits<float>::infinity();
  Eigen::Vector3f lower = Eigen::Vector3f::Constant(inf);
  Eigen::Vector3f upper = Eigen::Vector3f::Constant(-inf);
  for (const Eigen::Vector3f& v : hull.vertices) {
    lower = lower.cwiseMin(v);
    upper = upper.cwiseMax(v);
  }
  result.bounds = phys_geom::aabb3::Aabb3::from_corners(lower, upper);
  result.vertices = std::move(hull.vertices);
  // Takes its sizes after the vertices were moved into the result. The input triangle count is 0
  // because a point cloud has none.
  const CanonicalizeStats stats{mesh.vertices.size(), result.vertices.size(), 0, triangle_count, 0};
  return std::pair{std::move(result), stats};
}

// Works in three passes: weld identical vertices, remap and filter the triangles, then drop
// vertices left unused. Vertices are identical only if position and every present attribute match,
// so a seam with two normals keeps both vertices.
Result triangle_mesh(MeshData& mesh) {
  const std::size_t vertex_count = mesh.vertices.size();
  const std::vector<Vec3u>& input_triangles = *mesh.triangles;
  UniqueVertices unique;
  unique.positions.reserve(vertex_count);
  unique.normals = reserved_like(mesh.normal, vertex_count);
  unique.texcoords = reserved_like(mesh.texcoord, vertex_count);
  unique.tangents = reserved_like(mesh.tangents, vertex_count);
  WeldTable table(vertex_count);
  // Maps each input vertex to its welded index, for example 0, 1, 0 when the third vertex repeats
  // the first.
  std::vector<std::uint32_t> remap(vertex_count, kNone);

  std::size_t non_finite = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < vertex_count; ++i) {
    const std::size_t count = count_vertex_non_finite(mesh, i);
    if (count != 0 && non_finite == 0) first = i;
    non_finite += count;
    // After the first bad value welding stops, but the loop runs on so that the error can report
    // the full count.
    if (non_finite != 0) continue;
    const VertexWords words = input_words(mesh, i);
    const auto [found, slot] = table.find(unique, words);
    if (found != kNone) {
      remap[i] = found;
      continue;
    }
    // Welded vertices are numbered by first appearance, which keeps the output order
    // deterministic.
    const auto index = static_cast<std::uint32_t>(unique.positions.size());
    unique.positions.push_back(mesh.vertices[i]);
    append_at(unique.normals, mesh.normal, i);
    append_at(unique.texcoords, mesh.texcoord, i);
    append_at(unique.tangents, mesh.tangents, i);
    widen(unique, mesh.vertices[i]);
    table.insert_at(slot, index);
    remap[i] = index;
  }
  // Returning here ensures that `remap` is complete before any triangle reads it.
  if (non_finite != 0) return std::unexpected(NonFiniteAttributes{mesh.name, non_finite, first});

  std::vector<Vec3u> kept;
  kept.reserve(input_triangles.size());
  std::vector<bool> used(unique.positions.size(), false);
  std::uint64_t degenerate = 0;
  for (std::size_t t = 0; t < input_triangles.size(); ++t) {
    const Vec3u& triangle = input_triangles[t];
    for (int corner = 0; corner < 3; ++corner) {
      // The check is against the input count and must precede the lookup, as `remap` has exactly
      // that many entries.
      if (triangle[corner] >= vertex_count) {
        return std::unexpected(TriangleIndexOutOfRange{mesh.name, t, triangle[corner], vertex_count});
      }
    }
    const Vec3u mapped(remap[triangle[0]], remap[triangle[1]], remap[triangle[2]]);
    // Catches triangles that repeat an index as well as those that collapse through welding: with
    // vertices 0 and 2 identical, (0, 1, 2) becomes (0, 1, 0). Triangles with three distinct but
    // collinear vertices are kept.
    if (mapped[0] == mapped[1] || mapped[0] == mapped[2] || mapped[1] == mapped[2]) {
      ++degenerate;
      continue;
    }
    // Only kept triangles mark their vertices, so a vertex referenced solely by dropped ones
    // counts as unused.
    for (int corner = 0; corner < 3; ++corner) used[mapped[corner]] = true;
    kept.push_back(mapped);
  }
  if (kept.empty()) return std::unexpected(EmptyAfterDegenerateRemoval{mesh.name});

  if (std::find(used.begin(), used.end(), false) != used.end()) {
    // Drop the welded vertices no kept triangle uses, keeping the others in order.
    UniqueVertices compact;
    compact.normals = reserved_like(unique.normals, unique.positions.size());
    compact.texcoords = reserved_like(unique.texcoords, unique.positions.size());
    compact.tangents = reserved_like(unique.tangents, unique.positions.size());
    // With use flags true, false, true the new numbers are 0, `kNone`, 1, so a triangle index of 2
    // becomes 1.
    std::vector<std::uint32_t> renumber(unique.positions.size(), kNone);
    for (std::size_t v = 0; v < unique.positions.size(); ++v) {
      if (!used[v]) continue;
      renumber[v] = static_cast<std::uint32_t>(compact.positions.size());
      compact.positions.push_back(unique.positions[v]);
      append_at(compact.normals, unique.normals, v);
      append_at(compact.texcoords, unique.texcoords, v);
      append_at(compact.tangents, unique.tangents, v);
      // Bounds are built anew from the surviving vertices, since a dropped vertex may have been
      // the one that stretched the old box.
      widen(compact, unique.positions[v]);
    }
    if (compact.positions.empty()) return std::unexpected(EmptyAfterDegenerateRemoval{mesh.name});
    // Kept triangles refer only to used vertices, so none of these lookups yields `kNone`.
    for (Vec3u& triangle : kept) {
      for (int corner = 0; corner < 3; ++corner) triangle[corner] = renumber[triangle[corner]];
    }
    unique = std::move(compact);
  }

  CanonicalMesh result;
  result.name = std::move(mesh.name);
  result.bounds = phys_geom::aabb3::Aabb3::from_corners(unique.min, unique.max);
  result.vertices = std::move(unique.positions);
  result.normal = std::move(unique.normals);
  result.texcoord = std::move(unique.texcoords);
  result.tangents = std::move(unique.tangents);
  // Must be filled before `kept` is moved into the result, while its size is still the triangle
  // count.
  const CanonicalizeStats stats{vertex_count, result.vertices.size(), input_triangles.size(), kept.size(),
                                degenerate};
  result.triangles = std::move(kept);
  return std::pair{std::move(result), stats};
}

}  // namespace

std::string CanonicalizeError::message() const {
  return std::visit(
      Overloaded{
          [](const InconsistentAttributeLength& e) {
            return fmt::format("mesh {} has inconsistent {} length: {}, expected {}", debug(e.name), e.attribute,
                               e.actual, e.expected);
          },
          [](const NoVertices& e) { return fmt::format("mesh {} has no vertices", debug(e.name)); },
          [](const NonFiniteAttributes& e) {
            return fmt::format("mesh {} contains {} non-finite vertex attribute values, the first at vertex {}",
                               debug(e.name), e.count, e.first_vertex);
          },
          [](const TriangleIndexOutOfRange& e) {
            return fmt::format("mesh {} triangle {} index {} is out of range for {} vertices", debug(e.name),
                               e.triangle, e.index, e.vertex_count);
          },
          [](const EmptyAfterDegenerateRemoval& e) {
            return fmt::format("mesh {} became empty after removing degenerate triangles", debug(e.name));
          },
          [](const PointCloudHull& e) {
            return fmt::format("mesh {} point cloud could not be converted to a convex hull: {}", debug(e.name),
                               e.reason);
          },
      },
      static_cast<const variant&>(*this));
}

// Gives the same hash the weld table computes for an input vertex with the same bits.
std::uint64_t hash_unique_vertex(const UniqueVertices& unique, std::uint32_t index) {
  return hash_words(unique_words(unique, index));
}

std::expected<std::pair<CanonicalMesh, CanonicalizeStats>, CanonicalizeError> canonicalize_mesh(MeshData mesh) {
  const auto started = std::chrono::steady_clock::now();
  const std::size_t vertex_count = mesh.vertices.size();
  // Absent attributes pass; a present one must have exactly one entry per vertex, so an empty list
  // fails for a non-empty mesh.
  auto check_length = [&](const char* attribute, const auto& list) -> std::optional<CanonicalizeError> {
    if (list && list->size() != vertex_count) {
      return InconsistentAttributeLength{mesh.name, attribute, vertex_count, list->size()};
    }
    return std::nullopt;
  };
  if (auto failure = check_length("normal", mesh.normal)) return std::unexpected(std::move(*failure));
  if (auto failure = check_length("texcoord", mesh.texcoord)) return std::unexpected(std::move(*failure));
  if (auto failure = check_length("tangents", mesh.tangents)) return std::unexpected(std::move(*failure));
  if (vertex_count == 0) return std::unexpected(NoVertices{mesh.name});

  // An empty triangle list is treated like a missing one. Both paths take the mesh by reference
  // and move its name out on success, so the log below reads the name from the result.
  Result result = (!mesh.triangles || mesh.triangles->empty()) ? point_cloud(mesh) : triangle_mesh(mesh);
  if (!result) return result;
  const CanonicalizeStats& stats = result->second;
  TARVEN_LOG_DEBUG(kTarget,
                   "canonicalized mesh {}: vertices {} -> {}, triangles {} -> {}, removed_degenerate_triangles={}, "
                   "elapsed={}",
                   debug(result->first.name), stats.input_vertices, stats.output_vertices, stats.input_triangles,
                   stats.output_triangles, stats.removed_degenerate_triangles,
                   duration_debug(std::chrono::steady_clock::now() - started));
  return result;
}

}  // namespace tarvensim_mesh_cooking::toolkit::canonicalize
