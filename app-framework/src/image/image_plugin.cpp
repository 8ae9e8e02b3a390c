#include "app_framework/image/image_plugin.hpp"

#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/image/image_loader.hpp"

namespace app_framework::image {

void ImagePlugin::build(app::App& app) {
  asset::init_asset<Image>(app);
  app.insert_resource(DefaultImageSampler{default_sampler});
  asset::register_asset_loader(app, ImageLoader(default_sampler));
}

}  // namespace app_framework::image
