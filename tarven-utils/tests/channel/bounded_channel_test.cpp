// A bounded channel as the log sinks use it: `try_send` from the logging threads without
// waiting, one receiving thread that drains it.

#include "tarven_utils/channel/channel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "tarven_utils/fault.hpp"

namespace tarven_utils::channel {
namespace {

// With two slots, 1 and 2 fill the channel and 3 is refused. Taking 1 frees the slot that 4 uses,
// so what remains comes out as 2, then 4.
TEST(BoundedChannel, RefusesSendsBeyondItsSlotsWithoutWaiting) {
  auto [sender, receiver] = bounded<int>(2);
  EXPECT_TRUE(sender.try_send(1).has_value());
  EXPECT_TRUE(sender.try_send(2).has_value());
  EXPECT_EQ(sender.try_send(3).error().kind, TrySendKind::Full);
  EXPECT_EQ(receiver.try_recv(), 1);
  EXPECT_TRUE(sender.try_send(4).has_value());
  EXPECT_EQ(receiver.recv(), 2);
  EXPECT_EQ(receiver.recv(), 4);
  EXPECT_EQ(receiver.try_recv(), std::unexpected(TryRecvError::Empty));
}

TEST(BoundedChannel, ABlockingSendWaitsForAFreeSlot) {
  auto [sender, receiver] = bounded<int>(1);
  ASSERT_TRUE(sender.try_send(1).has_value());
  // Whichever thread gets ahead, the send of 2 can finish only after this one has taken 1, so the
  // test needs no sleep.
  std::thread consumer([&receiver] { EXPECT_EQ(receiver.recv(), 1); });
  EXPECT_TRUE(sender.send(2).has_value());
  consumer.join();
  EXPECT_EQ(receiver.try_recv(), 2);
}

TEST(BoundedChannel, SeesTheOtherSideGo) {
  {
    // The receiver is moved into an inner block and destroyed there, while the sender stays
    // usable.
    auto [sender, receiver] = bounded<int>(4);
    { auto gone = std::move(receiver); }
    EXPECT_EQ(sender.try_send(1).error().kind, TrySendKind::Disconnected);
    EXPECT_FALSE(sender.send(1).has_value());
  }
  {
    auto channel = bounded<int>(4);
    // The optional lets reset() destroy the only live sender at a chosen moment; the one left in
    // the pair has been moved from.
    std::optional<Sender<int>> sender(std::move(channel.first));
    ASSERT_TRUE(sender->try_send(7).has_value());
    std::thread receiving([&receiver = channel.second] {
      EXPECT_EQ(receiver.recv(), 7);
      EXPECT_EQ(receiver.recv(), std::unexpected(RecvError{}));  // returns once the last sender is gone
    });
    // Gives the thread time to take 7 and start waiting again, so that the reset most likely has
    // to wake it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sender.reset();
    receiving.join();
  }
}

TEST(BoundedChannel, ZeroSlotsFault) {
  try {
    (void)bounded<int>(0);
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "capacity must be non-zero");
  }
}

}  // namespace
}  // namespace tarven_utils::channel
