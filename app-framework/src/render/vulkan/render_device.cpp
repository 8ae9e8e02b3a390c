#include "app_framework/render/render_device.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fmt/format.h>

#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/gpu_wait_task.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"
#include "held_vulkan_drivers.hpp"
#include "vk_check.hpp"

namespace app_framework::render {

namespace {

constexpr const char* validation_layer = "VK_LAYER_KHRONOS_validation";

bool validation_from_environment() {
  const char* value = std::getenv("TARVEN_VK_VALIDATION");
  return value && std::string_view(value) == "1";
}

bool has_layer(const char* name) {
  std::uint32_t count = 0;
  vkEnumerateInstanceLayerProperties(&count, nullptr);
  std::vector<VkLayerProperties> layers(count);
  vkEnumerateInstanceLayerProperties(&count, layers.data());
  return std::any_of(layers.begin(), layers.end(),
                     [&](const VkLayerProperties& layer) { return std::strcmp(layer.layerName, name) == 0; });
}

bool has_instance_extension(const char* name) {
  std::uint32_t count = 0;
  vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
  std::vector<VkExtensionProperties> extensions(count);
  vkEnumerateInstanceExtensionProperties(nullptr, &count, extensions.data());
  return std::any_of(extensions.begin(), extensions.end(), [&](const VkExtensionProperties& e) {
    return std::strcmp(e.extensionName, name) == 0;
  });
}

bool has_device_extension(VkPhysicalDevice device, const char* name) {
  std::uint32_t count = 0;
  vkEnumerateDeviceExtensionProperties(device, nullptr, &count, nullptr);
  std::vector<VkExtensionProperties> extensions(count);
  vkEnumerateDeviceExtensionProperties(device, nullptr, &count, extensions.data());
  return std::any_of(extensions.begin(), extensions.end(), [&](const VkExtensionProperties& e) {
    return std::strcmp(e.extensionName, name) == 0;
  });
}

/// A GPU beats a CPU device; among GPUs a discrete one wins.
int device_rank(VkPhysicalDeviceType type) {
  switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 4;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 3;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return 1;
    default: return 0;
  }
}

/// Debian's Vulkan loader (1.3.239) finds the driver of an object-name call by walking
/// its process-wide lists of instances and devices, which making and ending an instance
/// or a device change under it: with two devices in one process (two render apps), a name
/// set while the other device is made or ended read freed list entries. Every device
/// takes this lock around those calls.
std::mutex& loader_lists_lock() {
  static std::mutex lock;
  return lock;
}

std::vector<VkQueueFamilyProperties> queue_families(VkPhysicalDevice device) {
  std::uint32_t count = 0;
  vkGetPhysicalDeviceQueueFamilyProperties(device, &count, nullptr);
  std::vector<VkQueueFamilyProperties> families(count);
  vkGetPhysicalDeviceQueueFamilyProperties(device, &count, families.data());
  return families;
}

std::optional<std::uint32_t> universal_queue_family(VkPhysicalDevice device) {
  const std::vector<VkQueueFamilyProperties> families = queue_families(device);
  const auto count = static_cast<std::uint32_t>(families.size());
  const VkQueueFlags wanted = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT;
  for (std::uint32_t i = 0; i < count; ++i)
    if ((families[i].queueFlags & wanted) == wanted) return i;
  return std::nullopt;
}

}  // namespace

VKAPI_ATTR VkBool32 VKAPI_CALL RenderDevice::on_validation_message(
    VkDebugUtilsMessageSeverityFlagBitsEXT severity, VkDebugUtilsMessageTypeFlagsEXT,
    const VkDebugUtilsMessengerCallbackDataEXT* data, void* self) {
  if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) {
    auto* device = static_cast<RenderDevice*>(self);
    std::lock_guard lock(device->errors_mutex_);
    device->validation_errors_.emplace_back(data->pMessage ? data->pMessage : "");
    TARVEN_LOG_ERROR("app_framework::render", "Vulkan validation: {}", device->validation_errors_.back());
  }
  return VK_FALSE;
}

