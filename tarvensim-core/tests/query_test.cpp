/*
 * Checks that `query` turns a list of reference types into references to the objects held in one
 * store, or in a model store layered with a world store. A const element asks for shared access
 * and a non-const one for exclusive access; with two stores this also decides where the lookup may
 * go. Tuple requests are checked for repeated types before any lookup, so a duplicate is reported
 * ahead of an absent type. Failures are compared by exact message text through `fault_message`.
 */
#include "tarvensim_core/query/query.hpp"

#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "store_test_types.hpp"

namespace {

using namespace store_test;
using tarvensim_core::query::query;
using Modules = tarvensim_core::anyset::AnySet<Module>;
using Records = tarvensim_core::anyset::AnySet<AnyData>;

// Returned by value, so each test changes its own store and no write carries over into another
// test.
Modules gravity_and_timestep() {
  Modules store;
  store.insert(Gravity(-9.0f));
  store.insert(Timestep(0.004f));
  return store;
}

TEST(Query, SingleSharedAndExclusiveReferences) {
  Modules store = gravity_and_timestep();
  const Modules& shared = store;
  // Comparing addresses shows that the stored object itself is handed out; an equal copy would
  // fail here.
  EXPECT_EQ(&query<const Gravity&>(shared), &store.get<Gravity>());
  query<Gravity&>(store).z = -1.0f;
  EXPECT_EQ(query<const Gravity&>(store).z, -1.0f);
  EXPECT_EQ(fault_message([&] { (void)query<const Counted&>(shared); }),
            "Type not found: \"tarvensim_core::model::tests::Counted\"");
  EXPECT_EQ(fault_message([&] { (void)query<Counted&>(store); }),
            "Type not found: \"tarvensim_core::model::tests::Counted\"");
}

TEST(Query, TupleHandsOutSharedAndExclusiveReferencesTogether) {
  Modules store = gravity_and_timestep();
  store.insert(GenericPluginSet<ConstraintPlugin>{});
  store.insert(GenericPluginSet<ImplicitDampingForcePlugin>{});
  // The bindings name references into the store, so the write to `gravity.z` below must show up in
  // `store.get<Gravity>()` as 0.004. With copies it would still read -9.
  auto [gravity, timestep, constraints, damping] =
      query<Gravity&, const Timestep&, GenericPluginSet<ConstraintPlugin>&,
            const GenericPluginSet<ImplicitDampingForcePlugin>&>(store);
  gravity.z = timestep.dt;
  EXPECT_EQ(store.get<Gravity>().z, 0.004f);
  // Two instantiations of one template are distinct types: they do not count as duplicates, and
  // each finds its own entry.
  EXPECT_EQ(&constraints, &store.get<GenericPluginSet<ConstraintPlugin>>());
  EXPECT_EQ(&damping, &store.get<GenericPluginSet<ImplicitDampingForcePlugin>>());

  const Modules& shared = store;
  auto [g, t] = query<const Gravity&, const Timestep&>(shared);
  EXPECT_EQ(g.z, t.dt);
}

TEST(Query, TupleNamingOneTypeTwiceFaultsBeforeAnyLookup) {
  Modules store = gravity_and_timestep();
  const std::string duplicate = "Duplicate type is not allowed in query";
  // Counted is absent: a lookup would fail with "Type not found" first.
  EXPECT_EQ(fault_message([&] { (void)query<const Gravity&, const Gravity&>(store); }), duplicate);
  // Constness does not make two elements different: `const Counted&` and `Counted&` name the same
  // type.
  EXPECT_EQ(fault_message([&] { (void)query<const Counted&, Counted&>(store); }), duplicate);
  // The repeated types need not be neighbours.
  EXPECT_EQ(fault_message([&] { (void)query<const Counted&, const Gravity&, const Counted&>(store); }), duplicate);
  EXPECT_EQ(fault_message([&] { (void)query<Timestep&, const Counted&, const Gravity&, Counted&>(store); }),
            duplicate);
  Modules empty;
  EXPECT_EQ(fault_message([&] { (void)query<const Counted&, Gravity&, Counted&>(empty); }), duplicate);
  const Modules& shared = store;
  EXPECT_EQ(fault_message([&] { (void)query<const Timestep&, const Timestep&>(shared); }), duplicate);
}

TEST(Query, TupleNamesTheFirstAbsentElement) {
  Modules store = gravity_and_timestep();
  // Both `Counted` and `Armatures` are absent; the message names the one that comes first in the
  // query's order.
  EXPECT_EQ(fault_message([&] { (void)query<const Gravity&, Counted&, const Armatures&>(store); }),
            "Type not found: \"tarvensim_core::model::tests::Counted\"");
}

/// A model store with JointArmatures and Gravity, and a world store that may
/// hold its own JointArmatures.
struct Layers {
  Modules model;
  Records world;

