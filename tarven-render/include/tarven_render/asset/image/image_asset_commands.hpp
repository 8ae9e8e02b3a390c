#pragma once

// Client images on the service: a creation makes a render image and enters it in the
// IdAssetMap, an update rewrites that render image in place (so every holder sees the
// new pixels) and touches the materials sampling it, a removal releases the entry.

#include "tarven_render/asset/asset_commands.hpp"
#include "tarven_render/asset/id.hpp"
#include "tarven_render/asset/image/image.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::asset {

template <>
class CreateAsset<image::Image> final : public RenderAssetCommand {
public:
  CreateAsset(image::Image image, Id<image::Image> id) : image_(std::move(image)), id_(id) {}
  void apply(app_framework::ecs::World& world) && override;
  const image::Image& image() const { return image_; }
  Id<image::Image> id() const { return id_; }

private:
  image::Image image_;
  Id<image::Image> id_;
};

template <>
class UpdateAsset<image::Image> final : public RenderAssetCommand {
public:
  UpdateAsset(image::Image image, Id<image::Image> id) : image_(std::move(image)), id_(id) {}
  /// Warns and changes nothing when the id has no render image or the image no pixels.
  void apply(app_framework::ecs::World& world) && override;
  const image::Image& image() const { return image_; }
  Id<image::Image> id() const { return id_; }

private:
  image::Image image_;
  Id<image::Image> id_;
};

template <>
class RemoveAsset<image::Image> final : public RenderAssetCommand {
public:
  explicit RemoveAsset(Id<image::Image> id) : id_(id) {}
  /// Warns "Try to remove a asset with invalid id {}" for an unknown id.
  void apply(app_framework::ecs::World& world) && override;
  Id<image::Image> id() const { return id_; }

private:
  Id<image::Image> id_;
};

}  // namespace tarven_render::asset
