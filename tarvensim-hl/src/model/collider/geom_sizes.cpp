/*
 * Copies each geom's size in geom order, so a geom index also indexes this table.
 */
#include "tarvensim_hl/model/collider/geom_sizes.hpp"

namespace tarvensim_hl::model::collider {

GeomSizes::GeomSizes(const apparent::ApparentModel& apparent) {
  sizes.reserve(apparent.geoms.size());
  for (const apparent::ApparentGeometry& geom : apparent.geoms) sizes.push_back(geom.geometry.size);
}

}  // namespace tarvensim_hl::model::collider
