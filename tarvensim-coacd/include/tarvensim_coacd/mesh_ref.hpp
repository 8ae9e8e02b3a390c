#pragma once

// A borrowed mesh in the native library's layout. The field order equals the
// library's input record, so the record is handed over as is.

#include <cstdint>
#include <expected>
#include <span>

#include "coacd/coacd.h"
#include "tarvensim_coacd/error.hpp"

namespace tarvensim_coacd {

class MeshRef {
public:
  /// Checks, in this order: both lengths are multiples of 3, there is a vertex and a
  /// triangle, and every index lies in [0, vertex count). The spans must outlive the
  /// reference.
  static std::expected<MeshRef, CoACDError> create(std::span<const double> vertices,
                                                   std::span<const std::int32_t> triangles);

  /// The record for the native call (its pointers are not written through).
  const CoACD_Mesh& native() const { return mesh_; }

private:
  explicit MeshRef(const CoACD_Mesh& mesh) : mesh_(mesh) {}
  CoACD_Mesh mesh_;
};

}  // namespace tarvensim_coacd
