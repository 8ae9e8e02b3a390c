#include "tarvensim_broadphase/interface/world_box_lanes.hpp"

#include <utility>

#include "tarven_utils/x86_lanes.hpp"

namespace tarvensim_broadphase::interface {

namespace {

using P = __m128;

/// Four quaternions, one per lane.
struct Quat {
  P x, y, z, w;
};

/// Four 3-vectors, one per lane.
struct Vec {
  P x, y, z;
};

Vec operator+(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(const Vec& a, P s) { return {a.x * s, a.y * s, a.z * s}; }

Quat quat_across(const std::array<const Eigen::Quaternionf*, 4>& q) {
  P x = _mm_loadu_ps(q[0]->coeffs().data());
  P y = _mm_loadu_ps(q[1]->coeffs().data());
  P z = _mm_loadu_ps(q[2]->coeffs().data());
  P w = _mm_loadu_ps(q[3]->coeffs().data());
  _MM_TRANSPOSE4_PS(x, y, z, w);
  return {x, y, z, w};
}

/// Four 3-vectors from the first three of four floats at each address, one vector
/// per lane.
Vec rows_across(const std::array<const float*, 4>& at, int first_row) {
  P r0 = _mm_loadu_ps(at[0]);
  P r1 = _mm_loadu_ps(at[1]);
  P r2 = _mm_loadu_ps(at[2]);
  P r3 = _mm_loadu_ps(at[3]);
  _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
  return first_row == 0 ? Vec{r0, r1, r2} : Vec{r1, r2, r3};
}

/// Four translations, each loaded with the member after it in its record (a
/// collider's priority): the fourth row of the transpose is dropped.
Vec translations_across(const std::array<const Eigen::Vector3f*, 4>& v) {
  return rows_across({v[0]->data(), v[1]->data(), v[2]->data(), v[3]->data()}, 0);
}

/// Four transforms' translations, each loaded with the rotation's last entry before
/// it (a transform's last member has no float after it): the first row is dropped.
Vec translations_across(const std::array<const velkora_math::spatial::transform::PluckerTransform*, 4>& x) {
  static_assert(sizeof(velkora_math::spatial::transform::PluckerTransform) == 12 * sizeof(float));
  const auto before = [&](std::size_t k) { return x[k]->translation.data() - 1; };
  return rows_across({before(0), before(1), before(2), before(3)}, 1);
}

/// The minima and maxima of four boxes, each read in two loads within the box: its
/// first four floats (min, max x) and its last four (min z, max).
std::pair<Vec, Vec> boxes_across(const std::array<const Aabb3*, 4>& b) {
  static_assert(sizeof(Aabb3) == 6 * sizeof(float));
  const auto floats = [&](std::size_t k) { return reinterpret_cast<const float*>(b[k]); };
  return {rows_across({floats(0), floats(1), floats(2), floats(3)}, 0),
          rows_across({floats(0) + 2, floats(1) + 2, floats(2) + 2, floats(3) + 2}, 1)};
}

/// a·b as Eigen's SSE quaternion product forms it: x = (a_x b_w − a_z b_y) + (a_y b_z + a_w b_x),
/// y and z alike, w = (a_w b_w − a_x b_x) + −(a_z b_z + a_y b_y).
Quat product(const Quat& a, const Quat& b) {
  return {(a.x * b.w - a.z * b.y) + (a.y * b.z + a.w * b.x), (a.y * b.w - a.x * b.z) + (a.z * b.x + a.w * b.y),
          (a.z * b.w - a.y * b.x) + (a.x * b.y + a.w * b.z),
          (a.w * b.w - a.x * b.x) + _mm_xor_ps(_mm_set1_ps(-0.0f), a.z * b.z + a.y * b.y)};
}

/// `rotate(q, v)` lane by lane. Always inline: out of line, quaternion and vector go to
/// the stack and the result comes back through memory, twice a pass.
[[gnu::always_inline]] inline Vec rotate(const Quat& q, const Vec& v) {
  P u0 = q.y * v.z - q.z * v.y;
  P u1 = q.z * v.x - q.x * v.z;
  P u2 = q.x * v.y - q.y * v.x;
  u0 += u0;
  u1 += u1;
  u2 += u2;
  return {v.x + q.w * u0 + (q.y * u2 - q.z * u1), v.y + q.w * u1 + (q.z * u0 - q.x * u2),
          v.z + q.w * u2 + (q.x * u1 - q.y * u0)};
}

/// |R(q)|·h with R as Eigen's toRotationMatrix forms it and each row summed in the
/// order of Eigen's fixed-size product, |r₀|h₀ + (|r₁|h₁ + |r₂|h₂).
Vec reach(const Quat& q, const Vec& h) {
  const P one = _mm_set1_ps(1.0f);
  const P two = _mm_set1_ps(2.0f);
  const P tx = two * q.x, ty = two * q.y, tz = two * q.z;
  const P twx = tx * q.w, twy = ty * q.w, twz = tz * q.w;
  const P txx = tx * q.x, txy = ty * q.x, txz = tz * q.x;
  const P tyy = ty * q.y, tyz = tz * q.y, tzz = tz * q.z;
  const auto abs = [](P v) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), v); };
  const auto row = [&](P r0, P r1, P r2) { return abs(r0) * h.x + (abs(r1) * h.y + abs(r2) * h.z); };
  return {row(one - (tyy + tzz), txy - twz, txz + twy), row(txy + twz, one - (txx + tzz), tyz - twx),
          row(txz - twy, tyz + twx, one - (txx + tyy))};
}

