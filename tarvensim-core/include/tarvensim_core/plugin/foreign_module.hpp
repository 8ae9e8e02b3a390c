#pragma once

// Modules of types that cannot derive from `Module`, such as the asset sets of
// the runtime library (`tarven_utils::asset::AssetSet<HField>`): the store holds
// them wrapped, and every typed access sees the wrapped value itself, under its
// own identity and name.

#include <concepts>
#include <memory>
#include <utility>

#include "tarven_utils/any.hpp"
#include "tarvensim_core/anyset/any_set.hpp"
#include "tarvensim_core/anyset/type_id.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_core::plugin {

/// A copyable value of type T held as a module with no per-world data.
template <class T>
class ForeignModule final : public Module {
public:
  explicit ForeignModule(T value) : value_(std::move(value)) {}

  anyset::TypeId type_id() const override { return anyset::type_id<T>(); }
  tarven_utils::any::AnyRef as_any() const override { return tarven_utils::any::AnyRef::of(value_); }
  tarven_utils::any::AnyMut as_any_mut() override { return tarven_utils::any::AnyMut::of(value_); }
  std::unique_ptr<Module> clone_box() const override { return std::make_unique<ForeignModule>(value_); }

private:
  T value_;
};

}  // namespace tarvensim_core::plugin

/// A value that is not a `Module` is stored as a `ForeignModule` of itself.
template <class T>
  requires(!std::derived_from<T, tarvensim_core::plugin::Module> && std::copy_constructible<T>)
struct tarvensim_core::anyset::Boxing<tarvensim_core::plugin::Module, T> {
  static std::unique_ptr<plugin::Module> box(T value) {
    return std::make_unique<plugin::ForeignModule<T>>(std::move(value));
  }
};
