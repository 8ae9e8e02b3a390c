/*
 * Runs the memory type lookup over a hand-filled property table, so that the choice by allowed
 * mask and wanted flags is tested without a device.
 */
#include <gtest/gtest.h>

#include "tarven_ibl_baker/vk_helper.hpp"

namespace {

VkPhysicalDeviceMemoryProperties fake_types(std::initializer_list<VkMemoryPropertyFlags> types) {
  VkPhysicalDeviceMemoryProperties properties{};
  // The count starts at zero and serves as the write index too, so after the loop it equals the
  // number of types given.
  for (VkMemoryPropertyFlags flags : types) properties.memoryTypes[properties.memoryTypeCount++].propertyFlags = flags;
  return properties;
}

TEST(MemoryTypeChoice, TakesTheFirstAllowedTypeWithEveryRequestedFlag) {
  constexpr VkMemoryPropertyFlags local = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
  constexpr VkMemoryPropertyFlags visible = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
  constexpr VkMemoryPropertyFlags coherent = VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
  const auto types = fake_types({local, visible, coherent, local | visible | coherent, visible | coherent});
  struct Case {
    const char* what;
    // Bit i allows type i: 0b10111 clears bit 3, so the search passes index 3 and ends at 4, the
    // other visible and coherent type.
    std::uint32_t allowed;
    VkMemoryPropertyFlags wanted;
    std::optional<std::uint32_t> index;
  };
  const Case cases[] = {
      {"host-visible and coherent passes over the types with one of them", 0b11111, visible | coherent, 3},
      {"a type the requirements do not allow is passed over", 0b10111, visible | coherent, 4},
      {"device-local: the first", 0b11111, local, 0},
      {"no flags: the first allowed", 0b11100, 0, 2},
      {"none fits", 0b00111, visible | coherent, std::nullopt},
      {"bits past the type count are ignored", 0b1100000, 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(IBLLib::findMemoryTypeIndex(types, c.allowed, c.wanted), c.index) << c.what;
}

}  // namespace