/// Lanes whose six coordinates are all finite (x − x is 0 exactly then), as bits.
int finite_lanes(const Vec& lo, const Vec& hi) {
  const P zero = _mm_setzero_ps();
  const auto finite = [&](P v) { return _mm_cmpeq_ps(v - v, zero); };
  const P all = _mm_and_ps(_mm_and_ps(_mm_and_ps(finite(lo.x), finite(lo.y)), _mm_and_ps(finite(lo.z), finite(hi.x))),
                           _mm_and_ps(finite(hi.y), finite(hi.z)));
  return _mm_movemask_ps(all);
}

}  // namespace

void WorldBoxLanes::place_in_packets() {
  // Lanes past the queued ones repeat the first: formed, never written.
  std::array<const Lane*, 4> l;
  for (std::size_t k = 0; k < l.size(); ++k) l[k] = &lanes_[k < count_ ? k : 0];
  const auto each = [&](auto member) { return std::array{member(*l[0]), member(*l[1]), member(*l[2]), member(*l[3])}; };

  const Quat owner_q = quat_across(each([](const Lane& a) { return a.owner_rotation; }));
  const Vec owner_t = translations_across(each([](const Lane& a) { return a.owner_transform; }));
  const Quat local_q = quat_across(each([](const Lane& a) { return &a.collider->rotation; }));
  const Vec local_t = translations_across(each([](const Lane& a) { return &a.collider->translation; }));
  const auto [lo, hi] = boxes_across(each([](const Lane& a) { return a.box; }));

  // The world pose owner ∘ local (Pose::operator*), then place_box.
  const Quat q = product(owner_q, local_q);
  const Vec t = owner_t + rotate(owner_q, local_t);
  const P half = _mm_set1_ps(0.5f);
  const Vec center = t + rotate(q, (lo + hi) * half);
  const Vec e = reach(q, (hi - lo) * half);
  const Vec min = center - e;
  const Vec max = center + e;

  // Back to one box per lane: (min x, y, z, max x) and (max y, z) of each.
  P heads[4] = {min.x, min.y, min.z, max.x};
  _MM_TRANSPOSE4_PS(heads[0], heads[1], heads[2], heads[3]);
  const P tails[2] = {_mm_unpacklo_ps(max.y, max.z), _mm_unpackhi_ps(max.y, max.z)};
  const int finite = finite_lanes(min, max);
  static_assert(sizeof(Aabb3) == 6 * sizeof(float));
  for (std::size_t k = 0; k < count_; ++k) {
    ColliderWorldBound& out = *lanes_[k].out;
    out.kind = ColliderWorldBound::Kind::Finite;
    out.usable = ((finite >> k) & 1) != 0;
    float* box = reinterpret_cast<float*>(&out.aabb);
    _mm_storeu_ps(box, heads[k]);
    auto* tail = reinterpret_cast<__m64*>(box + 4);
    if (k % 2 == 0) {
      _mm_storel_pi(tail, tails[k / 2]);
    } else {
      _mm_storeh_pi(tail, tails[k / 2]);
    }
    out.pose = Pose{};
  }
  count_ = 0;
}

}  // namespace tarvensim_broadphase::interface
