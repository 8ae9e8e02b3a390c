// Launching a model: the client half of the load handshake.

#include <filesystem>
#include <system_error>
#include <variant>

#include <fmt/format.h>

#include "client/log_target.hpp"
#include "tarven_log/log.hpp"
#include "tarven_render/asset/asset_set.hpp"
#include "tarven_render/camera/camera_state_manager.hpp"
#include "tarven_render/client/render_app.hpp"
#include "tarven_render/load_model/placeholder_image.hpp"
#include "tarven_render/load_model/texture_name_handles.hpp"
#include "tarven_utils/path.hpp"
#include "tarvensim/compiler/visuals.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/asset/mesh_model_set.hpp"

namespace tarven_render::client {

namespace {

using Images = asset::AssetSet<asset::image::Image>;

RenderError other(std::string message) { return RenderError{RenderError::Other{std::move(message)}}; }

/// The path in its debug form: Some("…") or None.
std::string debug_path(const tarvensim::compiler::FileInfo* info) {
  return info ? fmt::format("Some(\"{}\")", info->path.string()) : std::string("None");
}

bool is_dynamic(const velkora_scene_descriptor::visuals::Texture& texture) {
  return std::holds_alternative<velkora_scene_descriptor::visuals::TextureDynamic>(texture.source);
}

}  // namespace

std::expected<load_model::RenderLoadModelCmd, RenderError> RenderApp::load_request(
    load_model::RenderLaunchSettings settings, tarven_utils::channel::OneshotSender<load_model::LoadModelResponse> reply) {
  // Mutable because a relative path is rewritten in place below. A model without file information
  // gives null, which is logged as None and skips the path step.
  auto* info = settings.model.store_mut().try_get_mut<tarvensim::compiler::FileInfo>();
  TARVEN_LOG_INFO(kLogTarget, "Loading model: {}, repeat:{}", debug_path(info), settings.repeat);
  if (settings.repeat == 0) return std::unexpected(other("repeat must be greater than 0"));
  // Missing options pass this check, and the instances then keep their default offset. When given,
  // there must be one entry per instance: repeat 4 with 3 entries is refused.
  if (settings.scene_options && settings.scene_options->size() != settings.repeat)
    return std::unexpected(other("repeat and scene_options length must be same"));
  // The service resolves the model's assets from this path, whatever its own working
  // directory.
  if (info && !info->path.empty() && info->path.is_relative()) {
    // With an error code the working directory lookup reports failure here instead of throwing, so
    // the caller gets InvalidFile.
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (error) return std::unexpected(RenderError{RenderError::InvalidFile{}});
    // With the client running in /work, models/a.xml becomes /work/models/a.xml.
    info->path = tarven_utils::path::normalize_path(here / info->path);
  }

  // The ids travel to the service with the command, while the handles stay here under the same
  // names. The service later ties each id to the image it spawned for that name.
  load_model::TextureIds textures;
  auto& images = states_.require_mut<Images>();
  auto& names = states_.require_mut<load_model::TextureNameHandles>().handles;
  const auto& meshes = tarvensim_core::query::query<const tarvensim_hl::asset::MeshModelSet&>(settings.model.store());
  for (const auto& [name, texture] : meshes.metadata.textures) {
    if (!is_dynamic(texture)) continue;
    auto [handle, id] = images.add_untracked(load_model::dynamic_texture_stand_in());
    textures.emplace(name, id);
    names.insert_or_assign(name, std::move(handle));  // releases the image of an earlier launch
  }
  // The model is moved out here, so `meshes`, which refers into its store, must not be used from
  // this point on.
  return load_model::RenderLoadModelCmd{std::move(settings.scene_options),
                                        std::make_shared<tarvensim_core::model::Model>(std::move(settings.model)),
                                        settings.repeat,
                                        settings.render_settings,
                                        std::move(textures),
                                        std::move(reply)};
}

// Blocks the calling thread from sending the request until the service answers or the wait ends.
// The answer comes back through the oneshot pair made here: `reply` goes into the command and
// on_scene_spawned sends on it.
std::expected<void, RenderError> RenderApp::launch(load_model::RenderLaunchSettings settings,
                                                   std::chrono::milliseconds wait) {
  if (launching_) return std::unexpected(other("another launch is already in flight; await its completion first"));
  // The service exports the batch's buffers once; a second batch would outgrow them.
  const bool batch_export = states_.require<command::Tracked<options::AppOptions>>().value().batch_export;
  // launch_sent_ is set once a request has gone out, not once it has succeeded, so with batch
  // export a launch that failed to load also uses up the single allowed one.
  if (launch_sent_ && batch_export) return std::unexpected(other(std::string(kBatchLaunchedOnce)));
  auto [reply, answer] = tarven_utils::channel::oneshot<load_model::LoadModelResponse>();
  auto command = load_request(std::move(settings), std::move(reply));
  if (!command) return std::unexpected(command.error());
  // Set only after load_request has accepted the settings, so a refusal for a bad repeat or path
  // doesn't block the next launch.
  launching_ = true;
  auto sent = send_request(ClientRequest{
      ClientRequest::LoadModel{std::make_unique<load_model::RenderLoadModelCmd>(std::move(*command))}});
  if (!sent) {
    launching_ = false;
    return sent;
  }
  launch_sent_ = true;
  // The deadline is taken after the send, so time spent preparing the request doesn't shorten the
  // wait.
  auto response = recv_in_slices(answer, Clock::now() + wait, interrupted_);
  launching_ = false;
  // There are two layers of failure: an empty outer result means the wait ended without an answer
  // and is reported as Interrupted, while an inner error comes from the reply channel and is
  // passed on as text.
  if (!response) return std::unexpected(RenderError{RenderError::Interrupted{}});
  if (!*response)
    return std::unexpected(other(fmt::format("Failed to load model, error: {}", tarven_utils::channel::message(response->error()))));
  apply_load_response(std::move(**response));
  TARVEN_LOG_INFO(kLogTarget, "Model loaded");
  return {};
}

void RenderApp::apply_load_response(load_model::LoadModelResponse response) {
  states_.require_mut<camera::CameraStateManager>() = std::move(response.camera_state);
  auto& images = states_.require_mut<Images>();
  const auto& names = states_.require<load_model::TextureNameHandles>().handles;
  for (const auto& [name, entry] : response.textures) {
    const auto handle = names.find(name);
    // The reply can name textures that load_request did not register; they have no client handle
    // to update.
    if (handle == names.end()) continue;
    auto placeholder = load_model::create_placeholder_image(entry);
    if (!placeholder) {
      TARVEN_LOG_WARN(kLogTarget, "dynamic texture {} keeps its stand-in image: {}", name, placeholder.error().message());
      continue;
    }
    // Written through the set, so the next frame sends the new size.
    if (asset::image::Image* stored = images.get_mut(handle->second->id())) *stored = std::move(*placeholder);
  }
}

// Gives a pointer to the map's own entry, or null for an unknown name. A later launch that uses
// the same name assigns a new handle to that entry.
const asset::Handle<asset::image::Image>* RenderApp::get_texture_handle(std::string_view name) const {
  const auto& handles = states_.require<load_model::TextureNameHandles>().handles;
  const auto found = handles.find(name);
  return found == handles.end() ? nullptr : &found->second;
}

}  // namespace tarven_render::client
