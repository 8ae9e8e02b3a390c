// The client's widgets: ids, the commands their changes queue, the image handle a
// description keeps, and the system that hands the commands to the frame.

#include "tarven_render/widget/widgets.hpp"

#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/service_script.hpp"
#include "tarven_render/asset/asset_set.hpp"
#include "tarven_render/asset/image/image.hpp"
#include "tarven_render/client/render_app.hpp"
#include "tarven_render/framework/state/client_state_registry.hpp"
#include "tarven_render/widget/remove_widget.hpp"

namespace tarven_render::widget {
namespace {

namespace ui = app_framework::ui;
using asset::image::Image;
using camera_vp::CameraViewport;
using image_widget::ImageWidget;

/// "create viewport 0", "update image 1", "remove 2": what a command does to which id.
std::string describe(const command::SyncCommand& command) {
  // Each cast tests the command's run-time type and gives null on a mismatch, so the first type
  // that fits names the command.
  if (const auto* c = dynamic_cast<const camera_vp::CreateCameraViewport*>(&command))
    return fmt::format("create viewport {}", c->id().id);
  if (const auto* c = dynamic_cast<const camera_vp::UpdateCameraViewport*>(&command))
    return fmt::format("update viewport {}", c->id().id);
  if (const auto* c = dynamic_cast<const image_widget::CreateImageWidget*>(&command))
    return fmt::format("create image {}", c->id().id);
  if (const auto* c = dynamic_cast<const image_widget::UpdateImageWidget*>(&command))
    return fmt::format("update image {}", c->id().id);
  if (const auto* c = dynamic_cast<const RemoveWidget*>(&command)) return fmt::format("remove {}", c->id().id);
  // A command of any other type reads "?", so it shows up as a mismatch in the compared lists
  // instead of being skipped.
  return "?";
}

// One text per command in list order, so a single comparison checks kinds, ids and order together.
std::vector<std::string> describe(const command::CommandList& commands) {
  std::vector<std::string> out;
  for (const auto& command : commands) out.push_back(describe(*command));
  return out;
}

// Only the camera index varies between calls, which lets a test tell an updated description from
// the first one. The third layout entry, 5 percent, is the one read back as `layout.top`.
CameraViewport viewport(std::size_t camera) {
  return {{ui::Px{10}, ui::Auto{}, ui::Percent{5}, ui::Auto{}, ui::Px{40}, ui::Px{30}}, 0, camera};
}

// Member order matters: `handle` is initialised from `images`, so the set must be declared first.
struct ClientImages {
  // Each call copies the handle into a new description, which then keeps the image by itself, even
  // after `handle` is reset.
  ImageWidget widget() { return {{}, handle}; }

