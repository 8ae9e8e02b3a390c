#pragma once

// The compiled physics model: a type-keyed store of owned modules, among them
// its identity `ModelUid`. Compile steps add modules with `add_module` and work
// on a few of them at once with `module_scope_mut`; once compiled, the model is
// shared read-only by every world of a batch and every thread that steps one.
//
// Reading and changing modules in place go through the store (`store()`,
// `store_mut()` and the queries of query/query.hpp); they never renew the uid.

#include <memory>
#include <tuple>
#include <utility>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/any_set.hpp"
#include "tarvensim_core/model/model_uid.hpp"
#include "tarvensim_core/plugin/foreign_module.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_core::model {

class Model {
public:
  using Store = anyset::AnySet<plugin::Module>;

  /// A model without any module, not even its identity.
  Model() = default;
  Model(Model&&) noexcept = default;
  Model& operator=(Model&&) noexcept = default;
  /// Copies go through `clone`, which gives the copy its own identity.
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  /// A new model: its identity module, then the model's default modules.
  static Model default_model();

  const Store& store() const { return store_; }
  Store& store_mut() { return store_; }

  /// Stores `module`, renews the uid and returns the stored module. A T already
  /// stored faults with "data already exists <T>"; the model is unchanged.
  template <class T>
  T& add_module(T module) {
    store_.insert(std::move(module));
    renew_uid();
    return *store_.template try_get_mut<T>();
  }

  /// Takes the modules of types Ms out of the store, calls
  /// `scope(Ms&..., Model&)` with them and with this model (holding every other
  /// module), then puts them back in reverse order, each replacing any module of
  /// its type that the scope added, and renews the uid after each put-back.
  /// A type the model lacks faults with "module of type <T> not found in the
  /// model"; modules taken before it are not put back.
  template <class... Ms, class F>
  void module_scope_mut(F&& scope) {
    // Braced initialisation takes the modules out in list order.
    std::tuple<Taken<Ms>...> taken{take_module<Ms>()...};
    std::apply([&](auto&... each) { std::forward<F>(scope)(*each.module..., *this); }, taken);
    put_back_reversed(taken, std::index_sequence_for<Ms...>{});
  }

  /// A new model with a copy of every module and a fresh uid; this model keeps
  /// its uid.
  Model clone() const;

private:
  explicit Model(Store store) : store_(std::move(store)) {}

  /// Gives the `ModelUid` module, if any, a newly drawn uid.
  void renew_uid();

  /// A module out of the store: the owned object and the M it holds.
  template <class M>
  struct Taken {
    std::unique_ptr<plugin::Module> object;
    M* module;
  };

  template <class M>
  Taken<M> take_module() {
    std::unique_ptr<plugin::Module> object = store_.template remove<M>();
    if (!object) {
      tarven_utils::fault(
          fmt::format("module of type {} not found in the model", tarven_utils::type_name<M>()));
    }
    M* module = object->as_any_mut().template downcast<M>();
    if (module == nullptr) tarven_utils::fault("downcast failed");
    return {std::move(object), module};
  }

  template <class Tuple, std::size_t... I>
  void put_back_reversed(Tuple& taken, std::index_sequence<I...>) {
    constexpr std::size_t n = sizeof...(I);
    (put_back(std::move(std::get<n - 1 - I>(taken).object)), ...);
  }
  void put_back(std::unique_ptr<plugin::Module> module) {
    store_.insert_boxed(std::move(module));
    renew_uid();
  }

  Store store_;
};

}  // namespace tarvensim_core::model
