#pragma once

#include <memory>

#include "tarven_utils/any.hpp"
#include "tarvensim_core/anyset/type_id.hpp"

namespace tarvensim_core::plugin {

/// A per-world data record: the value interface of a world's data store.
/// Concrete records derive from `anyset::Storable<Record, AnyData>`.
class AnyData : public tarven_utils::any::AsAny {
public:
  virtual anyset::TypeId type_id() const = 0;
  virtual std::unique_ptr<AnyData> clone_box() const = 0;
};

}  // namespace tarvensim_core::plugin