  // The armature values differ by layer, 0.1 in the model and 0.5 in the world, so the value read
  // tells which store answered.
  explicit Layers(bool world_overrides) {
    model.insert(Armatures(0.1f));
    model.insert(Gravity(-9.0f));
    world.insert(LinkState(3));
    if (world_overrides) world.insert(Armatures(0.5f));
  }
};

TEST(Query, LayeredSharedElementsPreferTheWorldsCopy) {
  struct Case {
    bool world_overrides;
    float armature;
  };
  for (const Case c : {Case{true, 0.5f}, Case{false, 0.1f}}) {
    Layers layers(c.world_overrides);
    EXPECT_EQ(query<const Armatures&>(layers.model, layers.world).value, c.armature);
    auto [armatures, links, gravity] =
        query<const Armatures&, LinkState&, const Gravity&>(layers.model, layers.world);
    EXPECT_EQ(armatures.value, c.armature);
    // `links` is exclusive and so refers to the world's entry, while `gravity`, held only by the
    // model, is still reached because it is const.
    links.links = 4;
    EXPECT_EQ(layers.world.get<LinkState>().links, 4);
    EXPECT_EQ(gravity.z, -9.0f);
  }
}

TEST(Query, LayeredExclusiveElementsComeFromTheWorldOnly) {
  Layers overridden(true);
  query<Armatures&>(overridden.model, overridden.world).value = 2.0f;
  EXPECT_EQ(overridden.world.get<Armatures>().value, 2.0f);
  EXPECT_EQ(overridden.model.get<Armatures>().value, 0.1f);

  Layers plain(false);
  // The model does hold `Armatures`, but an exclusive request does not fall back to it, so the
  // type counts as not found.
  EXPECT_EQ(fault_message([&] { (void)query<Armatures&>(plain.model, plain.world); }),
            "Type not found: \"tarvensim_core::model::tests::Armatures\"");
  EXPECT_EQ(fault_message([&] { (void)query<const LinkState&, Gravity&>(plain.model, plain.world); }),
            "Type not found: \"tarvensim_core::model::tests::Gravity\"");
}

TEST(Query, LayeredQueriesFaultOnAbsentAndDuplicateTypes) {
  // Declared before `layers` so that it outlives the `Counted` that is given its address.
  int live = 0;
  Layers layers(false);
  EXPECT_EQ(fault_message([&] { (void)query<const Timestep&>(layers.model, layers.world); }),
            "Type not found: \"tarvensim_core::model::tests::Timestep\"");
  // `Timestep` is still absent from both stores here, yet the repeated `Gravity` is what gets
  // reported.
  EXPECT_EQ(fault_message([&] {
              (void)query<const Gravity&, LinkState&, const Armatures&, const Timestep&, const Gravity&>(
                  layers.model, layers.world);
            }),
            "Duplicate type is not allowed in query");
  layers.model.insert(Timestep(0.001f));
  layers.model.insert(Counted(5, &live));
  auto [gravity, links, armatures, timestep, counted] =
      query<const Gravity&, LinkState&, const Armatures&, const Timestep&, const Counted&>(layers.model,
                                                                                           layers.world);
  EXPECT_EQ(gravity.z, -9.0f);
  EXPECT_EQ(links.links, 3);
  EXPECT_EQ(armatures.value, 0.1f);
  EXPECT_EQ(timestep.dt, 0.001f);
  EXPECT_EQ(counted.tag, 5);
}

}  // namespace
