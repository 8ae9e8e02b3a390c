#include "app_framework/render/pipeline_cache.hpp"

#include <fstream>
#include <iterator>

#include <unistd.h>

#include <fmt/format.h>

#include "app_framework/render/render_device.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"
#include "vk_check.hpp"

namespace app_framework::render {

namespace {

std::vector<char> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

PipelineCache::PipelineCache(RenderDevice& device, std::optional<std::filesystem::path> cache_file)
    : device_(device.shared_from_this()), file_(std::move(cache_file)) {
  // The driver checks the header and ignores data from another device or driver.
  const std::vector<char> data = file_ ? read_file(*file_) : std::vector<char>();
  auto info = vk_info<VkPipelineCacheCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO);
  info.initialDataSize = data.size();
  info.pInitialData = data.empty() ? nullptr : data.data();
  vk_check(vkCreatePipelineCache(device.device(), &info, nullptr, &cache_), "vkCreatePipelineCache");
  worker_ = std::jthread([this](std::stop_token stop) { work(stop); });
}

PipelineCache::~PipelineCache() {
  worker_.request_stop();
  changed_.notify_all();
  worker_.join();
  try {
    save();
  } catch (const std::exception& e) {
    TARVEN_LOG_WARN("app_framework::render", "Could not write the pipeline cache: {}", e.what());
  }
  vkDestroyPipelineCache(device_->device(), cache_, nullptr);
}

CachedPipelineId PipelineCache::queue(Descriptor descriptor) {
  std::lock_guard lock(mutex_);
  entries_.push_back(Entry{std::move(descriptor), PipelineStatus::Queued, nullptr, std::nullopt});
  return entries_.size() - 1;
}

CachedPipelineId PipelineCache::queue_render_pipeline(RenderPipelineDescriptor descriptor) {
  return queue(std::move(descriptor));
}

CachedPipelineId PipelineCache::queue_compute_pipeline(ComputePipelineDescriptor descriptor) {
  return queue(std::move(descriptor));
}

void PipelineCache::process_queue() {
  {
    std::lock_guard lock(mutex_);
    for (CachedPipelineId id = 0; id < entries_.size(); ++id) {
      if (entries_[id].status != PipelineStatus::Queued) continue;
      entries_[id].status = PipelineStatus::Creating;
      to_compile_.push_back(id);
    }
  }
  changed_.notify_all();
}

void PipelineCache::work(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, stop, [&] { return !to_compile_.empty(); });
    if (stop.stop_requested()) return;
    const CachedPipelineId id = to_compile_.front();
    to_compile_.pop_front();
    const Descriptor descriptor = entries_[id].descriptor;
    lock.unlock();
    auto made = std::visit(
        [&](const auto& d) {
          if constexpr (std::is_same_v<std::decay_t<decltype(d)>, ComputePipelineDescriptor>)
            return Pipeline::create_compute(*device_, d, cache_);
          else
            return Pipeline::create_render(*device_, d, cache_);
        },
        descriptor);
    lock.lock();
    Entry& entry = entries_[id];
    if (made) {
      entry.pipeline = std::move(*made);
      entry.status = PipelineStatus::Ready;
    } else {
      TARVEN_LOG_ERROR("app_framework::render", "{}", made.error().message());
      entry.error = std::move(made.error());
      entry.status = PipelineStatus::Failed;
    }
    changed_.notify_all();
  }
}

const PipelineCache::Entry& PipelineCache::entry(CachedPipelineId id) const {
  if (id >= entries_.size()) tarven_utils::fault(fmt::format("No pipeline was queued with id {}", id));
  return entries_[id];
}

PipelineStatus PipelineCache::status(CachedPipelineId id) const {
  std::lock_guard lock(mutex_);
  return entry(id).status;
}

std::shared_ptr<Pipeline> PipelineCache::get_pipeline(CachedPipelineId id) const {
  std::lock_guard lock(mutex_);
  return entry(id).pipeline;
}

std::optional<PipelineError> PipelineCache::error(CachedPipelineId id) const {
  std::lock_guard lock(mutex_);
  return entry(id).error;
}

std::expected<std::shared_ptr<Pipeline>, PipelineError> PipelineCache::block_on(CachedPipelineId id) {
  if (status(id) == PipelineStatus::Queued) process_queue();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] {
    const PipelineStatus s = entry(id).status;
    return s == PipelineStatus::Ready || s == PipelineStatus::Failed;
  });
  const Entry& done = entry(id);
  if (done.error) return std::unexpected(*done.error);
  return done.pipeline;
}

void PipelineCache::save() const {
  if (!file_) return;
  std::size_t size = 0;
  vk_check(vkGetPipelineCacheData(device_->device(), cache_, &size, nullptr), "vkGetPipelineCacheData");
  std::vector<char> data(size);
  vk_check(vkGetPipelineCacheData(device_->device(), cache_, &size, data.data()), "vkGetPipelineCacheData");
  // Another process may write the same file: each writes its own and renames it over.
  std::filesystem::create_directories(file_->parent_path());
  const std::filesystem::path temporary = file_->string() + fmt::format(".{}.tmp", static_cast<long>(::getpid()));
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(size));
    if (!out) tarven_utils::fault(fmt::format("Could not write {}", temporary.string()));
  }
  std::filesystem::rename(temporary, *file_);
}

}  // namespace app_framework::render
