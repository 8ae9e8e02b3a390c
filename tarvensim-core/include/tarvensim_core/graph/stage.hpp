#pragma once

// A stage: one named unit of step work. Stage types are empty, stateless types
// that work only through the context R they are given (and, for the pooled
// entry, the calling thread's object pools). Each stage type has exactly one
// entry point, fixed at compile time by which member it declares:
//
//   void run(const R& ctx) const;
//   void run_with_mems(const R& ctx, tarven_utils::mem::object::ObjectPoolsCell& pools) const;
//
// (a context by value is accepted too, but costs a copy at every call: R is three
// references, passed in memory).
//
// A stage type is known to a graph by its identity and full type name
// (TARVEN_TYPE_NAME).

#include <concepts>
#include <string_view>

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/type_id.hpp"

namespace tarvensim_core::graph {

using ObjectPoolsCell = tarven_utils::mem::object::ObjectPoolsCell;

template <class S, class R>
concept PlainStage = requires(const S& stage, R ctx) { stage.run(ctx); };

template <class S, class R>
concept PooledStage = requires(const S& stage, R ctx, ObjectPoolsCell& pools) { stage.run_with_mems(ctx, pools); };

template <class S, class R>
concept Stage = std::copy_constructible<S> && (PlainStage<S, R> != PooledStage<S, R>) &&
                requires { tarven_utils::TypeName<S>::value; };

/// A stage type as the graph's operations name it: identity and full type name.
struct StageType {
  anyset::TypeId id;
  std::string_view type_name;
};

template <class S>
constexpr StageType stage_type() {
  return {anyset::type_id<S>(), tarven_utils::type_name<S>()};
}

}  // namespace tarvensim_core::graph
