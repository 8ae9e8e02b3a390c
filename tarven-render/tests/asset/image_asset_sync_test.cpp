// What the client sends for its images: at most one command per image and sync.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tarven_render/asset/asset_commands.hpp"
#include "tarven_render/asset/asset_set.hpp"
#include "tarven_render/asset/image/image.hpp"
#include "tarven_render/asset/image/image_asset_commands.hpp"
#include "tarven_render/asset/image/image_asset_sync_system.hpp"
#include "tarven_render/framework/state/client_state_registry.hpp"

namespace tarven_render::asset::image {
namespace {

using Images = AssetSet<Image>;

// Only red varies, so it shows which write a command carries. One pixel of 4 channels needs
// exactly the 4 bytes given.
Image one_pixel(std::uint8_t red) { return *Image::from_pixels(std::vector<std::uint8_t>{red, 0, 0, 255}, 1, 1, 4, true, false); }

// The client side alone: a state registry with an image set in it. sync() stands for one frame's
// flush and turns the commands into strings, so a case can compare whole lists.
struct Client {
  Client() { (void)states.register_state(Images{}); }
  Images& images() { return states.require_mut<Images>(); }

  /// The asset commands of one flush as "create 0", "update 1 red=9", "remove 2".
  std::vector<std::string> sync() {
    command::CommandList frame;
    ImageAssetSyncSystem{}.flush(states, frame);
    std::vector<std::string> sent;
    // No change means no AssetCommands at all; front() below needs an element.
    if (frame.empty()) return sent;
    EXPECT_EQ(frame.size(), 1u) << "one AssetCommands per sync";
    // A cast to a reference throws std::bad_cast if the command has another type, which fails the
    // test.
    for (const auto& command : dynamic_cast<const AssetCommands&>(*frame.front()).commands()) {
      if (const auto* create = dynamic_cast<const CreateAsset<Image>*>(command.get()))
        sent.push_back("create " + std::to_string(create->id().id));
      if (const auto* update = dynamic_cast<const UpdateAsset<Image>*>(command.get()))
        sent.push_back("update " + std::to_string(update->id().id) + " red=" +
                       std::to_string(update->image().pixels->bytes[0]));
      if (const auto* remove = dynamic_cast<const RemoveAsset<Image>*>(command.get()))
        sent.push_back("remove " + std::to_string(remove->id().id));
    }
    return sent;
  }

  framework::state::ClientStateRegistry states;
};

using Strings = std::vector<std::string>;

// Each case takes a step before the first sync and another before the second, and lists what each
// sync must send. held carries handles from one step to the next; a handle not stored there is
// released at once.
TEST(ImageAssetSync, SendsOneCommandPerChangedImageAndSync) {
  struct Case {
    const char* name;
    std::function<void(Client&, std::vector<Handle<Image>>&)> before_first, before_second;
    Strings first, second;
  };
  const auto add = [](Client& client, std::vector<Handle<Image>>& held) { held.push_back(client.images().add(one_pixel(1))); };
  const Case cases[] = {
      {"made and dropped between syncs sends nothing",
       [](Client& client, auto&) { (void)client.images().add(one_pixel(1)); }, [](Client&, auto&) {}, {}, {}},
      {"made, then ten writes: one create, then one update with the last pixels", add,
       [](Client& client, auto& held) {
         // Ten writes collapse into one update, and it carries the last red, 9.
         for (std::uint8_t red = 0; red < 10; ++red) client.images().get_mut(held[0]->id())->pixels->bytes[0] = red;
       },
       {"create 0"}, {"update 0 red=9"}},
      {"writes before the first sync ride on the create", [](Client& client, auto& held) {
         // The image has not been sent yet, so the write below adds no update of its own.
         held.push_back(client.images().add(one_pixel(1)));
         (void)client.images().get_mut(held[0]->id());
       },
       [](Client&, auto&) {}, {"create 0"}, {}},
      {"released after a sync sends a removal", add, [](Client&, auto& held) { held.clear(); }, {"create 0"},
       {"remove 0"}},
      {"written then released between syncs sends only the removal", add,
       [](Client& client, auto& held) {
         (void)client.images().get_mut(held[0]->id());
         // Releasing the last handle replaces the update that was due with a removal.
         held.clear();
       },
       {"create 0"}, {"remove 0"}},
      {"an untracked image is sent once written", [](Client& client, auto& held) {
         // An untracked image causes no create, so the first sync sends nothing and the write in
         // the second step is what gets it sent.
         held.push_back(client.images().add_untracked(one_pixel(1)).first);
       },
       [](Client& client, auto& held) { client.images().get_mut(held[0]->id())->pixels->bytes[0] = 7; }, {},
       {"update 0 red=7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new set for each case, so its first image has id 0. held is declared later and therefore
    // destroyed first, while the set still exists.
    Client client;
    std::vector<Handle<Image>> held;
    c.before_first(client, held);
    EXPECT_EQ(client.sync(), c.first);
    c.before_second(client, held);
    EXPECT_EQ(client.sync(), c.second);
    EXPECT_EQ(client.sync(), Strings{}) << "nothing left for a third sync";
  }
}

// Handles share ownership of an image: it stays in the set while a copy lives, and the removal is
// sent once the last one goes.
TEST(ImageAssetSync, OnlyTheLastCopyOfAHandleReleasesEvenOnAnotherThread) {
  Client client;
  Handle<Image> handle = client.images().add(one_pixel(1));
  Handle<Image> copy = handle;
  EXPECT_EQ(client.sync(), Strings{"create 0"});
  // The copy still owns the image, so this reset sends nothing.
  handle.reset();
  EXPECT_EQ(client.sync(), Strings{});
  EXPECT_TRUE(client.images().contains(Id<Image>{0}));
  // The move leaves no owner on this thread, mutable lets the lambda reset its capture, and join
  // makes sure the release is over before the next sync.
  std::thread([last = std::move(copy)]() mutable { last.reset(); }).join();
  EXPECT_EQ(client.sync(), Strings{"remove 0"});
  EXPECT_FALSE(client.images().contains(Id<Image>{0}));
}

TEST(ImageAssetSync, AHandleOutlivingItsSetIsReleasedQuietly) {
  // Declared outside the block so that it outlives the set; its release then has no set left to
  // report to.
  Handle<Image> handle;
  {
    Images images;
    handle = images.add(one_pixel(1));
  }
  EXPECT_NO_THROW(handle.reset());
}

TEST(ImageAssetSync, IdsCountUpAndPrintAsRecords) {
  Images images;
  EXPECT_EQ(images.add(one_pixel(1))->id(), Id<Image>{0});
  // Both ways of adding share one counter, and id 0 is not handed out again although its handle is
  // already gone.
  EXPECT_EQ(images.add_untracked(one_pixel(1)).second, Id<Image>{1});
  EXPECT_EQ(Id<Image>{3}.debug(), "Id { id: 3 }");
}

}  // namespace
}  // namespace tarven_render::asset::image