std::expected<std::shared_ptr<RenderDevice>, DeviceError> RenderDevice::create(
    const RenderCreation& creation) {
  std::shared_ptr<RenderDevice> self(new RenderDevice());
  const bool validation = creation.validation.value_or(validation_from_environment());

  std::uint32_t api_version = 0;
  vkEnumerateInstanceVersion(&api_version);
  if (api_version < VK_API_VERSION_1_3)
    return std::unexpected(DeviceError{"The Vulkan loader does not support Vulkan 1.3"});

  std::vector<const char*> layers;
  std::vector<const char*> extensions;
  if (validation) {
    if (!has_layer(validation_layer))
      return std::unexpected(DeviceError{fmt::format(
          "Vulkan validation was asked for but {} is not installed", validation_layer)});
    layers.push_back(validation_layer);
    extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
  }

  // Window surfaces (X11) when the loader offers them; without, the device renders offscreen.
  for (const char* name : {VK_KHR_SURFACE_EXTENSION_NAME, "VK_KHR_xlib_surface"})
    if (has_instance_extension(name)) extensions.push_back(name);

  auto app_info = vk_info<VkApplicationInfo>(VK_STRUCTURE_TYPE_APPLICATION_INFO);
  app_info.pApplicationName = creation.application_name.c_str();
  app_info.pEngineName = "app_framework";
  app_info.apiVersion = VK_API_VERSION_1_3;

  auto messenger_info = vk_info<VkDebugUtilsMessengerCreateInfoEXT>(VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT);
  messenger_info.messageSeverity =
      VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
  messenger_info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                               VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                               VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
  messenger_info.pfnUserCallback = &RenderDevice::on_validation_message;
  messenger_info.pUserData = self.get();
  const VkValidationFeatureEnableEXT checks[] = {VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT};
  auto features = vk_info<VkValidationFeaturesEXT>(VK_STRUCTURE_TYPE_VALIDATION_FEATURES_EXT);
  features.enabledValidationFeatureCount = 1;
  features.pEnabledValidationFeatures = checks;
  features.pNext = &messenger_info;

  auto instance_info = vk_info<VkInstanceCreateInfo>(VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO);
  instance_info.pApplicationInfo = &app_info;
  instance_info.enabledLayerCount = static_cast<std::uint32_t>(layers.size());
  instance_info.ppEnabledLayerNames = layers.data();
  instance_info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
  instance_info.ppEnabledExtensionNames = extensions.data();
  if (validation) instance_info.pNext = &features;
  // Held until the device is made (or the making failed and this returns).
  const std::lock_guard lists(loader_lists_lock());
  if (VkResult r = vkCreateInstance(&instance_info, nullptr, &self->instance_); r != VK_SUCCESS)
    return std::unexpected(DeviceError{fmt::format("vkCreateInstance failed: {}", result_name(r))});
  hold_loaded_vulkan_drivers();

  if (validation) {
    auto create_messenger = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(self->instance_, "vkCreateDebugUtilsMessengerEXT"));
    vk_check(create_messenger(self->instance_, &messenger_info, nullptr, &self->messenger_),
             "vkCreateDebugUtilsMessengerEXT");
    self->set_object_name_ = reinterpret_cast<PFN_vkSetDebugUtilsObjectNameEXT>(
        vkGetInstanceProcAddr(self->instance_, "vkSetDebugUtilsObjectNameEXT"));
    self->begin_label_ = reinterpret_cast<PFN_vkCmdBeginDebugUtilsLabelEXT>(
        vkGetInstanceProcAddr(self->instance_, "vkCmdBeginDebugUtilsLabelEXT"));
    self->end_label_ = reinterpret_cast<PFN_vkCmdEndDebugUtilsLabelEXT>(
        vkGetInstanceProcAddr(self->instance_, "vkCmdEndDebugUtilsLabelEXT"));
  }

  // Choose: Vulkan 1.3 with a universal queue, ranked GPU first.
  std::uint32_t count = 0;
  vkEnumeratePhysicalDevices(self->instance_, &count, nullptr);
  std::vector<VkPhysicalDevice> candidates(count);
  vkEnumeratePhysicalDevices(self->instance_, &count, candidates.data());
  int best_rank = 0;
  for (VkPhysicalDevice candidate : candidates) {
    VkPhysicalDeviceProperties properties;
    vkGetPhysicalDeviceProperties(candidate, &properties);
    const int rank = device_rank(properties.deviceType);
    if (properties.apiVersion < VK_API_VERSION_1_3 || !universal_queue_family(candidate)) continue;
    if (rank == 1 && !creation.allow_cpu_device) continue;
    if (rank > best_rank) {
      best_rank = rank;
      self->physical_ = candidate;
      self->properties_ = properties;
    }
  }
  if (!self->physical_)
    return std::unexpected(DeviceError{"No Vulkan 1.3 device with a graphics and compute queue was found"});
  if (best_rank == device_rank(VK_PHYSICAL_DEVICE_TYPE_CPU)) self->software_heap_.emplace();
  self->queue_family_ = *universal_queue_family(self->physical_);
  self->timestamp_valid_bits_ = queue_families(self->physical_)[self->queue_family_].timestampValidBits;
  vkGetPhysicalDeviceMemoryProperties(self->physical_, &self->memory_properties_);

  // Every core feature the device has (but bounds-checked buffer access, which costs),
  // plus dynamic rendering and synchronization2.
  auto features13 = vk_info<VkPhysicalDeviceVulkan13Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES);
  auto features12 = vk_info<VkPhysicalDeviceVulkan12Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES);
  auto features11 = vk_info<VkPhysicalDeviceVulkan11Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_1_FEATURES);
  auto all_features = vk_info<VkPhysicalDeviceFeatures2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2);
  all_features.pNext = &features11;
  features11.pNext = &features12;
  features12.pNext = &features13;
  vkGetPhysicalDeviceFeatures2(self->physical_, &all_features);
  if (!features13.dynamicRendering || !features13.synchronization2)
    return std::unexpected(DeviceError{"The Vulkan device lacks dynamic rendering or synchronization2"});
  all_features.features.robustBufferAccess = VK_FALSE;
  features13.robustImageAccess = VK_FALSE;
  self->features_ = all_features.features;

  std::vector<const char*> device_extensions;
  self->external_memory_fd_ =
      creation.external_memory && has_device_extension(self->physical_, VK_KHR_EXTERNAL_MEMORY_FD_EXTENSION_NAME);
  if (self->external_memory_fd_) device_extensions.push_back(VK_KHR_EXTERNAL_MEMORY_FD_EXTENSION_NAME);
  self->swapchain_ = has_device_extension(self->physical_, VK_KHR_SWAPCHAIN_EXTENSION_NAME);
  if (self->swapchain_) device_extensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);

  const float priority = 1.0f;
  auto queue_info = vk_info<VkDeviceQueueCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO);
  queue_info.queueFamilyIndex = self->queue_family_;
  queue_info.queueCount = 1;
  queue_info.pQueuePriorities = &priority;
  auto device_info = vk_info<VkDeviceCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO);
  device_info.pNext = &all_features;
  device_info.queueCreateInfoCount = 1;
  device_info.pQueueCreateInfos = &queue_info;
  device_info.enabledExtensionCount = static_cast<std::uint32_t>(device_extensions.size());
  device_info.ppEnabledExtensionNames = device_extensions.data();
  if (VkResult r = vkCreateDevice(self->physical_, &device_info, nullptr, &self->device_); r != VK_SUCCESS)
    return std::unexpected(DeviceError{fmt::format("vkCreateDevice failed: {}", result_name(r))});
  vkGetDeviceQueue(self->device_, self->queue_family_, 0, &self->queue_);

  auto pool_info = vk_info<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
  pool_info.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
  pool_info.queueFamilyIndex = self->queue_family_;
  vk_check(vkCreateCommandPool(self->device_, &pool_info, nullptr, &self->command_pool_), "vkCreateCommandPool");
  return self;
}

