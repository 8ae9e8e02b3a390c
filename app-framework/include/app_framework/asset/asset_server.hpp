#pragma once

// The asset server, a world resource: it loads assets by path through the loaders
// registered with it and puts the results into their stores.
//
//   Handle<Image> image = server.load<Image>("textures/grid.png");
//   Handle<Image> linear = server.load_with_settings<Image, ImageLoaderSettings>(
//       "textures/noise.png", [](ImageLoaderSettings& s) { s.is_srgb = false; });
//
// A load picks its loader by the path's extension: of the loaders for that extension
// the one registered last, and for a typed load the last of those that make the
// requested type, else the last loader registered for that type (so a loader without
// extensions serves only typed loads). The loader runs on the I/O task pool with its
// settings: its defaults, then what its meta reader makes of "<file>.meta" beside the
// asset (when meta lookup is on and the loader has a reader), then the load's settings
// transform (one of another settings type is logged as an error and skipped). Results
// enter their stores at the start of the next frame (First); a failure sets the load
// state to failed with its text and sends AssetLoadFailedEvent<T> once. A load without
// a settings transform of a path already loaded so as that type, while a strong handle
// to it lives, gives that handle again; a load with a transform is always its own.
//
// Dependencies: files a loader reads through its context load with it (a failed read
// is the loader's to return); assets it loads through its context load after it, and
// the asset is loaded with its dependencies once they all are (a LoadedWithDependencies
// event), or failed when one of them failed.

#include <concepts>
#include <cstddef>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "app_framework/asset/asset_path.hpp"
#include "app_framework/asset/asset_source.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::asset {

struct UntypedAssetId {
  std::type_index type = typeid(void);
  AssetIndex index;
  AssetUuid uuid{};

  template <class T>
  static UntypedAssetId of(AssetId<T> id) {
    return {typeid(T), id.index, id.uuid};
  }
  friend bool operator==(const UntypedAssetId&, const UntypedAssetId&) = default;
  friend bool operator<(const UntypedAssetId& a, const UntypedAssetId& b) {
    if (a.type != b.type) return a.type < b.type;
    return a.uuid != b.uuid ? a.uuid < b.uuid : a.index < b.index;
  }
};

/// A strong handle whose asset type is known only at run time.
struct UntypedHandle {
  UntypedAssetId id;
  std::shared_ptr<StrongHandle> strong;

  /// The typed handle, when the asset is a T.
  template <class T>
  std::optional<Handle<T>> typed() const {
    if (id.type != typeid(T)) return std::nullopt;
    return Handle<T>::strong(strong);
  }
};

struct LoadState {
  enum class Kind { NotLoaded, Loading, Loaded, Failed };
  Kind kind = Kind::NotLoaded;
  /// Why it failed.
  std::string error;

  bool is_loaded() const { return kind == Kind::Loaded; }
  bool is_failed() const { return kind == Kind::Failed; }
};

/// A load of a T that failed: its id, its path and the error text.
template <class T>
struct AssetLoadFailedEvent {
  AssetId<T> id;
  AssetPath path;
  std::string error;
};

enum class MetaCheck { Always, Never };

struct AssetServerState;

/// What a loader gets besides its bytes and settings.
class LoadContext {
public:
  LoadContext(std::shared_ptr<AssetServerState> state, AssetPath path) : state_(std::move(state)), path_(std::move(path)) {}
  const AssetPath& path() const { return path_; }
  /// Reads another file (an asset path; without a source, this asset's source).
  std::expected<std::vector<std::byte>, AssetReaderError> read_asset_bytes(std::string_view path);
  /// The reader of the source `name` ("" the default source); NotFound names a missing one.
  std::expected<std::shared_ptr<const AssetReader>, AssetReaderError> source_reader(const std::string& name) const;
  /// Starts the load of a dependency (as AssetServer::load).
  template <class T>
  Handle<T> load(std::string_view path);

