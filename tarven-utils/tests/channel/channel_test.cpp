/*
 * Exercises bounded, unbounded and oneshot channels through their public handles: order of
 * delivery, waiting, deadlines, and what each side sees when the other is gone. Handles are
 * dropped by moving them into a local of an inner block, since a structured binding cannot be
 * destroyed early. Tests of blocking run the call on another thread, check that it is still
 * unfinished after kSettle, and then do what should release it.
 */
#include "tarven_utils/channel/channel.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "tarven_utils/channel/oneshot.hpp"
#include "tarven_utils/fault.hpp"

namespace tarven_utils::channel {
namespace {

using namespace std::chrono_literals;

// Long enough that a thread that should be blocked would have finished by then.
constexpr auto kSettle = 50ms;

TEST(Channel, DeliversInSendOrderWhateverTheCapacity) {
  // Both calls give the same pair type, so one loop covers them. Three items exactly fill the
  // bounded channel, so no send has to wait.
  for (auto [sender, receiver] : {bounded<int>(3), unbounded<int>()}) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(sender.send(i));
    EXPECT_EQ(receiver.len(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(receiver.try_recv(), i);
    EXPECT_EQ(receiver.try_recv(), std::unexpected(TryRecvError::Empty));
  }
}

TEST(Channel, BoundedSendWaitsWhileFullUntilAnItemIsTaken) {
  auto [sender, receiver] = bounded<int>(2);
  ASSERT_TRUE(sender.send(1));
  ASSERT_TRUE(sender.send(2));
  auto third = std::async(std::launch::async, [&] { return sender.send(3).has_value(); });
  // A timeout here means the send is still blocked; the receive that follows frees the slot it
  // needs.
  EXPECT_EQ(third.wait_for(kSettle), std::future_status::timeout);
  EXPECT_EQ(receiver.recv(), 1);
  EXPECT_TRUE(third.get());
  EXPECT_EQ(receiver.recv(), 2);
  EXPECT_EQ(receiver.recv(), 3);
}

TEST(Channel, UnboundedSendNeverWaits) {
  auto [sender, receiver] = unbounded<int>();
  // Nothing receives during the loop, so a send that waited would hang the test here.
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(sender.send(i));
  EXPECT_EQ(receiver.len(), 10000u);
}

TEST(Channel, DeadlineSendOnAFullChannelTimesOutAndGivesTheValueBack) {
  auto [sender, receiver] = bounded<std::string>(1);
  ASSERT_TRUE(sender.send("first"));
  const auto start = Clock::now();
  auto sent = sender.send_timeout(std::string("second"), 100ms);
  // The start is read before the call, so the measured time covers the whole wait and can't fall
  // short of it.
  EXPECT_GE(Clock::now() - start, 100ms);
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().kind, SendTimeoutKind::Timeout);
  EXPECT_EQ(sent.error().value, "second");
  EXPECT_EQ(message(sent.error()), "timed out waiting on channel");
  // A deadline already passed still sends when there is room.
  EXPECT_EQ(receiver.recv(), "first");
  // Room is what decides: an expired deadline matters only when the send would have to wait.
  EXPECT_TRUE(sender.send_deadline("third", Clock::now() - 1s));
}

TEST(Channel, TrySendOnAFullChannelFailsAtOnceAndGivesTheValueBack) {
  auto [sender, receiver] = bounded<std::string>(1);
  ASSERT_TRUE(sender.try_send("first"));
  auto full = sender.try_send(std::string("second"));
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error().kind, TrySendKind::Full);
  EXPECT_EQ(full.error().value, "second");
  EXPECT_EQ(message(full.error()), "sending on a full channel");
  EXPECT_EQ(receiver.len(), 1u);
  EXPECT_EQ(receiver.recv(), "first");
  // Fills the only slot again, so the late send below shows that a missing receiver is reported as
  // Disconnected, not as Full.
  EXPECT_TRUE(sender.try_send("third"));
  { Receiver<std::string> gone = std::move(receiver); }
  auto closed = sender.try_send(std::string("late"));
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error().kind, TrySendKind::Disconnected);
  EXPECT_EQ(closed.error().value, "late");
  EXPECT_EQ(message(closed.error()), "sending on a closed channel");
}

