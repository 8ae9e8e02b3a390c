/*
 * Loads assets in the background and hands out handles at once. start_load reserves an index and
 * queues a request, process passes the queue to the I/O pool, run_load reads and decodes there,
 * and a later process moves the result into the world. The server and the pool tasks share one
 * AssetServerState, guarded by its mutex. Errors found by start_load join the same result list, so
 * they also surface in process.
 */
#include "app_framework/asset/asset_server.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "app_framework/app/task_pools.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"

namespace app_framework::asset {

// The record of one asset id, made by a load or an add and erased by process once no handle is
// left. The handle is held weakly, so the record itself does not keep the asset in use.
struct AssetInfo {
  std::optional<AssetPath> path;
  LoadState state;
  std::weak_ptr<StrongHandle> strong;
  std::vector<UntypedAssetId> dependencies;
  // Set once, so that loaded_with_dependencies is called a single time for an id.
  bool reported_with_dependencies = false;
};

/// A load waiting for the I/O task pool.
struct LoadRequest {
  UntypedAssetId id;
  AssetPath path;
  // The request owns a share of its reader, so replacing the source of that name does not affect a
  // load already queued.
  std::shared_ptr<const AssetReader> reader;
  std::shared_ptr<const ErasedLoader> loader;
  std::optional<SettingsTransform> transform;
};

/// What a load (or an add) gives back, for the next frame.
struct LoadResult {
  UntypedAssetId id;
  // The pointer is untyped; the type in the id says which ErasedAssetType must take it.
  std::expected<std::shared_ptr<void>, std::string> asset;
  std::vector<UntypedAssetId> dependencies;
};

// Held by shared_ptr, so a pool task can still push its result when the server object is gone. The
// mutex is not recursive: code that holds it must not call a function that locks it again.
struct AssetServerState {
  mutable std::mutex mutex;
  MetaCheck meta_check = MetaCheck::Always;
  std::map<std::string, std::shared_ptr<const AssetReader>> sources;
  std::vector<std::shared_ptr<const ErasedLoader>> loaders;
  std::map<std::type_index, ErasedAssetType> types;
  std::map<UntypedAssetId, AssetInfo> infos;
  // Holds only loads without a settings transform, and names the latest id for a type and path.
  std::map<std::pair<std::type_index, AssetPath>, UntypedAssetId> by_path;
  std::vector<LoadRequest> queued;
  // Filled by pool tasks, by start_load on an error and by add_erased; emptied by process.
  std::vector<LoadResult> results;

