#pragma once

#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/any_data.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_core::model {

/// A model parameter that a world may override: a module of the model and, once
/// overridden (`InstanceState::override_buf`), also a data record of the world,
/// whose copy shadows the model's module for every layered shared query.
///
///   class LinkInertias final : public OverridableParam<LinkInertias> { ... };
template <class Derived>
class OverridableParam : public anyset::Storable<Derived, plugin::Module>,
                         public anyset::Storable<Derived, plugin::AnyData> {};

}  // namespace tarvensim_core::model
