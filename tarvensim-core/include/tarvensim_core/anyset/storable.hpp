#pragma once

// The trivial implementation of what a type-keyed store needs of its values.
//
// A value interface V of a store (`Module`, `AnyData`, `AnyPipelineData`)
// extends `AsAny` and declares
//
//   virtual anyset::TypeId type_id() const = 0;
//   virtual std::unique_ptr<V> clone_box() const = 0;
//
// A concrete type derives from `Storable<Itself, V>` and gets all four
// operations for free:
//
//   struct Options final : anyset::Storable<Options, plugin::Module> { ... };

#include <memory>

#include "tarven_utils/any.hpp"
#include "tarvensim_core/anyset/type_id.hpp"

namespace tarvensim_core::anyset {

template <class Derived, class Interface>
class Storable : public Interface {
public:
  TypeId type_id() const final { return anyset::type_id<Derived>(); }
  tarven_utils::any::AnyRef as_any() const final { return tarven_utils::any::AnyRef::of(self()); }
  tarven_utils::any::AnyMut as_any_mut() final { return tarven_utils::any::AnyMut::of(self_mut()); }
  std::unique_ptr<Interface> clone_box() const final { return std::make_unique<Derived>(self()); }

private:
  const Derived& self() const { return static_cast<const Derived&>(*this); }
  Derived& self_mut() { return static_cast<Derived&>(*this); }
};

}  // namespace tarvensim_core::anyset
