// Per-link scratch arrays of the spatial types come from the object pools, which
// hand out reused vectors grown by value-initialisation: the defaults must be
// defined values (zero vectors and inertias, identity transforms).

#include <vector>

#include <gtest/gtest.h>

#include "spatial_matrices.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"
#include "velkora_math/spatial/spatial_vec.hpp"

namespace {

using namespace spatial_test;
using tarven_utils::mem::object::ObjectPools;
using tarven_utils::mem::object::ObjectPoolsCell;
using velkora_math::spatial::spatial_vec::Force;
using velkora_math::spatial::spatial_vec::SpatialVector;

TEST(PooledDefaults, ReusedVectorsComeBackWithDefaultEntries) {
  ObjectPoolsCell pools;
  {
    auto forces = ObjectPools::take_sized<std::vector<SpatialVector<Force>>>(pools, 4);
    auto transforms = ObjectPools::take_sized<std::vector<PluckerTransform>>(pools, 4);
    auto inertias = ObjectPools::take_sized<std::vector<ArticulatedBodyInertia>>(pools, 4);
    for (auto& f : *forces) f.data.setConstant(7.0f);
    for (auto& x : *transforms) x.translation.setConstant(3.0f);
    for (auto& a : *inertias) a.coupling_block.setConstant(5.0f);
  }
  auto forces = ObjectPools::take_sized<std::vector<SpatialVector<Force>>>(pools, 6);
  auto transforms = ObjectPools::take_sized<std::vector<PluckerTransform>>(pools, 6);
  auto inertias = ObjectPools::take_sized<std::vector<ArticulatedBodyInertia>>(pools, 6);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ((*forces)[i], SpatialVector<Force>{});
    EXPECT_EQ((*forces)[i].data, (Eigen::Matrix<float, 6, 1>::Zero()));
    EXPECT_EQ((*transforms)[i].rotation, Eigen::Matrix3f::Identity());
    EXPECT_EQ((*transforms)[i].translation, Eigen::Vector3f::Zero());
    EXPECT_EQ(inertia_matrix((*inertias)[i]), Matrix6::Zero());
  }
}

}  // namespace
