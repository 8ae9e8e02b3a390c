/*
 * Checks that a registry flushes its client systems in the order they were registered and takes
 * one system per type. Instances of a small template system append a command labelled with their
 * letter, so the labels in the frame show which systems ran and in what order.
 */
#include "tarven_render/framework/system/client_system_registry.hpp"

#include <gtest/gtest.h>

#include "support/recorded_commands.hpp"

namespace tarven_render::framework::system {
namespace {

// Each system appends one command labelled with its name.
template <char Name>
class LabelSystem final : public ClientSystem {
public:
  void flush(state::ClientStateRegistry&, command::CommandList& frame) const override {
    frame.push_back(testing::recorded(std::string(1, Name)));
  }
};

}  // namespace
}  // namespace tarven_render::framework::system

template <char Name>
struct tarven_utils::TypeName<tarven_render::framework::system::LabelSystem<Name>> {
  // Builds the name at compile time from the template argument: for 'a' the array holds "tests::a"
  // and a terminator. The length of 8 below is seven fixed characters plus the letter and leaves
  // the terminator out.
  static constexpr char chars[] = {'t', 'e', 's', 't', 's', ':', ':', Name, '\0'};
  static constexpr std::string_view value{chars, 8};
};

namespace tarven_render::framework::system {
namespace {

TEST(ClientSystemRegistry, FlushRunsTheSystemsInRegistrationOrder) {
  ClientSystemRegistry systems;
  // The order c, a, b is not alphabetical, so sorting by name would show.
  ASSERT_TRUE(systems.register_system<LabelSystem<'c'>>());
  ASSERT_TRUE(systems.register_system<LabelSystem<'a'>>());
  ASSERT_TRUE(systems.register_system<LabelSystem<'b'>>());
  state::ClientStateRegistry states;
  command::CommandList frame;
  frame.push_back(testing::recorded("earlier"));
  systems.flush(states, frame);
  EXPECT_EQ(testing::labels_of(std::move(frame)), (std::vector<std::string>{"earlier", "c", "a", "b"}));
}

TEST(ClientSystemRegistry, ASecondSystemOfATypeIsRefusedByName) {
  ClientSystemRegistry systems;
  ASSERT_TRUE(systems.register_system<LabelSystem<'a'>>());
  auto refused = systems.register_system<LabelSystem<'a'>>();
  ASSERT_FALSE(refused);
  EXPECT_EQ(std::get<SystemRegistryError::DuplicateSystemType>(refused.error().value).type_name, "tests::a");
  EXPECT_EQ(refused.error().debug(), R"(DuplicateSystemType { type_name: "tests::a" })");
  // The refused system leaves no trace: one entry here, and one command from the flush below.
  EXPECT_EQ(systems.len(), 1u);
  state::ClientStateRegistry states;
  command::CommandList frame;
  systems.flush(states, frame);
  EXPECT_EQ(frame.size(), 1u);
}

}  // namespace
}  // namespace tarven_render::framework::system
