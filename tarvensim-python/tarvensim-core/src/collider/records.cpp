#include "collider/records.hpp"

namespace tarvensim_python::collider {

using low::RecordField;
using low::RecordDecl;

namespace {

constexpr RecordField kCollider[] = {
    {"parent", "Entity: The link or mocap body carrying the collider."},
    {"shape", "int: Runtime shape code (the value of the ColliderShape member)."},
    {"size", "list[float]: Shape dimensions (3 values; unused ones are 0)."},
    {"translation", "list[float]: Position relative to the parent (3 values)."},
    {"rotation", "list[float]: Orientation relative to the parent, quaternion x, y, z, w."},
    {"priority", "int: Collision priority."},
    {"contact_force", "ForceDesc: Contact force model of the material."},
    {"friction", "list[float]: Friction coefficients (slide, spin, roll)."},
    {"mask", "CollisionMask: Collision filtering."},
    {"asset_index", "int: Index of the height field, convex hull or SDF; 0 for the other shapes."},
    {"mesh_scale", "list[float]: Always [1.0, 1.0, 1.0]."},
    {"margin", "float: Distance threshold for detecting contacts."},
    {"gap", "float: Distance band that decides which contacts generate constraints."},
    {"condim", "int: Contact dimensionality of the material."},
    {"force_mix", "float: Mixing weight of the material's force model."},
};
constexpr RecordField kCollisionMask[] = {
    {"group", "int: Collision group bits of the collider."},
    {"collide_with", "int: Groups the collider collides with."},
};
constexpr RecordField kColliderBound[] = {
    {"min", "list[float]: Lower corner (3 values)."},
    {"max", "list[float]: Upper corner (3 values)."},
    {"collider_index", "int: The collider."},
    {"is_plane", "bool: Whether the bound stands for an infinite plane."},
};
constexpr RecordField kConvexHull[] = {
    {"points", "list[list[float]]: The hull vertices [x, y, z]."},
    {"bounding_planes", "list[HullPlane]: One plane per face."},
    {"face_vertex_indices", "list[int]: Vertex indices of all faces, one face after another."},
    {"face_indices_start", "list[int]: Where each face begins in face_vertex_indices."},
    {"center", "list[float]: Centroid of the hull vertices (3 values)."},
    {"volume", "float: Volume of the hull."},
};
constexpr RecordField kHullPlane[] = {
    {"normal", "list[float]: Outward normal (3 values)."},
    {"offset", "float: Offset; the plane is normal . p + offset = 0."},
};

}  // namespace

const RecordDecl ColliderRecord::decl{"Collider", "Collider object representing a collision shape in the scene.",
                                      kCollider};
const RecordDecl CollisionMaskRecord::decl{"CollisionMask", "Collision mask for filtering collisions between groups.",
                                           kCollisionMask};
const RecordDecl ColliderBoundRecord::decl{"ColliderBound", "Represents the bounding box of a collider.",
                                           kColliderBound};
const RecordDecl ConvexHullRecord::decl{"ConvexHull", "Represents a convex hull computed from a set of 3D points.",
                                        kConvexHull};
const RecordDecl HullPlaneRecord::decl{"HullPlane", "Represents a plane that bounds a convex hull.", kHullPlane};

}  // namespace tarvensim_python::collider
