#pragma once

// Small modules and data records with full names, for the store, query and
// model tests.

#include <memory>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/plugin/any_data.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace store_test {

using tarvensim_core::anyset::Storable;
using tarvensim_core::plugin::AnyData;
using tarvensim_core::plugin::Module;

struct Gravity : Storable<Gravity, Module> {
  explicit Gravity(float z = -9.81f) : z(z) {}
  float z;
};

/// Inherits its value operations from Gravity: its objects report Gravity's identity.
struct Heavier : Gravity {};

struct Timestep final : Storable<Timestep, Module> {
  explicit Timestep(float dt = 0.002f) : dt(dt) {}
  float dt;
};

/// Counts its live objects, to see the store destroy them.
struct Counted final : Storable<Counted, Module> {
  explicit Counted(int tag, int* live) : tag(tag), live(live) { ++*live; }
  Counted(const Counted& other) : Storable(other), tag(other.tag), live(other.live) { ++*live; }
  ~Counted() override { --*live; }
  int tag;
  int* live;
};

/// A world record.
struct LinkState final : Storable<LinkState, AnyData> {
  explicit LinkState(int links = 0) : links(links) {}
  int links;
};

/// A model parameter a world may override: both a module and a world record.
struct Armatures final : Storable<Armatures, Module>, Storable<Armatures, AnyData> {
  explicit Armatures(float value = 0.0f) : value(value) {}
  float value;
};

/// A module asking every world for a LinkState sized from itself.
struct LinkCount final : Storable<LinkCount, Module> {
  explicit LinkCount(int links) : links(links) {}
  std::vector<std::unique_ptr<AnyData>> on_require_data_plugins(const tarvensim_core::model::Model&) const override {
    std::vector<std::unique_ptr<AnyData>> records;
    records.push_back(std::make_unique<LinkState>(links));
    return records;
  }
  int links;
};

/// Claims the identity of `Claimed` while being something else: a broken store
/// invariant.
template <class Claimed>
struct Impostor final : Module {
  tarvensim_core::anyset::TypeId type_id() const override { return tarvensim_core::anyset::type_id<Claimed>(); }
  tarven_utils::any::AnyRef as_any() const override { return tarven_utils::any::AnyRef::of(*this); }
  tarven_utils::any::AnyMut as_any_mut() override { return tarven_utils::any::AnyMut::of(*this); }
  std::unique_ptr<Module> clone_box() const override { return std::make_unique<Impostor>(*this); }
};

/// Stand-ins for the two plug-in interfaces and their generic set module.
struct ConstraintPlugin {
  virtual ~ConstraintPlugin() = default;
  virtual void build() const = 0;
};
struct ImplicitDampingForcePlugin {
  virtual ~ImplicitDampingForcePlugin() = default;
  virtual void build() const = 0;
};
template <class Plugin>
struct GenericPluginSet final : Storable<GenericPluginSet<Plugin>, Module> {};

}  // namespace store_test

TARVEN_TYPE_NAME(store_test::Gravity, "tarvensim_core::model::tests::Gravity");
TARVEN_TYPE_NAME(store_test::Heavier, "tarvensim_core::model::tests::Heavier");
TARVEN_TYPE_NAME(store_test::Timestep, "tarvensim_core::model::tests::Timestep");
TARVEN_TYPE_NAME(store_test::Counted, "tarvensim_core::model::tests::Counted");
TARVEN_TYPE_NAME(store_test::LinkState, "tarvensim_core::data::tests::LinkState");
TARVEN_TYPE_NAME(store_test::Armatures, "tarvensim_core::model::tests::Armatures");
TARVEN_TYPE_NAME(store_test::LinkCount, "tarvensim_core::model::tests::LinkCount");
TARVEN_TYPE_NAME(store_test::ConstraintPlugin, "tarvensim_core::pipeline::constraints::plugin::ConstraintPlugin");
TARVEN_TYPE_NAME(store_test::ImplicitDampingForcePlugin,
                 "tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingForcePlugin");
template <class Plugin>
struct tarven_utils::TypeName<store_test::GenericPluginSet<Plugin>>
    : tarven_utils::GenericTypeName<"tarvensim_core::pipeline::plugin_set::GenericPluginSet", Plugin> {};