  asset::AssetSet<Image> images;
  // The three bytes are exactly what 1 × 1 × 3 asks for; the result is dereferenced unchecked, so
  // the sizes and the data must agree.
  asset::Handle<Image> handle =
      images.add(*Image::from_pixels(std::vector<std::uint8_t>{1, 2, 3}, 1, 1, 3, true, false));
};

TEST(Widgets, IdsGrowInCreationOrderAndEachChangeQueuesOneCommandInCallOrder) {
  ClientImages client;
  Widgets widgets;
  EXPECT_EQ(widgets.add(viewport(0)), WidgetId{0});
  EXPECT_EQ(widgets.add(client.widget()), WidgetId{1});
  EXPECT_TRUE(widgets.update(WidgetId{0}, viewport(1)));
  widgets.remove_widget(WidgetId{1});
  widgets.remove_widget(WidgetId{1});  // gone already: nothing
  widgets.remove_widget(WidgetId{0});
  EXPECT_FALSE(widgets.update_image_widget(WidgetId{1}, client.widget())) << "a removed id";
  EXPECT_FALSE(widgets.update(WidgetId{7}, viewport(0))) << "an id never made";
  EXPECT_EQ(widgets.add(client.widget()), WidgetId{2}) << "ids are not reused";

  // Nine calls leave six commands: the second removal of 1 and the two refused updates queue
  // nothing.
  EXPECT_EQ(describe(widgets.take_commands()),
            (std::vector<std::string>{"create viewport 0", "create image 1", "update viewport 0", "remove 1",
                                      "remove 0", "create image 2"}));
  // Taking the commands empties the queue but leaves the widgets alone: widget 2 is still there to
  // be counted.
  EXPECT_TRUE(widgets.take_commands().empty());
  EXPECT_EQ(widgets.len(), 1u);
}

TEST(Widgets, AnUpdateReplacesTheDescriptionAndItsCommandCarriesTheNewOne) {
  Widgets widgets;
  const WidgetId id = widgets.add(viewport(0));
  ASSERT_TRUE(widgets.update(id, viewport(2)));
  EXPECT_EQ(std::get<CameraViewport>(*widgets.get(id)).camera_index, 2u);
  // The list holds the creation at index 0 and the update at index 1; the size check guards the
  // access to `commands[1]`.
  const command::CommandList commands = widgets.take_commands();
  ASSERT_EQ(commands.size(), 2u);
  // A cast to a reference throws on another command type, so the test fails here rather than
  // reading through null.
  const auto& update = dynamic_cast<const camera_vp::UpdateCameraViewport&>(*commands[1]);
  EXPECT_EQ(update.viewport().camera_index, 2u);
  EXPECT_EQ(std::get<ui::Percent>(update.viewport().layout.top).value, 5);
}

TEST(Widgets, ClearRemovesEveryWidgetAndLaterUpdatesOfThemAreRefused) {
  ClientImages client;
  Widgets widgets;
  for (int i = 0; i < 3; ++i) widgets.add(viewport(0));
  (void)widgets.take_commands();
  // The three creations were taken just before, so the next list holds only what `clear` queues,
  // one removal per widget in id order.
  widgets.clear();
  EXPECT_EQ(describe(widgets.take_commands()), (std::vector<std::string>{"remove 0", "remove 1", "remove 2"}));
  EXPECT_EQ(widgets.len(), 0u);
  for (std::uint64_t id = 0; id < 3; ++id) EXPECT_FALSE(widgets.update(WidgetId{id}, viewport(0)));
  EXPECT_TRUE(widgets.take_commands().empty());
}

TEST(Widgets, AnImageStaysInTheClientSetWhileAWidgetDescriptionOrItsCommandHoldsIt) {
  ClientImages client;
  const asset::Id<Image> image = client.handle->id();
  Widgets widgets;
  const WidgetId id = widgets.add(client.widget());
  // From here the test's own handle is gone, and only the description and the queued creation can
  // keep the image.
  client.handle.reset();
  // Releases are taken before every check, so that `contains` reflects the handles dropped so far.
  client.images.take_releases();
  EXPECT_TRUE(client.images.contains(image)) << "the description holds it";

  widgets.remove_widget(id);
  // The removal dropped the stored description, but this list still owns the creation command and
  // its copy of the handle. Clearing the list lets go of the last one.
  command::CommandList commands = widgets.take_commands();
  client.images.take_releases();
  EXPECT_TRUE(client.images.contains(image)) << "the creation still travels with it";
  commands.clear();
  client.images.take_releases();
  EXPECT_FALSE(client.images.contains(image));
}

TEST(WidgetSyncSystem, AppendsTheQueuedCommandsToTheFrameAndAddsNothingWithoutWidgets) {
  framework::state::ClientStateRegistry states;
  command::CommandList frame;
  WidgetSyncSystem{}.flush(states, frame);
  EXPECT_TRUE(frame.empty()) << "a headless app has no Widgets";

  ASSERT_TRUE(states.register_state(Widgets{}));
  // A command already in the frame shows that `flush` appends behind it and does not replace the
  // list.
  frame.push_back(std::make_unique<RemoveWidget>(WidgetId{9}));
  states.require_mut<Widgets>().add(viewport(0));
  states.require_mut<Widgets>().add(viewport(1));
  WidgetSyncSystem{}.flush(states, frame);
  EXPECT_EQ(describe(frame), (std::vector<std::string>{"remove 9", "create viewport 0", "create viewport 1"}));
  frame.clear();
  // The widgets still exist, but the first flush emptied their queue, so a second one has nothing
  // to add.
  WidgetSyncSystem{}.flush(states, frame);
  EXPECT_TRUE(frame.empty());
}

TEST(Widgets, OnlyAClientWithAWindowHasThem) {
  // The service here is a script that only serves until exit, so the outcome depends on the
  // client's own start-up with each `headless` value.
  for (const bool headless : {true, false}) {
    SCOPED_TRACE(headless);
    const auto app = client::RenderApp::start(
        test::headless_options(headless),
        [](client::ServiceChannels channels, options::AppOptions) { test::serve_until_exit(channels); });
    EXPECT_EQ(app->states().state<Widgets>() != nullptr, !headless);
  }
}

}  // namespace
}  // namespace tarven_render::widget