  const std::vector<UntypedAssetId>& dependencies() const { return dependencies_; }

private:
  std::shared_ptr<AssetServerState> state_;
  AssetPath path_;
  std::vector<UntypedAssetId> dependencies_;
};

/// A loader type L provides
///   using Asset = ...; using Settings = ...;   (Settings default-constructible)
///   std::vector<std::string> extensions() const;   (lower case, without the dot)
///   std::expected<Asset, std::string> load(std::span<const std::byte>, const Settings&, LoadContext&) const;
/// and may provide its meta reader
///   std::expected<Settings, std::string> read_meta(std::string_view text) const;
template <class L>
concept HasMetaReader = requires(const L& l, std::string_view text) {
  { l.read_meta(text) } -> std::same_as<std::expected<typename L::Settings, std::string>>;
};

struct ErasedLoader {
  std::string name;
  std::type_index asset_type = typeid(void);
  std::type_index settings_type = typeid(void);
  std::string settings_name;
  std::vector<std::string> extensions;
  std::function<std::shared_ptr<void>()> default_settings;
  /// Null without a meta reader; else replaces the settings by the meta file's.
  std::function<std::expected<void, std::string>(void* settings, std::string_view text)> read_meta;
  std::function<std::expected<std::shared_ptr<void>, std::string>(std::span<const std::byte>, const void* settings,
                                                                  LoadContext&)>
      load;
};

/// A settings transform, its type erased.
struct SettingsTransform {
  std::type_index settings_type = typeid(void);
  std::string settings_name;
  std::function<void(void*)> apply;
};

/// What the server knows of an asset type.
struct ErasedAssetType {
  std::string name;
  std::shared_ptr<AssetIndexAllocator> allocator;
  std::function<void(ecs::World&, AssetIndex, std::shared_ptr<void>)> insert;
  std::function<void(ecs::World&, AssetIndex)> loaded_with_dependencies;
  std::function<void(ecs::World&, AssetIndex, const AssetPath&, const std::string&)> failed;
};

class AssetServer {
public:
  AssetServer(std::map<std::string, std::shared_ptr<const AssetReader>> sources, MetaCheck meta_check);

  /// Adds (or replaces) the source `name` ("" is the default source).
  void add_source(const std::string& name, std::shared_ptr<const AssetReader> reader);

  /// Makes the store's ids available to loads and the server's results to the store.
  template <class T>
  void register_asset(Assets<T>& store);

  template <class L>
  void register_loader(L loader);

  template <class T>
  Handle<T> load(std::string_view path) {
    return typed<T>(load_erased(typeid(T), path, std::nullopt));
  }
  template <class T, class S>
  Handle<T> load_with_settings(std::string_view path, std::function<void(S&)> transform) {
    SettingsTransform erased{typeid(S), std::string(tarven_utils::type_name<S>()),
                             [transform = std::move(transform)](void* s) { transform(*static_cast<S*>(s)); }};
    return typed<T>(load_erased(typeid(T), path, std::move(erased)));
  }
  /// A load whose type is the loader's for the path's extension.
  std::expected<UntypedHandle, std::string> load_untyped(std::string_view path);
  /// Adds an asset without a path; it enters its store at the start of the next frame.
  template <class T>
  Handle<T> add(T asset);

  LoadState load_state(UntypedAssetId id) const;
  template <class T>
  LoadState load_state(const Handle<T>& handle) const {
    return load_state(UntypedAssetId::of(handle.id()));
  }
  /// The asset is loaded and so, recursively, are the assets it loaded.
  bool is_loaded_with_dependencies(UntypedAssetId id) const;
  template <class T>
  bool is_loaded_with_dependencies(const Handle<T>& handle) const {
    return is_loaded_with_dependencies(UntypedAssetId::of(handle.id()));
  }
  /// The state of the asset's dependencies taken together with its own: failed when
  /// any failed, loaded when all are loaded, else loading.
  LoadState dependency_load_state(UntypedAssetId id) const;
  std::optional<AssetPath> path(UntypedAssetId id) const;

