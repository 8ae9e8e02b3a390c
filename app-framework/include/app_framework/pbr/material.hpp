#pragma once

// What every material type shares: how it is blended, how opaque materials are drawn,
// and the component that gives a mesh entity a material of type M.

#include <optional>
#include <tuple>

#include "app_framework/asset/handle.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/pbr/mesh_pipeline_key.hpp"
#include "app_framework/render/core_3d.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::pbr {

/// How a material's alpha is used.
///   Opaque         alpha ignored
///   Mask           fragments with alpha below `cutoff` are dropped, the rest opaque
///   Blend          c·a + d·(1 − a)
///   Premultiplied  c + d·(1 − a), colour premultiplied by the shader
///   Add            c·a + d
///   Multiply       c·d + d·(1 − a)
struct AlphaMode {
  enum class Kind { Opaque, Mask, Blend, Premultiplied, Add, Multiply };
  Kind kind = Kind::Opaque;
  float cutoff = 0.5f;  ///< for Mask
  static AlphaMode opaque() { return {}; }
  static AlphaMode mask(float cutoff) { return {Kind::Mask, cutoff}; }
  static AlphaMode blend() { return {Kind::Blend}; }
  static AlphaMode premultiplied() { return {Kind::Premultiplied}; }
  static AlphaMode add() { return {Kind::Add}; }
  static AlphaMode multiply() { return {Kind::Multiply}; }
  /// Drawn in the transparent phase.
  bool blended() const { return kind != Kind::Opaque && kind != Kind::Mask; }
  bool operator==(const AlphaMode&) const = default;
};

/// The key bits a material's alpha mode gives a mesh pipeline.
MeshPipelineKey alpha_mode_pipeline_key(const AlphaMode& mode);

enum class Face { Front, Back };

/// What a material adds to its mesh pipelines' specialisation: the face culled (none
/// when unset), a constant depth bias, and bits of its own.
struct MaterialPipelineSettings {
  std::optional<Face> cull_mode = Face::Back;
  float depth_bias = 0.0f;
  std::uint64_t bits = 0;
  auto operator<=>(const MaterialPipelineSettings&) const = default;
};

/// A mesh entity's material of type M (main world); extracted with the mesh.
template <class M>
struct MeshMaterial3d {
  asset::Handle<M> handle;
};

}  // namespace app_framework::pbr

template <class M>
struct tarven_utils::TypeName<app_framework::pbr::MeshMaterial3d<M>>
    : tarven_utils::GenericTypeName<"app_framework::pbr::MeshMaterial3d", M> {};
