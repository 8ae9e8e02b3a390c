#pragma once

// The image plug-in: the Image asset type, the DefaultImageSampler resource and the
// image loader (image_loader.hpp), whose images asking for the default sampler get
// `default_sampler`. It follows the asset plug-in.

#include "app_framework/app/plugin.hpp"
#include "app_framework/render/sampler_descriptor.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::image {

class ImagePlugin final : public app::Plugin {
public:
  render::SamplerDescriptor default_sampler;

  void build(app::App& app) override;
};

}  // namespace app_framework::image

TARVEN_TYPE_NAME(app_framework::image::ImagePlugin, "app_framework::image::ImagePlugin");