  /// The system of the asset plug-in (First): results into their stores, events out,
  /// queued loads onto the I/O task pool.
  static void process(ecs::World& world);

private:
  template <class T>
  Handle<T> typed(const UntypedHandle& handle) {
    return Handle<T>::strong(handle.strong);
  }
  UntypedHandle load_erased(std::type_index type, std::string_view path, std::optional<SettingsTransform> transform);
  void add_loader(std::shared_ptr<const ErasedLoader> loader);
  void add_type(std::type_index type, ErasedAssetType erased);
  UntypedHandle add_erased(std::type_index type, std::shared_ptr<void> asset);

  std::shared_ptr<AssetServerState> state_;
};

/// A load from the server or a loader's context; `type` must be registered.
UntypedHandle start_load(const std::shared_ptr<AssetServerState>& state, std::type_index type, std::string_view path,
                         std::optional<SettingsTransform> transform);

template <class T>
void AssetServer::register_asset(Assets<T>& store) {
  ErasedAssetType erased;
  erased.name = std::string(tarven_utils::type_name<T>());
  erased.allocator = store.allocator();
  erased.insert = [](ecs::World& world, AssetIndex index, std::shared_ptr<void> asset) {
    world.resource<Assets<T>>().insert(AssetId<T>{index}, std::move(*static_cast<T*>(asset.get())));
  };
  erased.loaded_with_dependencies = [](ecs::World& world, AssetIndex index) {
    world.resource<Assets<T>>().note_loaded_with_dependencies(AssetId<T>{index});
  };
  erased.failed = [](ecs::World& world, AssetIndex index, const AssetPath& path, const std::string& error) {
    if (auto messages = world.get_resource_mut<ecs::Messages<AssetLoadFailedEvent<T>>>())
      (*messages)->write(AssetLoadFailedEvent<T>{AssetId<T>{index}, path, error});
  };
  add_type(typeid(T), std::move(erased));
}

template <class L>
void AssetServer::register_loader(L loader) {
  using A = typename L::Asset;
  using S = typename L::Settings;
  auto shared = std::make_shared<const L>(std::move(loader));
  auto erased = std::make_shared<ErasedLoader>();
  erased->name = std::string(tarven_utils::type_name<L>());
  erased->asset_type = typeid(A);
  erased->settings_type = typeid(S);
  erased->settings_name = std::string(tarven_utils::type_name<S>());
  erased->extensions = shared->extensions();
  erased->default_settings = [] { return std::static_pointer_cast<void>(std::make_shared<S>()); };
  if constexpr (HasMetaReader<L>)
    erased->read_meta = [shared](void* settings, std::string_view text) -> std::expected<void, std::string> {
      std::expected<S, std::string> read = shared->read_meta(text);
      if (!read) return std::unexpected(read.error());
      *static_cast<S*>(settings) = std::move(*read);
      return {};
    };
  erased->load = [shared](std::span<const std::byte> bytes, const void* settings,
                          LoadContext& context) -> std::expected<std::shared_ptr<void>, std::string> {
    std::expected<A, std::string> asset = shared->load(bytes, *static_cast<const S*>(settings), context);
    if (!asset) return std::unexpected(asset.error());
    return std::static_pointer_cast<void>(std::make_shared<A>(std::move(*asset)));
  };
  add_loader(std::move(erased));
}

template <class T>
Handle<T> AssetServer::add(T asset) {
  return typed<T>(add_erased(typeid(T), std::static_pointer_cast<void>(std::make_shared<T>(std::move(asset)))));
}

template <class T>
Handle<T> LoadContext::load(std::string_view path) {
  UntypedHandle handle = start_load(state_, typeid(T), path, std::nullopt);
  dependencies_.push_back(handle.id);
  return Handle<T>::strong(handle.strong);
}

}  // namespace app_framework::asset

TARVEN_TYPE_NAME(app_framework::asset::AssetServer, "app_framework::asset::AssetServer");
