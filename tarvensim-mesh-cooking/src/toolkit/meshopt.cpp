/*
 * Reduces a triangle mesh with meshoptimizer and reorders the result for rendering. All attributes
 * of a vertex are packed into one record, so that reordering moves them together, while the passes
 * that need geometry read only the positions, through a pointer with the record size as stride.
 * The passes run in a fixed order, each on the indices left by the one before. The last renumbers
 * the vertices, so the output mesh is unpacked only after it.
 */
#include "tarvensim_mesh_cooking/toolkit/meshopt.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <fmt/format.h>
#include <meshoptimizer.h>

namespace tarvensim_mesh_cooking::toolkit::meshopt {

namespace {

/// The interleaved working record: texture coordinate, position, normal, tangent.
struct VertexRecord {
  std::array<float, 2> texcoord{};
  std::array<float, 3> position{};
  std::array<float, 3> normal{};
  std::array<float, 4> tangent{};
};
// The record is twelve floats without padding, 8 + 12 + 12 + 16 bytes. Positions start after the 8
// bytes of texture coordinate, and a change to the field order must keep kPositionOffset in step.
static_assert(sizeof(VertexRecord) == 48);
constexpr std::size_t kPositionOffset = 8;
static_assert(offsetof(VertexRecord, position) == kPositionOffset);

// An absent list does not limit the count; a present one can only lower it.
template <class T>
std::size_t length_or(const std::optional<std::vector<T>>& list, std::size_t fallback) {
  return list ? std::min(list->size(), fallback) : fallback;
}

// The shortest list that is present sets the number of records: 10 positions with 8 normals give 8
// records. Absent attributes stay zero in the records and are left out of the output by simplify.
std::vector<VertexRecord> make_records(const MeshData& mesh) {
  std::size_t count = mesh.vertices.size();
  count = length_or(mesh.texcoord, count);
  count = length_or(mesh.normal, count);
  count = length_or(mesh.tangents, count);
  std::vector<VertexRecord> records(count);
  for (std::size_t i = 0; i < count; ++i) {
    VertexRecord& r = records[i];
    const auto& p = mesh.vertices[i];
    r.position = {p.x(), p.y(), p.z()};
    if (mesh.texcoord) r.texcoord = {(*mesh.texcoord)[i].x(), (*mesh.texcoord)[i].y()};
    if (mesh.normal) r.normal = {(*mesh.normal)[i].x(), (*mesh.normal)[i].y(), (*mesh.normal)[i].z()};
    if (mesh.tangents) {
      const auto& t = (*mesh.tangents)[i];
      r.tangent = {t.x(), t.y(), t.z(), t.w()};
    }
  }
  return records;
}

// The pointer is usable only with a stride of sizeof(VertexRecord), and only as long as the vector
// does not reallocate.
const float* positions_of(const std::vector<VertexRecord>& records) {
  return reinterpret_cast<const float*>(reinterpret_cast<const unsigned char*>(records.data()) + kPositionOffset);
}

}  // namespace

// Rounds down to whole triangles, so a scaled count of 100 becomes 99. The cap keeps float
// rounding of a large count from asking for more indices than exist.
std::size_t target_index_count(std::size_t index_count) {
  const auto scaled = static_cast<std::size_t>(static_cast<float>(index_count) * kTargetRatio);
  return std::min(scaled / 3 * 3, index_count);
}

std::expected<MeshData, std::string> simplify(const MeshData& mesh) {
  if (!mesh.triangles) return std::unexpected("canonical mesh simplification requires explicit triangles");
  std::vector<VertexRecord> records = make_records(mesh);
  const std::size_t vertex_count = records.size();

  std::vector<std::uint32_t> indices;
  indices.reserve(mesh.triangles->size() * 3);
  for (std::size_t t = 0; t < mesh.triangles->size(); ++t) {
    for (const std::uint32_t v : (*mesh.triangles)[t]) {
      // meshoptimizer reads every index unchecked.
      if (v >= vertex_count) {
        return std::unexpected(
            fmt::format("triangle {} references vertex {}, but vertex count is {}", t, v, vertex_count));
      }
      indices.push_back(v);
    }
  }

  const std::size_t index_count = indices.size();
  // The simplifier may need room for as many indices as it was given, so the buffer starts at full
  // size and is trimmed to the count it returns. That count can stay above the target when
  // kTargetError stops the reduction early.
  std::vector<std::uint32_t> kept(index_count);
  const std::size_t kept_count =
      meshopt_simplify(kept.data(), indices.data(), index_count, positions_of(records), vertex_count,
                       sizeof(VertexRecord), target_index_count(index_count), kTargetError, 0, nullptr);
  kept.resize(kept_count);
  meshopt_optimizeVertexCache(kept.data(), kept.data(), kept.size(), vertex_count);
  meshopt_optimizeOverdraw(kept.data(), kept.data(), kept.size(), positions_of(records), vertex_count,
                           sizeof(VertexRecord), kOverdrawThreshold);
  // Moves the records in place into the order of first use and rewrites the indices to match: {5,
  // 2, 7} at the start becomes {0, 1, 2}. Records no triangle uses any more end up beyond the
  // returned count and are cut off.
  const std::size_t used = meshopt_optimizeVertexFetch(records.data(), kept.data(), kept.size(), records.data(),
                                                       vertex_count, sizeof(VertexRecord));
  records.resize(used);

  MeshData out;
  out.name = fmt::format("{}:{}", "simplified", mesh.name);
  out.vertices.reserve(used);
  for (const VertexRecord& r : records) out.vertices.emplace_back(r.position[0], r.position[1], r.position[2]);
  // The output carries exactly the optional attributes the input had, one entry per remaining
  // record.
  if (mesh.texcoord) {
    out.texcoord.emplace();
    for (const VertexRecord& r : records) out.texcoord->emplace_back(r.texcoord[0], r.texcoord[1]);
  }
  if (mesh.normal) {
    out.normal.emplace();
    for (const VertexRecord& r : records) out.normal->emplace_back(r.normal[0], r.normal[1], r.normal[2]);
  }
  if (mesh.tangents) {
    out.tangents.emplace();
    for (const VertexRecord& r : records) {
      out.tangents->emplace_back(r.tangent[0], r.tangent[1], r.tangent[2], r.tangent[3]);
    }
  }
  out.triangles.emplace();
  out.triangles->reserve(kept.size() / 3);
  for (std::size_t i = 0; i + 2 < kept.size(); i += 3) out.triangles->push_back({kept[i], kept[i + 1], kept[i + 2]});
  return out;
}

}  // namespace tarvensim_mesh_cooking::toolkit::meshopt