TEST(Channel, DeadlineReceiveWaitsAtLeastTheTimeout) {
  auto [sender, receiver] = unbounded<int>();
  const auto start = Clock::now();
  EXPECT_EQ(receiver.recv_timeout(100ms), std::unexpected(RecvTimeoutError::Timeout));
  EXPECT_GE(Clock::now() - start, 100ms);
  // On an empty channel a deadline already passed gives the same Timeout as one that runs out
  // during the wait.
  EXPECT_EQ(receiver.recv_deadline(Clock::now() - 1s), std::unexpected(RecvTimeoutError::Timeout));
  EXPECT_EQ(message(RecvTimeoutError::Timeout), "timed out waiting on channel");
}

TEST(Channel, ATimeoutTooLongForTheClockWaitsForTheItem) {
  auto [sender, receiver] = unbounded<int>();
  // The thread sends through its own copy while the test keeps the original, so the receive can't
  // end by disconnection.
  std::jthread late([sender = sender] {
    std::this_thread::sleep_for(kSettle);
    (void)sender.send(7);
  });
  // Added to the current time, hours::max() would overflow the clock's count. The call must wait
  // for the 7 instead of taking the deadline as already passed.
  EXPECT_EQ(receiver.recv_timeout(std::chrono::hours::max()), 7);
}

/// "" with the item stored in `got`, or the failure's text.
template <class E>
std::string outcome(std::expected<int, E> received, int* got) {
  // Turning each error type into its text lets one table hold receive calls that fail with
  // different types.
  if (!received) return std::string(message(received.error()));
  *got = *received;
  return "";
}

