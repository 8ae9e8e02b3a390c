#pragma once

// Render assets: GPU counterparts of main-world assets, made in the render world.
//
// A render asset type A names its SourceAsset and provides
//   static std::expected<A, PrepareAssetError> prepare_asset(const SourceAsset&, ecs::World& render);
//   static std::uint32_t asset_usage(const SourceAsset&);      // RenderAssetUsages bits
//   static void drop_main_world_data(SourceAsset&);             // for render-world-only assets
// RenderAssetPlugin<A> copies each added or modified source during extraction (and drops
// the main-world data of render-world-only ones), prepares the copies in the
// PrepareAssets set, keeps those that asked to be retried for the next frame, and
// forgets removed ones.

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "tarven_log/log.hpp"

namespace app_framework::render {

struct RetryNextUpdate {};
struct PrepareAssetFailed {
  std::string text;
};
using PrepareAssetError = std::variant<RetryNextUpdate, PrepareAssetFailed>;

template <class A>
struct RenderAssets {
  using Id = asset::AssetId<typename A::SourceAsset>;
  std::map<Id, A> assets;
  const A* get(Id id) const {
    auto found = assets.find(id);
    return found == assets.end() ? nullptr : &found->second;
  }
};

template <class A>
struct ExtractedAssets {
  using Id = asset::AssetId<typename A::SourceAsset>;
  std::vector<std::pair<Id, typename A::SourceAsset>> extracted;
  std::vector<Id> removed;
};

template <class A>
struct PrepareNextFrameAssets {
  std::vector<std::pair<typename ExtractedAssets<A>::Id, typename A::SourceAsset>> assets;
};

template <class A>
class RenderAssetPlugin final : public app::Plugin {
public:
  using Source = typename A::SourceAsset;

  void build(app::App& app) override {
    app::SubApp& render = render_app(app);
    render.world().init_resource<RenderAssets<A>>();
    render.world().init_resource<ExtractedAssets<A>>();
    render.world().init_resource<PrepareNextFrameAssets<A>>();
    render.world().init_resource<Cursor>();
    const std::string name(tarven_utils::type_name<A>());
    render.schedule(ExtractSchedule).add_systems(app::system("extract_render_asset<" + name + ">", &extract));
    render.schedule(Render).add_systems(app::system("prepare_assets<" + name + ">", &prepare).in_set(std::string(RenderSet::PrepareAssets)));
  }

private:
  struct Cursor {
    std::size_t next = 0;
  };

  static void extract(ecs::World& render) {
    ecs::World& main = *render.resource<MainWorld>().world;
    auto* events = main.get_resource<ecs::Messages<asset::AssetEvent<Source>>>();
    auto* assets = main.get_resource<asset::Assets<Source>>();
    if (!events || !assets) return;
    ExtractedAssets<A>& out = render.resource<ExtractedAssets<A>>();
    for (const asset::AssetEvent<Source>* event : events->read(render.resource<Cursor>().next)) {
      if (event->kind == asset::AssetEventKind::Removed) {
        out.removed.push_back(event->id);
      } else if (event->kind == asset::AssetEventKind::Added || event->kind == asset::AssetEventKind::Modified) {
        const Source* source = assets->get(event->id);
        if (!source) continue;
        std::erase_if(out.extracted, [&](const auto& entry) { return entry.first == event->id; });
        out.extracted.emplace_back(event->id, *source);
        if (!(A::asset_usage(*source) & image::RenderAssetUsages::MainWorld))
          A::drop_main_world_data(*main.resource<asset::Assets<Source>>().get_mut_untracked(event->id));
      }
    }
  }

  static void prepare(ecs::World& render) {
    ExtractedAssets<A> extracted = std::exchange(render.resource<ExtractedAssets<A>>(), {});
    auto retry = std::exchange(render.resource<PrepareNextFrameAssets<A>>().assets, {});
    for (auto& entry : extracted.extracted) {
      std::erase_if(retry, [&](const auto& old) { return old.first == entry.first; });
      retry.push_back(std::move(entry));
    }
    for (const auto& id : extracted.removed) {
      std::erase_if(retry, [&](const auto& entry) { return entry.first == id; });
      render.resource<RenderAssets<A>>().assets.erase(id);
    }
    for (auto& [id, source] : retry) {
      auto prepared = A::prepare_asset(source, render);
      if (prepared) {
        render.resource<RenderAssets<A>>().assets.insert_or_assign(id, std::move(*prepared));
      } else if (std::holds_alternative<RetryNextUpdate>(prepared.error())) {
        render.resource<PrepareNextFrameAssets<A>>().assets.emplace_back(id, std::move(source));
      } else {
        TARVEN_LOG_ERROR("app_framework::render", "Could not prepare {} {}v{}: {}", tarven_utils::type_name<A>(),
                         id.index.index, id.index.generation, std::get<PrepareAssetFailed>(prepared.error()).text);
      }
    }
  }
};

}  // namespace app_framework::render

template <class A>
struct tarven_utils::TypeName<app_framework::render::RenderAssetPlugin<A>>
    : tarven_utils::GenericTypeName<"app_framework::render::RenderAssetPlugin", A> {};
