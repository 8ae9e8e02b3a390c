#pragma once

// Every PairWideTest and SdfPairTask specialisation, so that the task table sees
// them all. A tester module adds its header here.

#include "phys_collision/collision_tasks/capsule_capsule_tester.hpp"
#include "phys_collision/collision_tasks/capsule_convex_hull_tester.hpp"
#include "phys_collision/collision_tasks/capsule_cuboid_tester.hpp"
#include "phys_collision/collision_tasks/capsule_cylinder_tester.hpp"
#include "phys_collision/collision_tasks/convex_hull_convex_hull_tester.hpp"
#include "phys_collision/collision_tasks/convex_hull_infinite_plane_tester.hpp"
#include "phys_collision/collision_tasks/cuboid_convex_hull_tester.hpp"
#include "phys_collision/collision_tasks/cuboid_cuboid_tester.hpp"
#include "phys_collision/collision_tasks/cuboid_cylinder_tester.hpp"
#include "phys_collision/collision_tasks/cuboid_infinite_plane_tester.hpp"
#include "phys_collision/collision_tasks/cylinder_convex_hull_tester.hpp"
#include "phys_collision/collision_tasks/cylinder_cylinder_tester.hpp"
#include "phys_collision/collision_tasks/cylinder_infinite_plane_tester.hpp"
#include "phys_collision/collision_tasks/ellipsoid_tester.hpp"
#include "phys_collision/collision_tasks/in_task/capsule_plane.hpp"
#include "phys_collision/collision_tasks/in_task/ellipsoid_plane.hpp"
#include "phys_collision/collision_tasks/in_task/sphere_capsule.hpp"
#include "phys_collision/collision_tasks/in_task/sphere_cuboid.hpp"
#include "phys_collision/collision_tasks/in_task/sphere_plane.hpp"
#include "phys_collision/collision_tasks/in_task/sphere_sphere.hpp"
#include "phys_collision/collision_tasks/in_task/sphere_triangle.hpp"
#include "phys_collision/collision_tasks/sphere_convex_hull_tester.hpp"
#include "phys_collision/collision_tasks/sphere_cylinder_tester.hpp"
