#pragma once

// Per-component uniform buffers: UniformComponentPlugin<T> writes the T of every
// render-world entity into one dynamic uniform buffer each frame (PrepareResources) and
// gives the entity a DynamicUniformIndex<T> with its offset. Bind
// ComponentUniforms<T>::uniforms.binding(sizeof(T)) with that offset as the dynamic offset.

#include <cstdint>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/dynamic_uniform_buffer.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::render {

template <class T>
struct DynamicUniformIndex {
  std::uint32_t offset = 0;
};

template <class T>
struct ComponentUniforms {
  DynamicUniformBuffer uniforms;
};

template <class T>
class UniformComponentPlugin final : public app::Plugin {
public:
  void build(app::App& app) override {
    app::SubApp& render = render_app(app);
    render.world().insert_resource(ComponentUniforms<T>{
        DynamicUniformBuffer(render_device(render.world()), std::string(tarven_utils::type_name<T>()))});
    render.schedule(Render).add_systems(
        app::system(fmt::format("prepare_uniform_components<{}>", tarven_utils::type_name<T>()),
                    [](ecs::World& world) {
                      DynamicUniformBuffer& uniforms = world.resource<ComponentUniforms<T>>().uniforms;
                      uniforms.clear();
                      for (auto [entity, value] : ecs::query<std::tuple<ecs::Entity, T>>(world).items())
                        world.insert(entity, DynamicUniformIndex<T>{uniforms.push(value)});
                      uniforms.write_buffer(render_device(world));
                    })
            .in_set(std::string(RenderSet::PrepareResources)));
  }
};

}  // namespace app_framework::render

template <class T>
struct tarven_utils::TypeName<app_framework::render::UniformComponentPlugin<T>>
    : tarven_utils::GenericTypeName<"app_framework::render::UniformComponentPlugin", T> {};
