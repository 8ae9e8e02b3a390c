#pragma once

// The app's type registry as a world resource. Copies share one registry behind a
// reader-writer lock: code that resolves types while it works (materialising an
// editor view, say) holds it read-locked, so other threads may read at the same time
// and a writer waits.

#include <memory>
#include <mutex>
#include <shared_mutex>

#include "app_framework/ecs/world.hpp"
#include "app_framework/reflect/type_registry.hpp"

namespace app_framework::reflect {

class AppTypeRegistry {
public:
  struct Read {
    std::shared_lock<std::shared_mutex> lock;
    const TypeRegistry& registry;
  };
  struct Write {
    std::unique_lock<std::shared_mutex> lock;
    TypeRegistry& registry;
  };

  Read read() const { return {std::shared_lock(shared_->mutex), shared_->registry}; }
  Write write() const { return {std::unique_lock(shared_->mutex), shared_->registry}; }

private:
  struct Shared {
    std::shared_mutex mutex;
    TypeRegistry registry;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

/// The world's AppTypeRegistry: made when absent and filled from the static list
/// (TypeRegistry::register_static_types); an existing one is returned as it is.
AppTypeRegistry& init_type_registry(ecs::World& world);

}  // namespace app_framework::reflect

TARVEN_TYPE_NAME(app_framework::reflect::AppTypeRegistry, "app_framework::reflect::AppTypeRegistry");
