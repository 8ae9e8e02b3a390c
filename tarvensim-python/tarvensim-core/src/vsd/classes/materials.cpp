// The Python classes of materials and textures, compiled once here.

#include "vsd/class_machinery.hpp"
#include "vsd/integrator_method.hpp"

namespace tarvensim_python::vsd {

using namespace velkora_scene_descriptor;

VSD_ENUM_CLASS(visuals::MaterialRole)
VSD_RECORD_CLASS(visuals::Layer)
VSD_ENUM_CLASS(visuals::TexcoordOrigin)
VSD_ENUM_CLASS(visuals::AlphaMode)
VSD_RECORD_CLASS(visuals::Material)
VSD_ENUM_CLASS(visuals::Mark)
VSD_RECORD_CLASS(visuals::BuildinAttr)
VSD_RECORD_CLASS(visuals::DynamicTextureDesc)
VSD_ENUM_CLASS(visuals::TextureSource)
VSD_ENUM_CLASS(visuals::TextureType)
VSD_ENUM_CLASS(visuals::ColorSpace)
VSD_ENUM_CLASS(visuals::SkyboxLayout)
VSD_RECORD_CLASS(visuals::Texture)

}  // namespace tarvensim_python::vsd
