/*
 * Checks the bounded channel: a full queue refuses or blocks a sender, values arrive in the order
 * sent, and each side learns when the other is gone.
 */
#include "velkora_editor/log/bounded_channel.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "tarven_utils/fault.hpp"

namespace velkora_editor::log {
namespace {

TEST(BoundedChannel, RefusesSendsBeyondItsSlotsWithoutWaiting) {
  auto [sender, receiver] = bounded_channel<int>(2);
  EXPECT_TRUE(sender.try_send(1).has_value());
  EXPECT_TRUE(sender.try_send(2).has_value());
  EXPECT_EQ(sender.try_send(3).error(), SendError::Full);
  EXPECT_EQ(receiver.try_recv(), 1);
  // The receive above freed one of the two slots, so 4 is accepted while the refused 3 is never
  // delivered.
  EXPECT_TRUE(sender.try_send(4).has_value());
  EXPECT_EQ(receiver.recv(), 2);
  EXPECT_EQ(receiver.recv(), 4);
  EXPECT_EQ(receiver.try_recv(), std::nullopt);
}

TEST(BoundedChannel, ABlockingSendWaitsForAFreeSlot) {
  auto [sender, receiver] = bounded_channel<int>(1);
  ASSERT_TRUE(sender.try_send(1).has_value());
  // Another thread has to take the first value, or the blocking send below would never get its
  // slot.
  std::thread consumer([&receiver] { EXPECT_EQ(receiver.recv(), 1); });
  EXPECT_TRUE(sender.send(2).has_value());
  consumer.join();
  EXPECT_EQ(receiver.try_recv(), 2);
}

TEST(BoundedChannel, SeesTheOtherSideGo) {
  {
    auto [sender, receiver] = bounded_channel<int>(4);
    { auto gone = std::move(receiver); }
    EXPECT_EQ(sender.try_send(1).error(), SendError::Disconnected);
    EXPECT_EQ(sender.send(1).error(), SendError::Disconnected);
  }
  {
    auto channel = bounded_channel<int>(4);
    std::optional<ChannelSender<int>> sender(std::move(channel.first));
    // Queued before the sender goes: the receiver still gets 7 and only then the empty result.
    ASSERT_TRUE(sender->try_send(7).has_value());
    std::thread receiving([&receiver = channel.second] {
      EXPECT_EQ(receiver.recv(), 7);
      EXPECT_EQ(receiver.recv(), std::nullopt);  // returns once the last sender is gone
    });
    // Gives the other thread time to be waiting in its second recv(); the expected values are the
    // same if it is not.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sender.reset();
    receiving.join();
  }
}

TEST(BoundedChannel, ZeroSlotsFault) {
  try {
    (void)bounded_channel<int>(0);
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "capacity must be non-zero");
  }
}

}  // namespace
}  // namespace velkora_editor::log