RenderDevice::~RenderDevice() {
  // Ended first, so the teardown's frees hand back the tops of the device's thread arenas.
  software_heap_.reset();
  if (device_) {
    wait_idle();
    vkDestroyCommandPool(device_, command_pool_, nullptr);
  }
  const std::lock_guard lists(loader_lists_lock());
  if (device_) vkDestroyDevice(device_, nullptr);
  if (messenger_) {
    auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance_, "vkDestroyDebugUtilsMessengerEXT"));
    destroy(instance_, messenger_, nullptr);
  }
  if (instance_) vkDestroyInstance(instance_, nullptr);
}

VkFormatFeatureFlags RenderDevice::format_features(VkFormat format) const {
  VkFormatProperties properties;
  vkGetPhysicalDeviceFormatProperties(physical_, format, &properties);
  return properties.optimalTilingFeatures;
}

void RenderDevice::set_label(VkObjectType type, std::uint64_t handle, std::string_view label) const {
  if (!set_object_name_ || label.empty()) return;
  const std::string name(label);
  auto info = vk_info<VkDebugUtilsObjectNameInfoEXT>(VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT);
  info.objectType = type;
  info.objectHandle = handle;
  info.pObjectName = name.c_str();
  const std::lock_guard lists(loader_lists_lock());
  set_object_name_(device_, &info);
}

void RenderDevice::begin_label(VkCommandBuffer commands, std::string_view label) const {
  if (!begin_label_) return;
  const std::string name(label);
  auto info = vk_info<VkDebugUtilsLabelEXT>(VK_STRUCTURE_TYPE_DEBUG_UTILS_LABEL_EXT);
  info.pLabelName = name.c_str();
  begin_label_(commands, &info);
}

void RenderDevice::end_label(VkCommandBuffer commands) const {
  if (end_label_) end_label_(commands);
}

std::vector<std::string> RenderDevice::take_validation_errors() {
  std::lock_guard lock(errors_mutex_);
  return std::exchange(validation_errors_, {});
}

