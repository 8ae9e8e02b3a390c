/*
 * Tests the asset store on its own, then through the plug-in that publishes its events. The store
 * hands out counted handles and queues an event for each change, and take_events empties that
 * queue. Dropped handles take effect only when track_drops runs, so the tests call it directly or
 * run a frame of the app. Ids come in two kinds, slot index with generation and UUID, and both can
 * live in one store.
 */
#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/asset/assets.hpp"

namespace app_framework_test {
struct Note {
  int value = 0;
};
}  // namespace app_framework_test
TARVEN_TYPE_NAME(app_framework_test::Note, "app_framework_test::Note");

namespace app_framework_test {

using namespace app_framework::asset;
using Kind = AssetEventKind;

TEST(Assets, AddingModifyingAndRemovingAreEventsInOrder) {
  Assets<Note> notes;
  Handle<Note> handle = notes.add({1});
  // Changing the value through get_mut is what queues the Modified event expected below.
  notes.get_mut(handle.id())->value = 2;
  EXPECT_EQ(notes.get(handle.id())->value, 2);
  EXPECT_EQ(notes.remove(handle.id())->value, 2);
  EXPECT_FALSE(notes.contains(handle.id()));
  const std::vector<AssetEvent<Note>> expected{
      {Kind::Added, handle.id()}, {Kind::Modified, handle.id()}, {Kind::Removed, handle.id()}};
  EXPECT_EQ(notes.take_events(), expected);
  // Taking the events also clears them, so a second call finds none.
  EXPECT_TRUE(notes.take_events().empty());
}

TEST(Assets, AReservedIdIsFilledLater) {
  Assets<Note> notes;
  // A reservation gives a usable handle but no asset and no event; Added is queued only when the
  // value is inserted.
  Handle<Note> reserved = notes.reserve_handle();
  EXPECT_FALSE(notes.contains(reserved.id()));
  notes.insert(reserved.id(), {7});
  EXPECT_EQ(notes.get(reserved.id())->value, 7);
  EXPECT_EQ(notes.take_events(), (std::vector<AssetEvent<Note>>{{Kind::Added, reserved.id()}}));
}

TEST(Assets, DroppingTheLastStrongHandleRemovesTheAssetAndAWeakHandleDoesNotKeepIt) {
  Assets<Note> notes;
  Handle<Note> first = notes.add({1});
  const AssetId<Note> id = first.id();
  Handle<Note> second = first;
  const Handle<Note> weak = first.weak_copy();
  EXPECT_FALSE(weak.is_strong());
  // Two, because the copy counts and the weak handle doesn't.
  EXPECT_EQ(first.strong_count(), 2);
  // Throws away the Added event, so that the later comparison sees only what the drops cause.
  notes.take_events();
  first = {};
  notes.track_drops();
  // The second strong handle still holds the asset, so clearing the first changes nothing.
  EXPECT_TRUE(notes.contains(id));
  second = {};
  notes.track_drops();
  EXPECT_FALSE(notes.contains(id));
  // Unused comes first and tells that the last strong handle is gone; Removed follows once the
  // asset has left the store.
  EXPECT_EQ(notes.take_events(), (std::vector<AssetEvent<Note>>{{Kind::Unused, id}, {Kind::Removed, id}}));
  // The slot comes back under a new generation: the old id stays dead.
  Handle<Note> next = notes.add({3});
  EXPECT_EQ(next.id().index.index, id.index.index);
  EXPECT_NE(next.id(), id);
  // The weak handle still carries the old generation, so it can't reach the new asset in the
  // reused slot.
  EXPECT_FALSE(notes.contains(weak.id()));
}

TEST(Assets, AUuidHandleNamesAnAssetInsertedUnderItUntilItIsRemoved) {
  Assets<Note> notes;
  const Handle<Note> by_index = notes.add({1});
  const Handle<Note> fixed = Handle<Note>::weak_from_uuid({0x1234, 0x5678});
  EXPECT_FALSE(notes.contains(fixed.id()));
  EXPECT_NE(fixed.id(), by_index.id()) << "a UUID id never aliases an index id";
  notes.insert(fixed.id(), {7});
  EXPECT_EQ(notes.get(fixed.id())->value, 7);
  EXPECT_EQ(notes.get(by_index.id())->value, 1);
  EXPECT_EQ(notes.len(), 2u);
  // Assets with an index id are listed before those with a UUID.
  EXPECT_EQ(notes.ids(), (std::vector<AssetId<Note>>{by_index.id(), fixed.id()}));
  notes.track_drops();
  EXPECT_TRUE(notes.contains(fixed.id())) << "no strong handle keeps it, none drops it";
  EXPECT_EQ(notes.remove(fixed.id())->value, 7);
  EXPECT_FALSE(notes.contains(fixed.id()));
  EXPECT_EQ(notes.take_events(), (std::vector<AssetEvent<Note>>{
                                     {Kind::Added, by_index.id()}, {Kind::Added, fixed.id()}, {Kind::Removed, fixed.id()}}));
}

TEST(Assets, InsertingUnderAnIdNeverReservedFaults) {
  Assets<Note> notes;
  // Index 5 was never handed out by this empty store. An index id must come from the store itself,
  // unlike a UUID, which the caller may choose.
  EXPECT_THROW(notes.insert(AssetId<Note>{{5, 0}}, {1}), tarven_utils::Fault);
}

TEST(Assets, ThePluginWritesTheStoresEventsAsMessagesInTheSameFrame) {
  app_framework::app::App app;
  init_asset<Note>(app);
  auto& world = app.world();
  // Held through the first frame on purpose: without a strong handle the asset would be dropped
  // before the Added event could be checked alone.
  Handle<Note> handle = world.resource<Assets<Note>>().add({4});
  const AssetId<Note> id = handle.id();
  app.update();
  auto& messages = world.resource<app_framework::ecs::Messages<AssetEvent<Note>>>();
  std::size_t cursor = 0;
  auto read = messages.read(cursor);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(*read[0], (AssetEvent<Note>{Kind::Added, id}));
  handle = {};
  app.update();
  read = messages.read(cursor);
  // One drop gives two messages; the second is the removal, and both arrive in the frame that
  // handles the drop.
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1]->kind, Kind::Removed);
  EXPECT_FALSE(world.resource<Assets<Note>>().contains(id));
}

}  // namespace app_framework_test
