#pragma once

// An app that stores images, meshes and standard materials, for tests that make render
// assets and read them back once the server has handed them to their stores.

#include "app_framework/app/app.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "app_framework/mesh/mesh.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "render_toolkit/shader/boxed_material.hpp"
#include "tarven_utils/fault.hpp"

namespace tarvenapp_test {

class RenderAssetApp {
public:
  RenderAssetApp() {
    app.add_plugins(app_framework::asset::AssetPlugin{}).add_plugins(app_framework::image::ImagePlugin{});
    app_framework::asset::init_asset<app_framework::mesh::Mesh>(app);
    app_framework::asset::init_asset<app_framework::pbr::StandardMaterial>(app);
  }
  app_framework::asset::AssetServer& server() { return app.world().resource<app_framework::asset::AssetServer>(); }

  /// Copies of the assets behind the handles, once added assets have reached their store.
  app_framework::pbr::StandardMaterial material(const render_toolkit::shader::BoxedMaterialHandle& handle) {
    using Of = render_toolkit::shader::BoxedMaterialHandleOf<app_framework::pbr::StandardMaterial>;
    return stored(dynamic_cast<const Of&>(handle).handle());
  }
  app_framework::mesh::Mesh mesh(const app_framework::asset::Handle<app_framework::mesh::Mesh>& handle) {
    return stored(handle);
  }

  app_framework::app::App app;

private:
  template <class T>
  T stored(const app_framework::asset::Handle<T>& handle) {
    app.update();
    const T* value = app.world().resource<app_framework::asset::Assets<T>>().get(handle.id());
    if (value == nullptr) tarven_utils::fault("asset not in its store");
    return *value;
  }
};

}  // namespace tarvenapp_test
