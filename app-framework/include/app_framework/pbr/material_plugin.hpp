#pragma once

// The material plug-in: MaterialPlugin<M> makes M (an asset type) a material of mesh
// entities (MeshMaterial3d<M>). It prepares each M as a PreparedMaterial (its bind group
// at group 3 and what its pipelines need), extracts the entities' materials with the
// dirty-specialisation bookkeeping, and lists each mesh entity's prepared material in
// RenderMeshMaterials for the queue and the draws, which treat every type alike.
//
// M describes itself through MaterialTraits<M>:
//   static std::vector<render::BindGroupLayoutEntry> layout_entries();
//   static std::expected<std::vector<render::BindGroupEntry>, render::PrepareAssetError>
//       bind_group_entries(const M&, ecs::World& render);     // RetryNextUpdate until its inputs are ready
//   static render::ShaderSource fragment_shader();           // forward shading
//   static render::ShaderSource prepass_fragment_shader();   // the prepass; gets the prepass defs
// (either may take the material, `fragment_shader(const M&)`, when its defs depend on it: a
// material's defs are added to those the mesh pipeline chose; pipeline_settings must then
// tell materials with different defs apart, as it keys their pipelines)
//   static AlphaMode alpha_mode(const M&);
//   static render::OpaqueRendererMethod opaque_render_method(const M&);
//   static MaterialPipelineSettings pipeline_settings(const M&);

#include <atomic>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/pbr/material.hpp"
#include "app_framework/pbr/pipelines_per_key.hpp"
#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_asset.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sync.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::pbr {

template <class M>
struct MaterialTraits;

/// A prepared material of any type.
struct PreparedMaterial {
  std::string_view material_type;  ///< the type's name, part of its pipelines' keys
  std::shared_ptr<render::BindGroupLayout> layout;
  std::shared_ptr<render::BindGroup> bind_group;
  render::ShaderSource fragment, prepass_fragment;
  AlphaMode alpha_mode;
  render::OpaqueRendererMethod method = render::OpaqueRendererMethod::Auto;
  MaterialPipelineSettings settings;
  std::uint64_t id = 0;  ///< distinct per preparation: the batch key of its bind group
};

/// Each mesh entity's prepared material this frame (render twin → material), rebuilt in
/// PrepareAssets; an entity whose material is not ready yet is absent.
struct RenderMeshMaterials {
  std::map<ecs::Entity, const PreparedMaterial*> materials;
  const PreparedMaterial* get(ecs::Entity twin) const {
    auto found = materials.find(twin);
    return found == materials.end() ? nullptr : found->second;
  }
};

/// The group-3 layout of material type M (a render-world resource).
template <class M>
struct MaterialLayout {
  std::shared_ptr<render::BindGroupLayout> layout;
};

/// Hands out the ids of prepared materials.
inline std::uint64_t next_prepared_material_id() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

template <class M>
struct PreparedMaterialOf {
  using SourceAsset = M;
  PreparedMaterial material;

  static std::expected<PreparedMaterialOf, render::PrepareAssetError> prepare_asset(const M& m, ecs::World& render) {
    const auto* layout = render.get_resource<MaterialLayout<M>>();
    if (!layout) return std::unexpected(render::RetryNextUpdate{});
    auto entries = MaterialTraits<M>::bind_group_entries(m, render);
    if (!entries) return std::unexpected(entries.error());
    PreparedMaterial p;
    p.material_type = tarven_utils::type_name<M>();
    p.layout = layout->layout;
    p.bind_group = render::BindGroup::create(render::render_device(render), std::string(p.material_type), layout->layout,
                                             std::move(*entries));
    if constexpr (requires { MaterialTraits<M>::fragment_shader(m); }) {
      p.fragment = MaterialTraits<M>::fragment_shader(m);
      p.prepass_fragment = MaterialTraits<M>::prepass_fragment_shader(m);
    } else {
      p.fragment = MaterialTraits<M>::fragment_shader();
      p.prepass_fragment = MaterialTraits<M>::prepass_fragment_shader();
    }
    p.alpha_mode = MaterialTraits<M>::alpha_mode(m);
    p.method = MaterialTraits<M>::opaque_render_method(m);
    p.settings = MaterialTraits<M>::pipeline_settings(m);
    p.id = next_prepared_material_id();
    return PreparedMaterialOf{std::move(p)};
  }
  static std::uint32_t asset_usage(const M&) { return image::RenderAssetUsages::Both; }
  static void drop_main_world_data(M&) {}
};