  /// With the mutex held.
  const ErasedAssetType& type(std::type_index t) const {
    const auto found = types.find(t);
    if (found == types.end())
      tarven_utils::fault(fmt::format("The asset type {} is not registered with the asset server", t.name()));
    return found->second;
  }
  LoadState dependency_state(UntypedAssetId id, std::set<UntypedAssetId>& seen) const;
};

namespace {

/// The loader for `extension`: the last registered, preferring those of `type`; else
/// (for a typed load) the last loader of `type`. With the mutex held.
std::shared_ptr<const ErasedLoader> pick_loader(const AssetServerState& state, std::optional<std::type_index> type,
                                                const std::string& extension) {
  std::shared_ptr<const ErasedLoader> by_extension, by_type;
  for (const auto& loader : state.loaders) {
    const bool extension_fits = std::ranges::find(loader->extensions, extension) != loader->extensions.end();
    // False without a type, so an untyped load is decided by the extension alone and can end with
    // no loader. The loop runs to the end because a later match replaces an earlier one: with two
    // Image loaders for "png", the second is taken, and an Image load of an unknown extension also
    // falls back to the second.
    const bool type_fits = type && loader->asset_type == *type;
    if (extension_fits && (!type || type_fits)) by_extension = loader;
    if (type_fits) by_type = loader;
  }
  return by_extension ? by_extension : by_type;
}

/// Runs one load on an I/O thread: bytes, settings (defaults, meta, transform), loader.
LoadResult run_load(const std::shared_ptr<AssetServerState>& state, const LoadRequest& request) {
  const std::string name = request.path.to_string();
  std::expected<std::vector<std::byte>, AssetReaderError> bytes = request.reader->read(request.path.path);
  if (!bytes) return {request.id, std::unexpected(fmt::format("Could not load {}: {}", name, bytes.error().message())), {}};
  std::shared_ptr<void> settings = request.loader->default_settings();
  bool meta_check = false;
  {
    // The lock covers just this copy, so reading and decoding do not hold up the server or other
    // loads.
    std::lock_guard lock(state->mutex);
    meta_check = state->meta_check == MetaCheck::Always;
  }
  if (meta_check && request.loader->read_meta) {
    std::filesystem::path meta = request.path.path;
    // Appended to the full name, not swapped for the extension: "a.png" has its settings in
    // "a.png.meta".
    meta += ".meta";
    // A missing meta file leaves the defaults in place, while one that cannot be read or parsed
    // fails the whole load.
    if (request.reader->exists(meta)) {
      std::expected<std::vector<std::byte>, AssetReaderError> text = request.reader->read(meta);
      if (!text) return {request.id, std::unexpected(fmt::format("Could not read the meta file of {}: {}", name, text.error().message())), {}};
      const std::string_view view(reinterpret_cast<const char*>(text->data()), text->size());
      if (auto read = request.loader->read_meta(settings.get(), view); !read)
        return {request.id, std::unexpected(fmt::format("Could not read the meta file of {}: {}", name, read.error())), {}};
    }
  }
  // Applied last, so the caller's changes win over the meta file.
  if (request.transform) request.transform->apply(settings.get());
  LoadContext context(state, request.path);
  std::expected<std::shared_ptr<void>, std::string> asset = request.loader->load(*bytes, settings.get(), context);
  // The dependencies are taken after the loader has run, when the context holds what it recorded.
  return {request.id, std::move(asset), context.dependencies()};
}

}  // namespace

// Walks the dependencies depth first, and needs the mutex held. An id already in seen answers with
// its own state, which ends cycles: if A and B depend on each other, the second visit to A returns
// Loaded. A failed dependency decides at once, while an unfinished one only turns the answer to
// Loading, since a later one may still have failed. So Loaded, Loading, Failed gives Failed.
LoadState AssetServerState::dependency_state(UntypedAssetId id, std::set<UntypedAssetId>& seen) const {
  const auto found = infos.find(id);
  if (found == infos.end()) return {};
  const AssetInfo& info = found->second;
  if (info.state.kind != LoadState::Kind::Loaded || !seen.insert(id).second) return info.state;
  LoadState all{LoadState::Kind::Loaded, ""};
  for (UntypedAssetId dependency : info.dependencies) {
    const LoadState state = dependency_state(dependency, seen);
    if (state.is_failed()) return state;
    if (!state.is_loaded()) all = {LoadState::Kind::Loading, ""};
  }
  return all;
}

std::expected<std::vector<std::byte>, AssetReaderError> LoadContext::read_asset_bytes(std::string_view text) {
  std::expected<AssetPath, AssetPathError> path = AssetPath::parse(text);
  if (!path) return std::unexpected(AssetReaderError{AssetReaderError::Kind::NotFound, path.error().message()});
  if (text.find("://") == std::string_view::npos) path->source = path_.source;
  std::expected<std::shared_ptr<const AssetReader>, AssetReaderError> reader = source_reader(path->source);
  if (!reader) return std::unexpected(std::move(reader.error()));
  return (*reader)->read(path->path);
}

std::expected<std::shared_ptr<const AssetReader>, AssetReaderError> LoadContext::source_reader(
    const std::string& name) const {
  // Returns a shared pointer under the lock, so the caller can read from it after the lock is
  // released.
  std::lock_guard lock(state_->mutex);
  const auto found = state_->sources.find(name);
  if (found == state_->sources.end())
    return std::unexpected(
        AssetReaderError{AssetReaderError::Kind::NotFound, fmt::format("No asset source named \"{}\"", name)});
  return found->second;
}

AssetServer::AssetServer(std::map<std::string, std::shared_ptr<const AssetReader>> sources, MetaCheck meta_check)
    : state_(std::make_shared<AssetServerState>()) {
  // No lock is needed, as nothing else holds the new state yet.
  state_->sources = std::move(sources);
  state_->meta_check = meta_check;
}

void AssetServer::add_source(const std::string& name, std::shared_ptr<const AssetReader> reader) {
  std::lock_guard lock(state_->mutex);
  state_->sources[name] = std::move(reader);
}

void AssetServer::add_type(std::type_index type, ErasedAssetType erased) {
  std::lock_guard lock(state_->mutex);
  state_->types.insert_or_assign(type, std::move(erased));
}

void AssetServer::add_loader(std::shared_ptr<const ErasedLoader> loader) {
  std::lock_guard lock(state_->mutex);
  // The order of registration counts: pick_loader prefers the loader added last.
  state_->loaders.push_back(std::move(loader));
}

UntypedHandle start_load(const std::shared_ptr<AssetServerState>& state, std::type_index type, std::string_view text,
                         std::optional<SettingsTransform> transform) {
  // Held to the end, so two threads that ask for one path cannot both miss the by_path entry and
  // start two loads. An unregistered type is a fault, but a bad path, source or extension still
  // yields a handle, whose state turns to Failed in process.
  std::lock_guard lock(state->mutex);
  const ErasedAssetType& erased = state->type(type);
  std::expected<AssetPath, AssetPathError> path = AssetPath::parse(text);
  // A load with its own settings is an asset of its own; others share the path's.
  if (path && !transform)
    if (const auto known = state->by_path.find({type, *path}); known != state->by_path.end())
      if (const auto info = state->infos.find(known->second); info != state->infos.end())
        if (std::shared_ptr<StrongHandle> strong = info->second.strong.lock()) return {known->second, strong};
  auto strong = std::make_shared<StrongHandle>(erased.allocator->reserve(), erased.allocator->drops());
  const UntypedAssetId id{type, strong->index};
  AssetInfo& info = state->infos[id];
  info.strong = strong;
  info.state = {LoadState::Kind::Loading, ""};
  // Only queues the error, because type.failed needs the world, which process has.
  auto fail = [&](std::string error) {
    state->results.push_back({id, std::unexpected(std::move(error)), {}});
    return UntypedHandle{id, strong};
  };
  if (!path) return fail(path.error().message());
  info.path = *path;
  // May replace the entry of an older id whose handles are gone.
  if (!transform) state->by_path[{type, *path}] = id;
  const auto source = state->sources.find(path->source);
  if (source == state->sources.end())
    return fail(fmt::format("Could not load {}: no asset source named \"{}\"", path->to_string(), path->source));
  std::shared_ptr<const ErasedLoader> loader = pick_loader(*state, type, path->extension());
  if (!loader)
    return fail(fmt::format("Could not load {}: no loader of {} for the extension \"{}\"", path->to_string(),
                            erased.name, path->extension()));
  // The transform would otherwise be applied to a settings object of another type through an
  // untyped pointer.
  if (transform && transform->settings_type != loader->settings_type) {
    TARVEN_LOG_ERROR("app_framework::asset",
                     "The settings transform of {} changes {}, but its loader {} takes {}: the transform is skipped",
                     path->to_string(), transform->settings_name, loader->name, loader->settings_name);
    transform.reset();
  }
  state->queued.push_back({id, *path, source->second, std::move(loader), std::move(transform)});
  return {id, strong};
}

UntypedHandle AssetServer::load_erased(std::type_index type, std::string_view path,
                                       std::optional<SettingsTransform> transform) {
  return start_load(state_, type, path, std::move(transform));
}

std::expected<UntypedHandle, std::string> AssetServer::load_untyped(std::string_view text) {
  // A bad path or unknown extension is returned as an error here, without a handle, since there is
  // no type to reserve an index for.
  std::expected<AssetPath, AssetPathError> path = AssetPath::parse(text);
  if (!path) return std::unexpected(path.error().message());
  std::optional<std::type_index> type;
  {
    // The scope ends before start_load, which locks the same mutex.
    std::lock_guard lock(state_->mutex);
    if (auto loader = pick_loader(*state_, std::nullopt, path->extension())) type = loader->asset_type;
  }
  if (!type) return std::unexpected(fmt::format("Could not load {}: no loader for the extension \"{}\"",
                                                path->to_string(), path->extension()));
  return start_load(state_, *type, text, std::nullopt);
}

// Takes the same way as a finished load: the asset waits in results and its state is Loading until
// process inserts it.
UntypedHandle AssetServer::add_erased(std::type_index type, std::shared_ptr<void> asset) {
  std::lock_guard lock(state_->mutex);
  const ErasedAssetType& erased = state_->type(type);
  auto strong = std::make_shared<StrongHandle>(erased.allocator->reserve(), erased.allocator->drops());
  const UntypedAssetId id{type, strong->index};
  AssetInfo& info = state_->infos[id];
  info.strong = strong;
  info.state = {LoadState::Kind::Loading, ""};
  state_->results.push_back({id, std::move(asset), {}});
  return {id, strong};
}

LoadState AssetServer::load_state(UntypedAssetId id) const {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->infos.find(id);
  return found == state_->infos.end() ? LoadState{} : found->second.state;
}

LoadState AssetServer::dependency_load_state(UntypedAssetId id) const {
  std::lock_guard lock(state_->mutex);
  std::set<UntypedAssetId> seen;
  return state_->dependency_state(id, seen);
}

bool AssetServer::is_loaded_with_dependencies(UntypedAssetId id) const { return dependency_load_state(id).is_loaded(); }

std::optional<AssetPath> AssetServer::path(UntypedAssetId id) const {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->infos.find(id);
  // Also empty for an added asset and for a load whose text did not parse.
  return found == state_->infos.end() ? std::nullopt : found->second.path;
}

void AssetServer::process(ecs::World& world) {
  // A copy of the shared pointer, which the pool tasks below capture to keep the state alive.
  const std::shared_ptr<AssetServerState> state = world.resource<AssetServer>().state_;
  std::vector<LoadRequest> queued;
  {
    std::lock_guard lock(state->mutex);
    for (LoadResult& result : std::exchange(state->results, {})) {
      // The type's callbacks in this block run with the mutex held, so they must not call back
      // into the server's locking methods.
      const ErasedAssetType& type = state->type(result.id.type);
      const auto info = state->infos.find(result.id);
      // A load whose handles were all dropped meanwhile has nowhere to go.
      if (info == state->infos.end() || !type.allocator->is_reserved(result.id.index)) continue;
      if (!result.asset) {
        info->second.state = {LoadState::Kind::Failed, result.asset.error()};
        type.failed(world, result.id.index, info->second.path.value_or(AssetPath{}), result.asset.error());
        continue;
      }
      type.insert(world, result.id.index, std::move(*result.asset));
      info->second.state = {LoadState::Kind::Loaded, ""};
      info->second.dependencies = std::move(result.dependencies);
    }
    // Forget the assets without handles; report those now loaded with their dependencies.
    for (auto it = state->infos.begin(); it != state->infos.end();) {
      // Checked after the results are delivered and before the reports, so an asset without
      // handles is not reported.
      if (!it->second.strong.expired()) {
        ++it;
        continue;
      }
      // The entry goes only if it still names this id. When id 1 of "a.png" has expired and a new
      // load has put id 2 there, forgetting 1 must leave the entry alone. The same holds for a
      // load with a transform, which has a path but no entry of its own.
      if (const auto known = it->second.path ? state->by_path.find({it->first.type, *it->second.path})
                                             : state->by_path.end();
          known != state->by_path.end() && known->second == it->first)
        state->by_path.erase(known);
      it = state->infos.erase(it);
    }
    for (auto& [id, info] : state->infos) {
      if (info.reported_with_dependencies || !info.state.is_loaded()) continue;
      // Fresh for each asset: an id left over from an earlier walk would answer with its own state
      // and hide dependencies still loading.
      std::set<UntypedAssetId> seen;
      if (!state->dependency_state(id, seen).is_loaded()) continue;
      info.reported_with_dependencies = true;
      state->type(id.type).loaded_with_dependencies(world, id.index);
    }
    // Taken under the lock but spawned after it, as the tasks lock the same mutex.
    queued = std::exchange(state->queued, {});
  }
  app::TaskPool& pool = world.resource<app::IoTaskPool>().pool;
  for (LoadRequest& request : queued)
    pool.spawn([state, request = std::move(request)] {
      LoadResult result = run_load(state, request);
      // Locked only after run_load, which takes the mutex itself. The result waits for the next
      // process.
      std::lock_guard lock(state->mutex);
      state->results.push_back(std::move(result));
    });
}

}  // namespace app_framework::asset