TEST(Channel, ItemsQueuedBeforeTheLastSenderLeftAreStillReceived) {
  struct Case {
    const char* form;
    std::function<std::string(const Receiver<int>&, int*)> receive;
    const char* disconnected;
  };
  // The timed receive has a disconnection text of its own, unlike the other two.
  const Case cases[] = {
      {"recv", [](const Receiver<int>& r, int* got) { return outcome(r.recv(), got); },
       "receiving on a closed channel"},
      {"try_recv", [](const Receiver<int>& r, int* got) { return outcome(r.try_recv(), got); },
       "receiving on a closed channel"},
      {"recv_timeout", [](const Receiver<int>& r, int* got) { return outcome(r.recv_timeout(1s), got); },
       "channel is empty and sending half is closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    auto [sender, receiver] = bounded<int>(2);
    {
      // Both senders queue an item, and both are gone when this block ends: the copy directly, the
      // original through the move below.
      Sender<int> copy = sender;
      ASSERT_TRUE(sender.send(1));
      ASSERT_TRUE(copy.send(2));
      Sender<int> gone = std::move(sender);
    }
    // Disconnected is already true with two items queued, so it must not be read as nothing left
    // to receive.
    EXPECT_TRUE(receiver.is_disconnected());
    int got = 0;
    EXPECT_EQ(c.receive(receiver, &got), "");
    EXPECT_EQ(got, 1);
    EXPECT_EQ(c.receive(receiver, &got), "");
    EXPECT_EQ(got, 2);
    EXPECT_EQ(c.receive(receiver, &got), c.disconnected);
  }
}

TEST(Channel, ACopiedSenderKeepsTheChannelConnected) {
  auto [sender, receiver] = unbounded<int>();
  // Held in an optional so that reset() can drop the last sender while the receiver lives on.
  std::optional<Sender<int>> copy(sender);
  { Sender<int> moved = std::move(sender); }
  EXPECT_FALSE(receiver.is_disconnected());
  EXPECT_EQ(receiver.try_recv(), std::unexpected(TryRecvError::Empty));
  copy.reset();
  EXPECT_EQ(receiver.try_recv(), std::unexpected(TryRecvError::Disconnected));
}

TEST(Channel, AWaitingReceiverWakesWhenTheLastSenderLeaves) {
  auto [sender, receiver] = unbounded<int>();
  auto waiting = std::async(std::launch::async, [&] { return receiver.recv(); });
  EXPECT_EQ(waiting.wait_for(kSettle), std::future_status::timeout);
  { Sender<int> gone = std::move(sender); }
  EXPECT_EQ(waiting.get(), std::unexpected(RecvError{}));
}

TEST(Channel, SendsFailOnceEveryReceiverIsGoneAndGiveTheValueBack) {
  auto [sender, receiver] = bounded<std::string>(1);
  ASSERT_TRUE(sender.send("queued"));
  // The queued item holds the only slot, so this send blocks. It can end only by the receiver's
  // going, and must then hand back its own value.
  auto waiting = std::async(std::launch::async, [&] { return sender.send("waiting"); });
  EXPECT_EQ(waiting.wait_for(kSettle), std::future_status::timeout);
  { Receiver<std::string> gone = std::move(receiver); }
  auto woken = waiting.get();
  ASSERT_FALSE(woken);
  EXPECT_EQ(woken.error().value, "waiting");
  EXPECT_EQ(message(woken.error()), "sending on a closed channel");
  EXPECT_TRUE(sender.is_disconnected());
  auto late = sender.send_timeout(std::string("late"), 1s);
  ASSERT_FALSE(late);
  // With the receiver gone the outcome is Disconnected, although the call was given a second to
  // wait.
  EXPECT_EQ(late.error().kind, SendTimeoutKind::Disconnected);
  EXPECT_EQ(message(late.error()), "sending on a closed channel");
}

TEST(Channel, TheLastReceiverReleasesWhatWasQueued) {
  // A queued item that owns a reply sender: the reply's receiver sees the channel
  // disconnected once the request channel's receivers are gone.
  auto [requests, incoming] = unbounded<OneshotSender<int>>();
  auto [reply, answer] = oneshot<int>();
  ASSERT_TRUE(requests.send(std::move(reply)));
  // The reply sender is alive inside the queued request, so the answer is merely empty.
  EXPECT_EQ(answer.try_recv(), std::unexpected(TryRecvError::Empty));
  { Receiver<OneshotSender<int>> gone = std::move(incoming); }
  // The request channel's sender still exists here; losing the last receiver is enough to destroy
  // what was queued.
  EXPECT_EQ(answer.try_recv(), std::unexpected(TryRecvError::Disconnected));
}

/// Runs `action` when destroyed (a moved-from item runs nothing).
struct ActsWhenDestroyed {
  explicit ActsWhenDestroyed(std::function<void()> action) : action(std::move(action)) {}
  // A moved-from std::function is left in an unspecified state, so it is set to null here;
  // otherwise the action could run once for each move through the queue.
  ActsWhenDestroyed(ActsWhenDestroyed&& other) noexcept : action(std::exchange(other.action, nullptr)) {}
  ActsWhenDestroyed& operator=(ActsWhenDestroyed&&) = delete;
  ~ActsWhenDestroyed() {
    if (action) action();
  }

  std::function<void()> action;
};

TEST(Channel, AQueuedItemWhoseDestructorUsesTheChannelDoesNotDeadlockTheLastReceiver) {
  auto [sender, receiver] = unbounded<ActsWhenDestroyed>();
  // Shared because std::function needs a copyable callable and a promise can only be moved. It
  // also keeps the promise alive for the detached thread.
  auto outcome = std::make_shared<std::promise<std::string>>();
  // The item owns a sender of its own channel: destroyed with the last receiver, it sends
  // and asks the length, both of which take the channel's lock.
  ASSERT_TRUE(sender.send(ActsWhenDestroyed([outcome, sender = sender] {
    // Runs while the last receiver is being released. The new item has no action, so its own
    // destruction does nothing, and a length of 0 shows the queue was emptied before its items
    // were destroyed.
    auto sent = sender.try_send(ActsWhenDestroyed(nullptr));
    outcome->set_value(sent ? std::string("sent") : std::string(message(sent.error())) + ", " +
                                                        std::to_string(sender.len()) + " queued");
  })));
  auto released = outcome->get_future();
  // Dropped on a thread of its own, so that a deadlock fails the test instead of hanging it.
  std::thread([receiver = std::move(receiver)]() mutable { Receiver<ActsWhenDestroyed> gone = std::move(receiver); })
      .detach();
  ASSERT_EQ(released.wait_for(10s), std::future_status::ready) << "the receiver's release deadlocked";
  EXPECT_EQ(released.get(), "sending on a closed channel, 0 queued");
}

TEST(Channel, EveryItemOfManyProducersReachesExactlyOneOfManyConsumers) {
  constexpr int kProducers = 4;
  constexpr int kItems = 2000;
  // Two slots for four producers and three consumers make both sides wait often.
  auto [sender, receiver] = bounded<int>(2);
  std::vector<std::future<std::vector<int>>> consumers;
  for (int c = 0; c < 3; ++c) {
    // Each consumer holds its own copy of the receiver and stops when the channel is both empty
    // and without senders.
    consumers.push_back(std::async(std::launch::async, [receiver = receiver] {
      std::vector<int> got;
      while (auto item = receiver.recv()) got.push_back(*item);
      return got;
    }));
  }
  {
    std::vector<std::jthread> producers;
    for (int p = 0; p < kProducers; ++p) {
      producers.emplace_back([sender = sender, p] {
        for (int i = 0; i < kItems; ++i) ASSERT_TRUE(sender.send(p * kItems + i));
      });
    }
    // Drops the test's own sender at the end of the block, where the producers are joined too.
    // Were it kept, the consumers' loops would never end and get() below would hang.
    Sender<int> mine = std::move(sender);
  }
  std::multiset<int> all;
  for (auto& consumer : consumers) {
    std::vector<int> got = consumer.get();
    // One producer's items reach any one consumer in the order they were sent.
    std::vector<int> last(kProducers, -1);
    for (int item : got) {
      // Dividing by kItems gives the producer: item 4001 is 2 * 2000 + 1, sent by producer 2, and
      // must exceed the last one seen from it. Starting at -1 lets item 0 pass.
      EXPECT_GT(item, last[item / kItems]);
      last[item / kItems] = item;
    }
    all.insert(got.begin(), got.end());
  }
  ASSERT_EQ(all.size(), std::size_t{kProducers * kItems});
  int expected = 0;
  // The multiset is sorted and keeps duplicates, so the items must read 0 to 7999 without a gap.
  // Had 5 arrived twice and 6 been lost, the size would still match, but the second 5 would be
  // compared with 6.
  for (int item : all) EXPECT_EQ(item, expected++);
}

TEST(Channel, ABoundedChannelNeedsASlot) {
  EXPECT_THROW(bounded<int>(0), tarven_utils::Fault);
}

TEST(Oneshot, CarriesOneValueThenReportsTheSenderGone) {
  auto [reply, answer] = oneshot<std::string>();
  EXPECT_EQ(answer.try_recv(), std::unexpected(TryRecvError::Empty));
  // Sending needs an rvalue and uses the sender up. The value is still received afterwards, and
  // only then does the channel report Disconnected.
  ASSERT_TRUE(std::move(reply).send("done"));
  EXPECT_EQ(answer.recv(), "done");
  EXPECT_EQ(answer.try_recv(), std::unexpected(TryRecvError::Disconnected));
}

TEST(Oneshot, ASenderDroppedUnsentFailsTheWaitWithItsText) {
  auto [reply, answer] = oneshot<int>();
  // The 10 s limit is far beyond kSettle, so the wait ends through the dropped sender and not by
  // running out.
  auto waiting = std::async(std::launch::async, [&] { return answer.recv_timeout(10s); });
  EXPECT_EQ(waiting.wait_for(kSettle), std::future_status::timeout);
  { OneshotSender<int> gone = std::move(reply); }
  auto got = waiting.get();
  ASSERT_FALSE(got);
  EXPECT_EQ(message(got.error()), "channel is empty and sending half is closed");
}

TEST(Oneshot, AWaitWithoutAReplyTimesOutWithItsText) {
  auto [reply, answer] = oneshot<int>();
  auto got = answer.recv_timeout(50ms);
  ASSERT_FALSE(got);
  EXPECT_EQ(message(got.error()), "timed out waiting on channel");
  // The reply sender is still held, which is why the wait above timed out instead of reporting a
  // disconnection; a timeout leaves the receiver connected.
  EXPECT_FALSE(reply.is_disconnected());
}

TEST(Oneshot, SendingToAGoneReceiverGivesTheValueBack) {
  auto [reply, answer] = oneshot<std::string>();
  { OneshotReceiver<std::string> gone = std::move(answer); }
  // The sender can learn that nobody is waiting before it spends its one send.
  EXPECT_TRUE(reply.is_disconnected());
  auto sent = std::move(reply).send("result");
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().value, "result");
  EXPECT_EQ(message(sent.error()), "sending on a closed channel");
}

TEST(Oneshot, EmptyAndDisconnectedHaveTheirOwnTexts) {
  EXPECT_EQ(message(TryRecvError::Empty), "receiving on an empty channel");
  EXPECT_EQ(message(TryRecvError::Disconnected), "receiving on a closed channel");
}

}  // namespace
}  // namespace tarven_utils::channel
