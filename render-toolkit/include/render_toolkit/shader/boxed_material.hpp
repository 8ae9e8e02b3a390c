#pragma once

// Materials whose concrete type the holder does not know. Scene code receives material
// values as boxes, adjusts the properties every material has (CommonMaterial), adds them
// to the asset server and later attaches the handles to mesh entities. Each box knows its
// material type, so `add_to` adds the value to that type's store and the handle's
// `insert_to` inserts MeshMaterial3d of that same type; the caller never names it.
//
//   auto box = make_boxed_material(StandardMaterial{...});
//   box->roughness_mut() = 0.3f;
//   std::unique_ptr<BoxedMaterialHandle> handle = add_boxed_material(server, std::move(box));
//   insert_boxed_material_handle(commands.entity(mesh), handle->clone());

#include <memory>
#include <string>
#include <typeindex>

#include <Eigen/Core>

#include "app_framework/asset/asset_server.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/pbr/material.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::shader {

/// Mutable access to the properties every supported material has.
class CommonMaterial {
public:
  virtual ~CommonMaterial() = default;
  virtual app_framework::render::LinearRgba& color_mut() = 0;
  virtual app_framework::pbr::AlphaMode& alpha_mode_mut() = 0;
  /// Perceptual roughness.
  virtual float& roughness_mut() = 0;
  /// uv' = uv_transform · (u, v, 1).
  virtual Eigen::Matrix<float, 2, 3>& uv_transform_mut() = 0;
};

/// A handle to a material asset of a type the holder does not know. A clone is another
/// handle to the same asset (a strong one keeps it alive).
class BoxedMaterialHandle {
public:
  virtual ~BoxedMaterialHandle() = default;
  virtual std::unique_ptr<BoxedMaterialHandle> clone() const = 0;
  virtual std::string debug() const = 0;
  /// Queues the insertion of the mesh-material component of the handle's type, holding the
  /// handle and replacing one of that type already on the entity. Consumes the handle.
  virtual void insert_to(app_framework::ecs::EntityCommands& entity) && = 0;
  /// The asset id with the material's type; equal for two handles to one asset.
  virtual app_framework::asset::UntypedAssetId id() const = 0;
};

/// An owned material value of a type the holder does not know. A clone deep-copies the
/// value (texture handles in it are shared, as handles are).
class BoxedMaterial : public CommonMaterial {
public:
  virtual std::unique_ptr<BoxedMaterial> clone() const = 0;
  virtual std::string debug() const = 0;
  /// The concrete material type.
  virtual std::type_index type() const = 0;
  /// Adds the value to its type's store as an asset without a path and returns the
  /// server's handle, boxed. Consumes the material.
  virtual std::unique_ptr<BoxedMaterialHandle> add_to(app_framework::asset::AssetServer& server) && = 0;

  /// The value when it is an M.
  template <class M>
  M* downcast();
};

/// The standard material a supported material type is built on, whose fields CommonMaterial
/// gives access to.
inline app_framework::pbr::StandardMaterial& standard_part(app_framework::pbr::StandardMaterial& m) { return m; }

/// The box of a material of type M (M has a `standard_part`).
template <class M>
class BoxedMaterialOf;

template <class M>
class BoxedMaterialHandleOf final : public BoxedMaterialHandle {
public:
  explicit BoxedMaterialHandleOf(app_framework::asset::Handle<M> handle) : handle_(std::move(handle)) {}
  const app_framework::asset::Handle<M>& handle() const { return handle_; }

  std::unique_ptr<BoxedMaterialHandle> clone() const override {
    return std::make_unique<BoxedMaterialHandleOf>(handle_);
  }
  std::string debug() const override {
    // Appended rather than concatenated: GCC 12 warns falsely about operator+ here (array-bounds).
    std::string out = "Handle<";
    out += tarven_utils::type_name<M>();
    out += '>';
    return out;
  }
  void insert_to(app_framework::ecs::EntityCommands& entity) && override {
    entity.insert(app_framework::pbr::MeshMaterial3d<M>{std::move(handle_)});
  }
  app_framework::asset::UntypedAssetId id() const override {
    return app_framework::asset::UntypedAssetId::of(handle_.id());
  }

private:
  app_framework::asset::Handle<M> handle_;
};

template <class M>
class BoxedMaterialOf final : public BoxedMaterial {
public:
  explicit BoxedMaterialOf(M material) : material_(std::move(material)) {}
  M& material() { return material_; }

  app_framework::render::LinearRgba& color_mut() override { return standard_part(material_).base_color; }
  app_framework::pbr::AlphaMode& alpha_mode_mut() override { return standard_part(material_).alpha_mode; }
  float& roughness_mut() override { return standard_part(material_).perceptual_roughness; }
  Eigen::Matrix<float, 2, 3>& uv_transform_mut() override { return standard_part(material_).uv_transform; }

  std::unique_ptr<BoxedMaterial> clone() const override { return std::make_unique<BoxedMaterialOf>(material_); }
  std::string debug() const override { return std::string(tarven_utils::type_name<M>()); }
  std::type_index type() const override { return typeid(M); }
  std::unique_ptr<BoxedMaterialHandle> add_to(app_framework::asset::AssetServer& server) && override {
    return std::make_unique<BoxedMaterialHandleOf<M>>(server.add(std::move(material_)));
  }

private:
  M material_;
};

template <class M>
M* BoxedMaterial::downcast() {
  auto* boxed = dynamic_cast<BoxedMaterialOf<M>*>(this);
  return boxed ? &boxed->material() : nullptr;
}

template <class M>
std::unique_ptr<BoxedMaterial> make_boxed_material(M material) {
  return std::make_unique<BoxedMaterialOf<M>>(std::move(material));
}

/// Adds the boxed material to the server (its `add_to`).
std::unique_ptr<BoxedMaterialHandle> add_boxed_material(app_framework::asset::AssetServer& server,
                                                        std::unique_ptr<BoxedMaterial> material);
/// Queues the insertion of the handle's mesh-material component on the entity (its `insert_to`).
void insert_boxed_material_handle(app_framework::ecs::EntityCommands& entity,
                                  std::unique_ptr<BoxedMaterialHandle> handle);

}  // namespace render_toolkit::shader