std::uint32_t RenderDevice::memory_type(std::uint32_t type_bits, VkMemoryPropertyFlags required,
                                        VkMemoryPropertyFlags preferred) const {
  std::optional<std::uint32_t> fallback;
  for (std::uint32_t i = 0; i < memory_properties_.memoryTypeCount; ++i) {
    const VkMemoryPropertyFlags flags = memory_properties_.memoryTypes[i].propertyFlags;
    if (!(type_bits & (1u << i)) || (flags & required) != required) continue;
    if ((flags & preferred) == preferred) return i;
    if (!fallback) fallback = i;
  }
  if (!fallback) tarven_utils::fault("No Vulkan memory type has the properties a resource needs");
  return *fallback;
}

std::optional<std::uint32_t> RenderDevice::first_memory_type(std::uint32_t type_bits,
                                                             VkMemoryPropertyFlags required) const {
  for (std::uint32_t i = 0; i < memory_properties_.memoryTypeCount; ++i) {
    const VkMemoryPropertyFlags flags = memory_properties_.memoryTypes[i].propertyFlags;
    if ((type_bits & (1u << i)) && (flags & required) == required) return i;
  }
  return std::nullopt;
}

VkCommandBuffer RenderDevice::allocate_command_buffer() {
  auto info = vk_info<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
  info.commandPool = command_pool_;
  info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  info.commandBufferCount = 1;
  VkCommandBuffer buffer;
  vk_check(vkAllocateCommandBuffers(device_, &info, &buffer), "vkAllocateCommandBuffers");
  return buffer;
}

void RenderDevice::free_command_buffer(VkCommandBuffer buffer) {
  vkFreeCommandBuffers(device_, command_pool_, 1, &buffer);
}

std::uint64_t RenderDevice::submit(std::vector<CommandBuffer> buffers, std::function<void()> on_done) {
  Submission submission;
  submission.serial = ++last_serial_;
  auto fence_info = vk_info<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
  vk_check(vkCreateFence(device_, &fence_info, nullptr, &submission.fence), "vkCreateFence");
  for (CommandBuffer& buffer : buffers) {
    submission.command_buffers.push_back(buffer.handle);
    for (auto& kept : buffer.keep_alive) submission.keep_alive.push_back(std::move(kept));
    buffer.handle = VK_NULL_HANDLE;
  }
  if (on_done) submission.on_done.push_back(std::move(on_done));
  auto info = vk_info<VkSubmitInfo>(VK_STRUCTURE_TYPE_SUBMIT_INFO);
  info.commandBufferCount = static_cast<std::uint32_t>(submission.command_buffers.size());
  info.pCommandBuffers = submission.command_buffers.data();
  if (VkResult r = vkQueueSubmit(queue_, 1, &info, submission.fence); r != VK_SUCCESS) {
    retire(submission);
    vk_check(r, "vkQueueSubmit");
  }
  in_flight_.push_back(std::move(submission));
  return last_serial_;
}

void RenderDevice::wait_for(std::uint64_t serial) {
  for (const Submission& submission : in_flight_)
    if (submission.serial == serial) {
      wait_for_fence(submission.fence, "a submission");
      break;
    }
  poll();
}

void RenderDevice::on_submitted_work_done(std::function<void()> callback) {
  if (in_flight_.empty())
    callback();
  else
    in_flight_.back().on_done.push_back(std::move(callback));
}

void RenderDevice::retire(Submission& submission) {
  vkDestroyFence(device_, submission.fence, nullptr);
  if (!submission.command_buffers.empty())
    vkFreeCommandBuffers(device_, command_pool_, static_cast<std::uint32_t>(submission.command_buffers.size()),
                         submission.command_buffers.data());
  submission.keep_alive.clear();
  for (auto& callback : submission.on_done) callback();
}

std::size_t RenderDevice::poll() {
  while (!in_flight_.empty() && vkGetFenceStatus(device_, in_flight_.front().fence) == VK_SUCCESS) {
    Submission done = std::move(in_flight_.front());
    in_flight_.pop_front();
    completed_serial_ = done.serial;
    retire(done);
  }
  return in_flight_.size();
}

void RenderDevice::wait_idle() {
  if (!in_flight_.empty()) {
    const VkFence last = in_flight_.back().fence;
    wait_for_fence(last, "the last submission");
  }
  poll();
}

void RenderDevice::wait_for_fence(VkFence fence, std::string_view what) const {
  const auto slice = static_cast<std::uint64_t>(std::chrono::nanoseconds(kFenceWaitSlice).count());
  const auto give_up = std::chrono::steady_clock::now() + kFenceWaitLimit;
  for (;;) {
    const VkResult r = vkWaitForFences(device_, 1, &fence, VK_TRUE, slice);
    if (r != VK_TIMEOUT) {
      vk_check(r, "vkWaitForFences");
      return;
    }
    if (std::chrono::steady_clock::now() >= give_up)
      tarven_utils::fault(fmt::format("The GPU did not finish {} within {} s", what, kFenceWaitLimit.count()));
    run_gpu_wait_task();
  }
}

}  // namespace app_framework::render
