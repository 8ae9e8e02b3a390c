#pragma once

// Events the world triggers itself when a component of type C comes and goes:
// OnAdd when an entity gets a C it did not have, OnInsert on every insertion (new or
// replacing), OnRemove before a C is removed (also by despawn), while it can still
// be read.

namespace app_framework::ecs {

template <class C>
struct OnAdd {};
template <class C>
struct OnInsert {};
template <class C>
struct OnRemove {};

}  // namespace app_framework::ecs
