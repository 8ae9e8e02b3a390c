/*
 * Checks a registry that holds one value per C++ type and hands out access by type. Registering a
 * type again is refused with an error that names it. For an unknown type state and state_mut
 * answer null, whereas require, require_mut and query_from fault with its name. query_from returns
 * references for several types at once, after a check that no type occurs twice.
 */
#include "tarven_render/framework/state/client_state_registry.hpp"

#include <gtest/gtest.h>

#include "tarven_render/command/command_queue.hpp"
#include "tarven_render/input/input.hpp"
#include "support/fault_of.hpp"

namespace tarven_render::framework::state {
namespace {
struct Unregistered {};
}  // namespace
}  // namespace tarven_render::framework::state

TARVEN_TYPE_NAME(tarven_render::framework::state::Unregistered, "tarven_render::tests::Unregistered");

namespace tarven_render::framework::state {
namespace {

using app_framework::input::KeyCode;
using testing::fault_of;

TEST(ClientStateRegistry, ASecondInputIsRefusedByNameAndTheFirstIsKept) {
  ClientStateRegistry states;
  input::Input first;
  first.keyboard.press(KeyCode::KeyA);
  ASSERT_TRUE(states.register_state(first));
  // The two inputs differ in the pressed key, which tells below whose value the registry kept.
  input::Input second;
  second.keyboard.press(KeyCode::KeyB);

  auto refused = states.register_state(second);
  ASSERT_FALSE(refused);
  const auto& duplicate = std::get<StateRegistryError::DuplicateStateType>(refused.error().value);
  EXPECT_EQ(duplicate.type_name, "tarven_render::input::Input");
  EXPECT_EQ(refused.error().debug(), R"(DuplicateStateType { type_name: "tarven_render::input::Input" })");
  ASSERT_NE(states.state<input::Input>(), nullptr);
  EXPECT_TRUE(states.state<input::Input>()->keyboard.pressed(KeyCode::KeyA));
  EXPECT_FALSE(states.state<input::Input>()->keyboard.pressed(KeyCode::KeyB));
}

TEST(ClientStateRegistry, LookupsFindOnlyRegisteredTypes) {
  ClientStateRegistry states;
  EXPECT_EQ(states.state<input::Input>(), nullptr);
  ASSERT_TRUE(states.register_state(input::Input{}));
  ASSERT_TRUE(states.register_state(command::CommandQueue{}));
  // Other types are registered by now, so null means that this type was not found, not that the
  // registry is empty.
  EXPECT_EQ(states.state<Unregistered>(), nullptr);
  EXPECT_EQ(states.state_mut<Unregistered>(), nullptr);
  // Write access reaches the stored value, not a copy.
  states.state_mut<input::Input>()->keyboard.press(KeyCode::Space);
  EXPECT_TRUE(states.state<input::Input>()->keyboard.pressed(KeyCode::Space));
}

TEST(ClientStateRegistry, RequiringAMissingStateFaultsNamingIt) {
  ClientStateRegistry states;
  EXPECT_EQ(fault_of([&] { (void)states.require_mut<command::CommandQueue>(); }),
            "Type not found: tarven_render::command::CommandQueue");
  // as_const selects read access through a const registry, which must fault in the same way.
  EXPECT_EQ(fault_of([&] { (void)std::as_const(states).require<input::Input>(); }),
            "Type not found: tarven_render::input::Input");
}

TEST(ClientStateRegistry, TupleQueryGivesAccessesInTupleOrder) {
  ClientStateRegistry states;
  ASSERT_TRUE(states.register_state(input::Input{}));
  ASSERT_TRUE(states.register_state(command::CommandQueue{}));
  // The query names the types in the reverse of their registration, so the result must follow the
  // tuple and not the registry.
  auto [queue, input] = states.query_from<command::CommandQueue&, const input::Input&>();
  static_assert(std::is_same_v<decltype(input), const input::Input&>);
  // Comparing addresses shows that the query gives the stored objects and not copies.
  EXPECT_EQ(&queue, states.state<command::CommandQueue>());
  EXPECT_EQ(&input, states.state<input::Input>());
}

TEST(ClientStateRegistry, TupleQueryRefusesDuplicatesBeforeLookingAnythingUp) {
  struct Case {
    const char* name;
    std::function<void(ClientStateRegistry&)> query;
    std::string fault;
  };
  // Const and non-const access to one type count as the same type. In the second case CommandQueue
  // is not registered either, and the duplicate fault still comes first.
  const Case cases[] = {
      {"same type twice, neither registered",
       [](ClientStateRegistry& s) { (void)s.query_from<Unregistered&, const Unregistered&>(); },
       "Duplicate type is not allowed in query"},
      {"same type twice, apart",
       [](ClientStateRegistry& s) {
         (void)s.query_from<command::CommandQueue&, const input::Input&, const command::CommandQueue&>();
       },
       "Duplicate type is not allowed in query"},
      {"first missing type named",
       [](ClientStateRegistry& s) { (void)s.query_from<const input::Input&, command::CommandQueue&>(); },
       "Type not found: tarven_render::command::CommandQueue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClientStateRegistry states;
    // Input is the one registered state, so the last case gets past its first type and faults on
    // the second.
    ASSERT_TRUE(states.register_state(input::Input{}));
    EXPECT_EQ(fault_of([&] { c.query(states); }), c.fault);
  }
}

}  // namespace
}  // namespace tarven_render::framework::state
