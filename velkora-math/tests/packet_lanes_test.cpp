#include "velkora_math/packet_lanes.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <utility>

#include <gtest/gtest.h>

namespace {

using velkora_math::packet_lanes::broadcast;
using velkora_math::packet_lanes::load_two;
using velkora_math::packet_lanes::pick;
using velkora_math::packet_lanes::Raw;

// Lanes whose bits tell them apart, signed zeros and a NaN with a payload among them:
// a pick must move bits, never values.
const std::array<float, 8> kLanes = {1.5f, -0.0f, 0.0f, -3.25f, std::numeric_limits<float>::infinity(),
                                     std::bit_cast<float>(0x7fc01234u), 7.0f, -1e-40f};

/// Whether pick<L0, L1, L2, L3> gives lanes L0 … L3 of (x, y), bit for bit.
template <int L0, int L1, int L2, int L3>
bool picks_its_lanes() {
  const Raw x{kLanes[0], kLanes[1], kLanes[2], kLanes[3]};
  const Raw y{kLanes[4], kLanes[5], kLanes[6], kLanes[7]};
  const Raw r = pick<L0, L1, L2, L3>(x, y);
  const std::array<int, 4> wanted = {L0, L1, L2, L3};
  for (int lane = 0; lane < 4; ++lane) {
    if (std::bit_cast<std::uint32_t>(r[lane]) != std::bit_cast<std::uint32_t>(kLanes[wanted[lane]])) return false;
  }
  return true;
}

/// Each half of a pick is formed on its own (from one packet, or from both by a shuffle),
/// so every pattern of one half is checked against a few of the other.
template <int... N>
int wrong_picks(std::integer_sequence<int, N...>) {
  return (0 + ... + (picks_its_lanes<N % 8, N / 8, 2, 7>() && picks_its_lanes<N % 8, N / 8, 5, 6>() &&
                             picks_its_lanes<3, 4, N % 8, N / 8>() && picks_its_lanes<1, 1, N % 8, N / 8>()
                         ? 0
                         : 1));
}

TEST(PacketLanes, EveryPickGivesTheLanesItNames) {
  EXPECT_EQ(wrong_picks(std::make_integer_sequence<int, 64>{}), 0);
  // The interleaving patterns (left to the compiler's unpacks) and near misses.
  EXPECT_TRUE((picks_its_lanes<0, 4, 1, 5>() && picks_its_lanes<2, 6, 3, 7>() && picks_its_lanes<4, 0, 5, 1>() &&
               picks_its_lanes<6, 2, 7, 3>() && picks_its_lanes<1, 5, 2, 6>() && picks_its_lanes<3, 7, 4, 0>()));
}

/// Whether broadcast<L> gives lane L of x in every lane, bit for bit.
template <int L>
bool broadcasts_its_lane() {
  const Raw x{kLanes[0], kLanes[1], kLanes[2], kLanes[3]};
  const Raw r = broadcast<L>(x);
  for (int lane = 0; lane < 4; ++lane) {
    if (std::bit_cast<std::uint32_t>(r[lane]) != std::bit_cast<std::uint32_t>(kLanes[L])) return false;
  }
  return true;
}

TEST(PacketLanes, BroadcastCopiesOneLaneToAll) {
  EXPECT_TRUE(broadcasts_its_lane<0>() && broadcasts_its_lane<1>() && broadcasts_its_lane<2>() &&
              broadcasts_its_lane<3>());
}

TEST(PacketLanes, LoadTwoMovesBitsIntoAZeroedPacket) {
  // Pairs whose eight bytes read as a double are a signalling NaN, a denormal and −0: the
  // load must not treat them as a double value.
  const std::array<std::array<std::uint32_t, 2>, 3> pairs = {
      {{0x00000001u, 0x7ff00000u}, {0x7fc01234u, 0x00000000u}, {0x00000000u, 0x80000000u}}};
  for (const auto& bits : pairs) {
    const std::array<float, 2> two = {std::bit_cast<float>(bits[0]), std::bit_cast<float>(bits[1])};
    const Raw r = load_two(two.data());
    EXPECT_EQ(std::bit_cast<std::uint32_t>(r[0]), bits[0]);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(r[1]), bits[1]);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(r[2]), 0u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(r[3]), 0u);
  }
}

}  // namespace
