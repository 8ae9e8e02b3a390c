#pragma once

// The service's render image for each client image id. Holding the handle keeps the
// render image alive; a dynamic texture of a launched model also keeps its texture
// name, under which the materials that sample it are indexed.

#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "app_framework/asset/handle.hpp"
#include "app_framework/image/image.hpp"
#include "tarven_render/asset/id.hpp"
#include "tarven_render/asset/image/image.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::asset {

/// Service resource.
class IdAssetMap {
public:
  struct Entry {
    app_framework::asset::Handle<app_framework::image::Image> image;
    /// The dynamic texture this image writes, if it is one.
    std::optional<std::string> dynamic_texture;
  };

  /// Enters `id` → `image`, releasing an older entry under the same id.
  void insert(Id<image::Image> id, app_framework::asset::Handle<app_framework::image::Image> image,
              std::optional<std::string> dynamic_texture = std::nullopt) {
    entries_.insert_or_assign(id, Entry{std::move(image), std::move(dynamic_texture)});
  }
  const Entry* find(Id<image::Image> id) const {
    const auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : &found->second;
  }
  /// Releases the entry; whether there was one.
  bool remove(Id<image::Image> id) { return entries_.erase(id) > 0; }
  std::size_t len() const { return entries_.size(); }

private:
  std::map<Id<image::Image>, Entry> entries_;
};

}  // namespace tarven_render::asset

TARVEN_TYPE_NAME(tarven_render::asset::IdAssetMap, "tarven_render::asset::IdAssetMap");
