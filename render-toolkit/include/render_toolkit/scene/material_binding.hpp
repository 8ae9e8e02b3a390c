#pragma once

// The material of a mesh drawn for several worlds: one for all (`Shared`) or one per
// world index (`PerWorld`, at least one).

#include <cstddef>
#include <memory>
#include <variant>
#include <vector>

#include "render_toolkit/shader/boxed_material.hpp"

namespace render_toolkit::scene {

class MaterialBinding {
public:
  struct Shared {
    std::unique_ptr<shader::BoxedMaterialHandle> handle;
  };
  struct PerWorld {
    std::vector<std::unique_ptr<shader::BoxedMaterialHandle>> handles;
  };

  static MaterialBinding shared(std::unique_ptr<shader::BoxedMaterialHandle> handle);
  /// Faults on an empty list or a missing handle.
  static MaterialBinding per_world(std::vector<std::unique_ptr<shader::BoxedMaterialHandle>> handles);

  /// Copies clone the handles (the same assets).
  MaterialBinding(const MaterialBinding& other);
  MaterialBinding& operator=(const MaterialBinding& other);
  MaterialBinding(MaterialBinding&&) noexcept = default;
  MaterialBinding& operator=(MaterialBinding&&) noexcept = default;

  /// A clone of the handle for `world_id`. A `PerWorld` list shorter than `world_id` + 1
  /// logs "PerWorld material binding out of range: world_id={}, count={}, falling back
  /// to first" and gives its first entry.
  std::unique_ptr<shader::BoxedMaterialHandle> resolve(std::size_t world_id) const;

  const std::variant<Shared, PerWorld>& value() const { return value_; }

private:
  explicit MaterialBinding(std::variant<Shared, PerWorld> value) : value_(std::move(value)) {}
  std::variant<Shared, PerWorld> value_;
};

}  // namespace render_toolkit::scene