template <class M>
class MaterialPlugin final : public app::Plugin {
public:
  void build(app::App& app) override {
    asset::init_asset<M>(app);
    app::SubApp* sub = app.find_sub_app(render::RenderApp);
    if (!sub || !render::find_render_device(sub->world())) return;
    ecs::World& render = sub->world();
    render.insert_resource(MaterialLayout<M>{render::BindGroupLayout::create(
        render::render_device(render), std::string(tarven_utils::type_name<M>()), MaterialTraits<M>::layout_entries())});
    render.init_resource<RenderMeshMaterials>();
    render.init_resource<Instances>();
    app.add_plugins(render::RenderAssetPlugin<PreparedMaterialOf<M>>{});
    const std::string name(tarven_utils::type_name<M>());
    sub->schedule(render::ExtractSchedule)
        .add_systems(app::system("extract_mesh_materials<" + name + ">", &extract).after("extract_meshes"));
    sub->schedule(render::Render)
        .add_systems(app::system("collect_mesh_materials<" + name + ">", &collect)
                         .in_set(std::string(render::RenderSet::PrepareAssets))
                         .after("prepare_assets<" + std::string(tarven_utils::type_name<PreparedMaterialOf<M>>()) + ">")
                         .after("clear_mesh_materials"));
  }

private:
  /// The M of each mesh entity (render twin), and the event cursor of M's assets.
  struct Instances {
    std::map<ecs::Entity, asset::AssetId<M>> materials;
    std::size_t next_event = 0;
  };

  static void extract(ecs::World& render) {
    ecs::World& main = *render.resource<render::MainWorld>().world;
    Instances& instances = render.resource<Instances>();
    std::set<asset::AssetId<M>> modified;
    if (auto* events = main.get_resource<ecs::Messages<asset::AssetEvent<M>>>())
      for (const auto* event : events->read(instances.next_event))
        if (event->kind == asset::AssetEventKind::Modified || event->kind == asset::AssetEventKind::Added)
          modified.insert(event->id);
    DirtySpecializations& dirty = render.init_resource<DirtySpecializations>();
    auto last = std::exchange(instances.materials, {});
    for (auto [material, twin] : ecs::query<std::tuple<MeshMaterial3d<M>, render::RenderEntity>>(main).items()) {
      if (!render.is_alive(twin.id)) continue;
      const auto id = material.handle.id();
      instances.materials.emplace(twin.id, id);
      auto before = last.find(twin.id);
      if (before == last.end() || before->second != id || modified.contains(id))
        dirty.changed_renderables.insert(twin.id);
    }
    for (const auto& [twin, id] : last)
      if (!instances.materials.contains(twin)) dirty.removed_renderables.insert(twin);
  }

  static void collect(ecs::World& render) {
    auto& out = render.resource<RenderMeshMaterials>();
    const auto& prepared = render.resource<render::RenderAssets<PreparedMaterialOf<M>>>();
    for (const auto& [twin, id] : render.resource<Instances>().materials)
      if (const auto* p = prepared.get(id)) out.materials[twin] = &p->material;
  }
};

}  // namespace app_framework::pbr

template <class M>
struct tarven_utils::TypeName<app_framework::pbr::MaterialPlugin<M>>
    : tarven_utils::GenericTypeName<"app_framework::pbr::MaterialPlugin", M> {};
template <class M>
struct tarven_utils::TypeName<app_framework::pbr::PreparedMaterialOf<M>>
    : tarven_utils::GenericTypeName<"app_framework::pbr::PreparedMaterialOf", M> {};
