/*
 * Tests the set that stores one object per type: lookup, insertion, removal, copying, and the
 * scoped taking of an entry. Most tests fill a store with small modules and compare values,
 * addresses or exact fault messages. Counted objects report through a shared counter how many of
 * them are alive, which shows whether a replaced object was destroyed or a copied one duplicated.
 * The last test stores a type that does not derive from Module.
 */
#include "tarvensim_core/anyset/any_set.hpp"

#include <functional>
#include <memory>
#include <ranges>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "store_test_types.hpp"
#include "tarven_utils/asset.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/anyset/taken_entry.hpp"
#include "tarvensim_core/plugin/foreign_module.hpp"

namespace {

using namespace store_test;
using Modules = tarvensim_core::anyset::AnySet<Module>;

TEST(AnySet, EmptyStoreHasNothing) {
  Modules store;
  // Only get faults on a missing type; the try_ lookups and remove answer with null.
  EXPECT_EQ(fault_message([&] { (void)store.get<Gravity>(); }),
            "Data not found: \"tarvensim_core::model::tests::Gravity\"");
  EXPECT_EQ(store.try_get<Gravity>(), nullptr);
  EXPECT_EQ(store.try_get_mut<Gravity>(), nullptr);
  EXPECT_FALSE(store.contains<Gravity>());
  EXPECT_EQ(store.remove<Gravity>(), nullptr);
  EXPECT_TRUE(std::as_const(store).iter().empty());
  EXPECT_TRUE(store.iter_mut().empty());
  EXPECT_EQ(store.len(), 0u);
}

TEST(AnySet, StoresOneObjectPerTypeAndFindsItByType) {
  Modules store;
  store.insert(Gravity(-3.0f));
  store.insert(Timestep(0.01f));
  EXPECT_EQ(store.get<Gravity>().z, -3.0f);
  EXPECT_EQ(store.try_get<Timestep>()->dt, 0.01f);
  store.try_get_mut<Gravity>()->z = -1.0f;
  EXPECT_EQ(store.get<Gravity>().z, -1.0f);
  EXPECT_TRUE(store.contains<Timestep>());
  EXPECT_EQ(store.len(), 2u);

  // Compared as a set of addresses, so the test does not depend on the order of iteration and
  // still shows that the stored objects themselves are visited.
  std::set<const Module*> seen;
  for (const Module& module : std::as_const(store).iter()) seen.insert(&module);
  EXPECT_EQ(seen, (std::set<const Module*>{&store.get<Gravity>(), &store.get<Timestep>()}));
  for (Module& module : store.iter_mut()) {
    // The iteration gives base references, and the downcast gives null for the Timestep, so only
    // the Gravity is changed.
    if (auto* gravity = module.as_any_mut().downcast<Gravity>()) gravity->z = 0.0f;
  }
  EXPECT_EQ(store.get<Gravity>().z, 0.0f);
}

TEST(AnySet, GenericModulesAreDistinctTypesWithTheirArgumentsInTheName) {
  Modules store;
  store.insert(GenericPluginSet<ConstraintPlugin>{});
  store.insert(GenericPluginSet<ImplicitDampingForcePlugin>{});
  EXPECT_EQ(store.len(), 2u);
  Modules empty;
  // The argument is part of the reported name, so a missing plug-in set can be told from its
  // sibling built on the same template.
  EXPECT_EQ(fault_message([&] { (void)empty.get<GenericPluginSet<ConstraintPlugin>>(); }),
            "Data not found: \"tarvensim_core::pipeline::plugin_set::GenericPluginSet<dyn "
            "tarvensim_core::pipeline::constraints::plugin::ConstraintPlugin>\"");
}

// An insert never overwrites: the second value is dropped with the fault, and -2 stays. Replacing
// takes insert_boxed.
TEST(AnySet, InsertOfAStoredTypeFaultsAndKeepsTheFirstValue) {
  Modules store;
  store.insert(Gravity(-2.0f));
  EXPECT_EQ(fault_message([&] { store.insert(Gravity(-5.0f)); }),
            "data already exists tarvensim_core::model::tests::Gravity");
  EXPECT_EQ(store.get<Gravity>().z, -2.0f);
  EXPECT_EQ(store.len(), 1u);
}

TEST(AnySet, InsertFaultsWhenTheObjectReportsAnotherTypesIdentity) {
  Modules store;
  const std::string message = fault_message([&] { store.insert(Heavier{}); });
  // Only the start of the message is compared; the whole of it is printed if the test fails.
  EXPECT_TRUE(message.starts_with("assertion `left == right` failed")) << message;
  EXPECT_EQ(store.len(), 0u);
}

TEST(AnySet, InsertBoxedReplacesAndDestroysTheStoredObject) {
  int live = 0;
  Modules store;
  store.insert(Counted(1, &live));
  store.insert_boxed(std::make_unique<Counted>(2, &live));
  // Two objects were made and one is left, so the replaced object was destroyed and not just
  // hidden behind the new one.
  EXPECT_EQ(live, 1);
  EXPECT_EQ(store.get<Counted>().tag, 2);
  EXPECT_EQ(store.len(), 1u);
}

TEST(AnySet, RemoveTakesTheObjectOutAndInsertBoxedPutsItBack) {
  Modules store;
  store.insert(Gravity(-4.0f));
  // Removing a type that is not stored gives null and leaves the other entries alone.
  EXPECT_EQ(store.remove<Timestep>(), nullptr);
  EXPECT_EQ(store.len(), 1u);

  std::unique_ptr<Module> taken = store.remove<Gravity>();
  ASSERT_NE(taken, nullptr);
  const Module* object = taken.get();
  EXPECT_FALSE(store.contains<Gravity>());
  store.insert_boxed(std::move(taken));
  // The same address shows that the object was moved out and back by its pointer, without a copy.
  EXPECT_EQ(static_cast<const Module*>(&store.get<Gravity>()), object);
  EXPECT_EQ(store.get<Gravity>().z, -4.0f);
}

TEST(AnySet, CopyHoldsIndependentObjectsUnderTheSameKeys) {
  int live = 0;
  Modules source;
  source.insert(Gravity(-9.0f));
  source.insert(Counted(7, &live));
  Modules copy = source;
  // One Counted in each store: the copy made an object of its own and does not share the source's.
  EXPECT_EQ(live, 2);
  EXPECT_EQ(copy.len(), 2u);
  copy.try_get_mut<Gravity>()->z = 1.0f;
  EXPECT_EQ(source.get<Gravity>().z, -9.0f);
  EXPECT_EQ(copy.get<Counted>().tag, 7);
  EXPECT_EQ(Modules(Modules{}).len(), 0u);
}

// The impostor is stored under Gravity's key without being a Gravity. The key alone answers
// contains, while each typed lookup also checks the object, and here even the try_ forms fault and
// do not give null.
TEST(AnySet, AnEntryWhoseObjectIsNotOfItsKeysTypeFailsTheDowncast) {
  Modules store;
  store.insert_boxed(std::make_unique<Impostor<Gravity>>());
  EXPECT_TRUE(store.contains<Gravity>());
  EXPECT_EQ(fault_message([&] { (void)store.get<Gravity>(); }), "downcast failed");
  EXPECT_EQ(fault_message([&] { (void)store.try_get<Gravity>(); }), "downcast failed");
  EXPECT_EQ(fault_message([&] { (void)store.try_get_mut<Gravity>(); }), "downcast failed");
}

using TakenGravity = tarvensim_core::anyset::TakenEntry<Gravity, Module>;

// While the entry is taken the store behaves as if the type had never been inserted; at the end of
// the scope the object is back at its old address, with the changes made to it.
TEST(AnySet, ATakenEntryIsAbsentForItsScopeAndComesBackAsTheSameObject) {
  Modules store;
  store.insert(Gravity(-4.0f));
  store.insert(Timestep(0.01f));
  const Gravity* object = &store.get<Gravity>();
  {
    const TakenGravity taken(store);
    EXPECT_EQ(&*taken, object);
    EXPECT_FALSE(store.contains<Gravity>());
    EXPECT_EQ(store.try_get<Gravity>(), nullptr);
    EXPECT_EQ(store.try_get_mut<Gravity>(), nullptr);
    EXPECT_EQ(store.remove<Gravity>(), nullptr);
    EXPECT_EQ(store.len(), 1u);
    std::set<const Module*> seen;
    for (const Module& module : std::as_const(store).iter()) seen.insert(&module);
    EXPECT_EQ(seen, (std::set<const Module*>{&store.get<Timestep>()}));
    // A copy made during the scope lacks the entry for good: the object returns to the store it
    // was taken from.
    const Modules copy = store;
    EXPECT_EQ(copy.len(), 1u);
    EXPECT_FALSE(copy.contains<Gravity>());
    // Taking the same type twice faults, as there is nothing left in the store to take.
    EXPECT_EQ(fault_message([&] { const TakenGravity again(store); }),
              "Data not found: \"tarvensim_core::model::tests::Gravity\"");
    taken->z = -5.0f;
  }
  EXPECT_EQ(&store.get<Gravity>(), object);
  EXPECT_EQ(store.get<Gravity>().z, -5.0f);
  EXPECT_EQ(store.len(), 2u);
  // Also when the scope faults.
  EXPECT_EQ(fault_message([&] {
              // The fault leaves the scope by unwinding, so the entry's destructor has to put the
              // object back on this path too.
              const TakenGravity taken(store);
              tarven_utils::fault("scope failed");
            }),
            "scope failed");
  EXPECT_EQ(&store.get<Gravity>(), object);
}

// Each step leaves the store in another state under the taken type: filled, refilled, emptied, or
// replaced as a whole. The taken object, tag 1, must win every time.
TEST(AnySet, ATakenEntryReplacesWhatTheScopeStoredUnderItsType) {
  // (what the scope does to the store, as a step)
  const std::vector<std::pair<std::string, std::function<void(Modules&, int*)>>> scopes = {
      {"insert", [](Modules& store, int* live) { store.insert(Counted(2, live)); }},
      {"insert_boxed", [](Modules& store, int* live) { store.insert_boxed(std::make_unique<Counted>(2, live)); }},
      {"insert, remove", [](Modules& store, int* live) {
         store.insert(Counted(2, live));
         (void)store.remove<Counted>();
       }},
      {"insert, remove, insert", [](Modules& store, int* live) {
         store.insert(Counted(2, live));
         (void)store.remove<Counted>();
         store.insert(Counted(3, live));
       }},
      {"replace the store", [](Modules& store, int* live) {
         Modules other;
         other.insert(Counted(2, live));
         other.insert(Timestep(0.5f));
         // Everything the store held is exchanged while the entry is out, so the entry cannot rely
         // on finding the old contents at the end of its scope.
         store = std::move(other);
       }},
  };
  for (const auto& [name, scope] : scopes) {
    int live = 0;
    Modules store;
    store.insert(Counted(1, &live));
    {
      const tarvensim_core::anyset::TakenEntry<Counted, Module> taken(store);
      scope(store, &live);
    }
    EXPECT_EQ(store.get<Counted>().tag, 1) << name;
    // Whatever the step stored under the type has been destroyed; only the taken object lives on.
    EXPECT_EQ(live, 1) << name;
    // The length must agree with what iteration visits, which a leftover or doubled slot for the
    // type would break.
    EXPECT_EQ(std::ranges::distance(store.iter()), static_cast<std::ptrdiff_t>(store.len())) << name;
  }
}

TEST(AnySet, ATakenEntryWhoseObjectFailsTheDowncastStaysInTheStore) {
  Modules store;
  store.insert_boxed(std::make_unique<Impostor<Gravity>>());
  // The downcast fails before the object has left the store, so a failed taking loses nothing.
  EXPECT_EQ(fault_message([&] { const TakenGravity taken(store); }), "downcast failed");
  EXPECT_TRUE(store.contains<Gravity>());
}

/// An asset of the runtime library's asset sets, which cannot derive from Module.
struct Field {
  std::optional<std::string> name() const { return label; }
  std::optional<std::string> label;
};

}  // namespace

// Stands outside the unnamed namespace, and gives the name under which the type appears inside the
// asset set's name in the fault expected below.
TARVEN_TYPE_NAME(Field, "tarvensim_core::model::hfield::HField");

namespace {

TEST(AnySet, ValuesOfForeignTypesAreStoredAsThemselves) {
  using Fields = tarven_utils::asset::AssetSet<Field>;
  Modules store;
  // The asset set is handed over as it is, and get gives back that same type with its own methods.
  store.insert(Fields({Field{"floor"}, Field{"ramp"}}));
  EXPECT_EQ(store.get<Fields>().index_of("ramp"), 1u);
  Modules copy = store;
  EXPECT_EQ(copy.get<Fields>().len(), 2u);
  EXPECT_EQ(fault_message([&] { store.insert(Fields{}); }),
            "data already exists tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>");
}

}  // namespace
