// The process name and the icon: set on the main thread, refused on any other.

#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app_framework/image/image_loader.hpp"
#include "tarvenapp/native_window/identity.hpp"

namespace tarvenapp::native_window {
namespace {

// Runs the identity functions once on the main thread and once on a second thread, and checks
// their effects through the process name and the window's icon fields. The name is read back from
// Linux's `/proc`, so the check does not rely on what `set_process_name` reports about itself.
std::string own_comm() {
  std::ifstream comm("/proc/self/comm");
  std::string name;
  // `getline` drops the newline that ends the entry, which lets the name compare equal to a bare
  // string.
  std::getline(comm, name);
  return name;
}

TEST(Identity, ErrorTextsNameTheMainThreadAndTheImage) {
  EXPECT_EQ(message(IdentityError::NotMainThread), "macOS application identity must be configured on the main thread");
  EXPECT_EQ(message(IdentityError::InvalidImage), "embedded TarvenSim PNG is not a valid macOS image");
}

TEST(Identity, TheMainThreadNamesTheProcessAndGetsTheBuiltInIcon) {
  ASSERT_TRUE(set_process_name().has_value());
  EXPECT_EQ(own_comm(), "TarvenSim");

  const auto decoded = app_framework::image::decode_image(application_icon_png(), std::nullopt);
  ASSERT_TRUE(decoded.has_value()) << decoded.error();
  app_framework::window::Window window;
  ASSERT_TRUE(set_application_icon(window).has_value());
  EXPECT_EQ(window.icon_width, decoded->width);
  EXPECT_EQ(window.icon_height, decoded->height);
  EXPECT_GE(window.icon_width, 16U);
  // Four bytes per pixel. It has to hold before index 3, the first pixel's alpha, is read.
  ASSERT_EQ(window.icon_rgba.size(), std::size_t(window.icon_width) * window.icon_height * 4);
  // The corner lies outside the rounded square: transparent.
  EXPECT_EQ(window.icon_rgba[3], '\0');
}

TEST(Identity, AnotherThreadIsRefusedAndChangesNothing) {
  const std::string before = own_comm();
  // A default-constructed `expected<void, …>` holds success, so a call that never stored its
  // result would fail the checks below.
  std::expected<void, IdentityError> named, iconic;
  app_framework::window::Window window;
  std::thread([&] {
    named = set_process_name();
    iconic = set_application_icon(window);
  }).join();
  for (const auto& result : {named, iconic}) {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), IdentityError::NotMainThread);
  }
  EXPECT_EQ(own_comm(), before);
  EXPECT_EQ(window.icon_width, 0U);
  EXPECT_TRUE(window.icon_rgba.empty());
}

}  // namespace
}  // namespace tarvenapp::native_window
