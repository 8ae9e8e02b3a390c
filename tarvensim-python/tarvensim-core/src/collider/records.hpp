#pragma once

// The collider record classes of `tarvensim.low`: Collider, CollisionMask,
// ColliderBound, ConvexHull and HullPlane.

#include "low/records.hpp"

namespace tarvensim_python::collider {

TARVENSIM_LOW_RECORD(ColliderRecord);
TARVENSIM_LOW_RECORD(CollisionMaskRecord);
TARVENSIM_LOW_RECORD(ColliderBoundRecord);
TARVENSIM_LOW_RECORD(ConvexHullRecord);
TARVENSIM_LOW_RECORD(HullPlaneRecord);

}  // namespace tarvensim_python::collider
