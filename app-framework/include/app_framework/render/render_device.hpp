#pragma once

// The Vulkan 1.3 device everything GPU-side is made on: one instance, one physical
// device (a discrete or integrated GPU preferred, a CPU device such as lavapipe
// accepted), one queue that does graphics, compute and copies.
//
// With validation on (the creation settings, or TARVEN_VK_VALIDATION=1 in the
// environment) the instance loads VK_LAYER_KHRONOS_validation with synchronisation
// checks, and a messenger records every error it reports; tests fail on any.
//
// Submissions finish in order. Each keeps what its commands use alive until its fence
// signals; `poll` (called once a frame) retires finished submissions and runs their
// completion callbacks.

#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <vulkan/vulkan.h>

#include "app_framework/render/render_creation.hpp"
#include "app_framework/render/software_device_heap.hpp"

namespace app_framework::render {

class CommandBuffer;

/// A fence wait's slice, between two runs of the thread's GPU wait task, and its
/// bound: a fence still unsignalled after it is a lost device.
inline constexpr std::chrono::milliseconds kFenceWaitSlice{10};
inline constexpr std::chrono::seconds kFenceWaitLimit{120};

struct DeviceError {
  std::string text;
  const std::string& message() const { return text; }
};

class RenderDevice : public std::enable_shared_from_this<RenderDevice> {
public:
  static std::expected<std::shared_ptr<RenderDevice>, DeviceError> create(
      const RenderCreation& creation = {});
  ~RenderDevice();
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  VkInstance instance() const { return instance_; }
  VkPhysicalDevice physical_device() const { return physical_; }
  VkDevice device() const { return device_; }
  VkQueue queue() const { return queue_; }
  std::uint32_t queue_family() const { return queue_family_; }

  const VkPhysicalDeviceProperties& properties() const { return properties_; }
  const VkPhysicalDeviceLimits& limits() const { return properties_.limits; }
  /// The core features enabled on the device.
  const VkPhysicalDeviceFeatures& features() const { return features_; }
  bool is_cpu_device() const { return properties_.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU; }
  bool has_external_memory_fd() const { return external_memory_fd_; }
  /// Whether the device presents to window surfaces (VK_KHR_swapchain).
  bool has_swapchain() const { return swapchain_; }
  /// Whether the queue writes timestamps (for GPU time spans).
  bool has_timestamps() const { return timestamp_valid_bits_ > 0 && properties_.limits.timestampComputeAndGraphics; }
  /// Features of `format` for optimally tiled images.
  VkFormatFeatureFlags format_features(VkFormat format) const;

  /// Names `handle` in validation messages and debuggers (no-op without debug utils).
  void set_label(VkObjectType type, std::uint64_t handle, std::string_view label) const;
  /// Opens and closes a labelled region of `commands` for debuggers (no-ops without debug utils).
  void begin_label(VkCommandBuffer commands, std::string_view label) const;
  void end_label(VkCommandBuffer commands) const;

  /// Errors the validation messenger recorded since the last `take_validation_errors`.
  std::vector<std::string> take_validation_errors();
  bool validation_enabled() const { return messenger_ != VK_NULL_HANDLE; }

  /// A memory type among `type_bits` with all of `required` (and `preferred` if any has them).
  std::uint32_t memory_type(std::uint32_t type_bits, VkMemoryPropertyFlags required,
                            VkMemoryPropertyFlags preferred = 0) const;

  /// The first memory type, in index order, among `type_bits` with all of `required`.
  std::optional<std::uint32_t> first_memory_type(std::uint32_t type_bits, VkMemoryPropertyFlags required) const;

  /// A primary command buffer from the device's pool (for CommandEncoder).
  VkCommandBuffer allocate_command_buffer();
  /// Gives back a command buffer that was never submitted.
  void free_command_buffer(VkCommandBuffer buffer);

  /// Submits in order; `on_done` runs from `poll` or a wait once the GPU finished.
  /// Returns the submission's serial (increasing from 1).
  std::uint64_t submit(std::vector<CommandBuffer> buffers, std::function<void()> on_done = {});
  /// Waits for the submission `serial` (and so for every earlier one), then retires
  /// what finished. Some drivers (lavapipe) make progress only while someone waits.
  void wait_for(std::uint64_t serial);
  /// The serial of the latest submission known (from a poll or a wait) to have finished.
  std::uint64_t completed_serial() const { return completed_serial_; }
  /// The serial of the latest submission (0 before any).
  std::uint64_t last_serial() const { return last_serial_; }
  /// Runs `callback` once everything submitted so far has finished.
  void on_submitted_work_done(std::function<void()> callback);
  /// Retires finished submissions, running their callbacks. Returns how many remain.
  std::size_t poll();
  /// Waits for every submission, then retires them.
  void wait_idle();
  /// Waits for `fence` in slices of `kFenceWaitSlice`, running the thread's GPU wait
  /// task (gpu_wait_task.hpp) between them; faults, naming `what` it waited for, when
  /// the fence has not signalled within `kFenceWaitLimit`.
  void wait_for_fence(VkFence fence, std::string_view what) const;

private:
  RenderDevice() = default;
  struct Submission {
    std::uint64_t serial = 0;
    VkFence fence = VK_NULL_HANDLE;
    std::vector<VkCommandBuffer> command_buffers;
    std::vector<std::shared_ptr<const void>> keep_alive;
    std::vector<std::function<void()>> on_done;
  };
  void retire(Submission& submission);

  VkInstance instance_ = VK_NULL_HANDLE;
  VkDebugUtilsMessengerEXT messenger_ = VK_NULL_HANDLE;
  VkPhysicalDevice physical_ = VK_NULL_HANDLE;
  VkDevice device_ = VK_NULL_HANDLE;
  VkQueue queue_ = VK_NULL_HANDLE;
  std::uint32_t queue_family_ = 0;
  VkCommandPool command_pool_ = VK_NULL_HANDLE;
  VkPhysicalDeviceProperties properties_{};
  VkPhysicalDeviceFeatures features_{};
  VkPhysicalDeviceMemoryProperties memory_properties_{};
  bool external_memory_fd_ = false;
  bool swapchain_ = false;
  std::uint32_t timestamp_valid_bits_ = 0;
  std::optional<SoftwareDeviceHeap> software_heap_;
  PFN_vkSetDebugUtilsObjectNameEXT set_object_name_ = nullptr;
  PFN_vkCmdBeginDebugUtilsLabelEXT begin_label_ = nullptr;
  PFN_vkCmdEndDebugUtilsLabelEXT end_label_ = nullptr;
  std::deque<Submission> in_flight_;
  std::uint64_t last_serial_ = 0;
  std::uint64_t completed_serial_ = 0;

  std::mutex errors_mutex_;
  std::vector<std::string> validation_errors_;
  static VKAPI_ATTR VkBool32 VKAPI_CALL on_validation_message(
      VkDebugUtilsMessageSeverityFlagBitsEXT severity, VkDebugUtilsMessageTypeFlagsEXT types,
      const VkDebugUtilsMessengerCallbackDataEXT* data, void* self);
};

}  // namespace app_framework::render
