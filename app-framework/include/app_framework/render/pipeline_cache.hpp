#pragma once

// Pipelines made off the frame: a queued pipeline is "not ready" until a worker thread
// has compiled it; `process_queue` (once a frame) hands the queued ones to the worker.
// A failure is kept with its pipeline and reported by `error` and `block_on`. With a
// file, the Vulkan pipeline cache is loaded from it on creation and written back (whole,
// through a temporary file) by `save` and on destruction.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

#include <vulkan/vulkan.h>

#include "app_framework/render/cached_pipeline_id.hpp"
#include "app_framework/render/pipeline.hpp"

namespace app_framework::render {

enum class PipelineStatus { Queued, Creating, Ready, Failed };

class PipelineCache {
public:
  explicit PipelineCache(RenderDevice& device, std::optional<std::filesystem::path> cache_file = {});
  ~PipelineCache();
  PipelineCache(const PipelineCache&) = delete;
  PipelineCache& operator=(const PipelineCache&) = delete;

  CachedPipelineId queue_render_pipeline(RenderPipelineDescriptor descriptor);
  CachedPipelineId queue_compute_pipeline(ComputePipelineDescriptor descriptor);
  /// Starts compiling every queued pipeline on the worker.
  void process_queue();

  PipelineStatus status(CachedPipelineId id) const;
  /// The pipeline once ready; null before and after a failure.
  std::shared_ptr<Pipeline> get_pipeline(CachedPipelineId id) const;
  /// Why the pipeline failed, if it did.
  std::optional<PipelineError> error(CachedPipelineId id) const;
  /// Starts the pipeline if queued and waits until it is ready or has failed.
  std::expected<std::shared_ptr<Pipeline>, PipelineError> block_on(CachedPipelineId id);

  /// Writes the Vulkan pipeline cache to the file given at creation (no-op without one).
  void save() const;

private:
  using Descriptor = std::variant<RenderPipelineDescriptor, ComputePipelineDescriptor>;
  struct Entry {
    Descriptor descriptor;
    PipelineStatus status = PipelineStatus::Queued;
    std::shared_ptr<Pipeline> pipeline;
    std::optional<PipelineError> error;
  };
  CachedPipelineId queue(Descriptor descriptor);
  void work(std::stop_token stop);
  const Entry& entry(CachedPipelineId id) const;

  std::shared_ptr<RenderDevice> device_;
  std::optional<std::filesystem::path> file_;
  VkPipelineCache cache_ = VK_NULL_HANDLE;

  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<Entry> entries_;  // stable addresses; ids are indices
  std::deque<CachedPipelineId> to_compile_;
  std::jthread worker_;
};

/// One pipeline per key: the first `specialize` of a key queues the descriptor that
/// `make(key)` returns; later ones give the same id.
template <class Key>
class SpecializedPipelines {
public:
  template <class Make>
  CachedPipelineId specialize(PipelineCache& cache, const Key& key, Make&& make) {
    if (auto found = ids_.find(key); found != ids_.end()) return found->second;
    auto descriptor = make(key);
    CachedPipelineId id;
    if constexpr (std::is_same_v<decltype(descriptor), ComputePipelineDescriptor>)
      id = cache.queue_compute_pipeline(std::move(descriptor));
    else
      id = cache.queue_render_pipeline(std::move(descriptor));
    ids_.emplace(key, id);
    return id;
  }

private:
  std::map<Key, CachedPipelineId> ids_;
};

}  // namespace app_framework::render
