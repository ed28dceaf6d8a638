/*
 * Builds and combines 4x4 float matrices for column vectors. Storage is column by column: at(c,
 * row) takes the column first, and a translation sits in m[12] to m[14]. The projections and
 * look_at share a right-handed view space in which the camera looks along -z, and depth ends up in
 * -1 to 1.
 */
#include "framework/math.h"

namespace framework {

Mat4 Mat4::identity() {
  // Only the diagonal is set, so this relies on a new Mat4 being all zero, as do scale and the
  // projections.
  Mat4 r;
  r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
  return r;
}

Mat4 Mat4::translation(float x, float y, float z) {
  Mat4 r = identity();
  r.m[12] = x;
  r.m[13] = y;
  r.m[14] = z;
  return r;
}

Mat4 Mat4::scale(float x, float y, float z) {
  Mat4 r;
  r.m[0] = x;
  r.m[5] = y;
  r.m[10] = z;
  r.m[15] = 1.0f;
  return r;
}

// The angle is in radians and turns x towards y: a quarter turn takes (1, 0) to (0, 1).
Mat4 Mat4::rotation_z(float a) {
  Mat4 r = identity();
  float s = std::sin(a), c = std::cos(a);
  r.m[0] = c;
  r.m[1] = s;
  r.m[4] = -s;
  r.m[5] = c;
  return r;
}

// Maps the box to -1..1 on each axis, z = -near going to -1 and z = -far to 1. With left 0 and
// right 800, m[0] is 0.0025 and m[12] is -1, so x = 800 lands on 1. Bottom 600 and top 0 make y
// grow downwards. Opposite bounds must differ, or the division is by zero.
Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float near, float far) {
  float rcp_w = 1.0f / (right - left);
  float rcp_h = 1.0f / (top - bottom);
  float rcp_d = 1.0f / (near - far);
  Mat4 r;
  r.m[0] = rcp_w + rcp_w;
  r.m[5] = rcp_h + rcp_h;
  r.m[10] = rcp_d + rcp_d;
  r.m[12] = -(left + right) * rcp_w;
  r.m[13] = -(top + bottom) * rcp_h;
  r.m[14] = (far + near) * rcp_d;
  r.m[15] = 1.0f;
  return r;
}

// fovy is the full vertical angle in radians; at a quarter turn f is 1.
Mat4 Mat4::perspective(float fovy, float aspect, float near, float far) {
  float f = 1.0f / std::tan(0.5f * fovy);
  float rcp_d = 1.0f / (near - far);
  Mat4 r;
  r.m[0] = f / aspect;
  r.m[5] = f;
  r.m[10] = (near + far) * rcp_d;
  // Puts -z into w, so the later divide by w shrinks distant things. At z = -near the depth comes
  // to -near / near = -1.
  r.m[11] = -1.0f;
  r.m[14] = 2.0f * near * far * rcp_d;
  return r;
}

namespace {
Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The vector must not be zero, as its length is the divisor.
Vec3 normalize(Vec3 a) {
  float l = std::sqrt(dot(a, a));
  return {a.x / l, a.y / l, a.z / l};
}
}  // namespace

// eye and target must differ and up must not be parallel to the line between them, or normalize
// gets a zero vector.
Mat4 Mat4::look_at(Vec3 eye, Vec3 target, Vec3 up) {
  Vec3 f = normalize(sub(target, eye));
  Vec3 s = normalize(cross(f, up));
  // Already of unit length, since s and f are unit vectors at right angles.
  Vec3 u = cross(s, f);
  Mat4 r = identity();
  r.at(0, 0) = s.x;
  r.at(1, 0) = s.y;
  r.at(2, 0) = s.z;
  r.at(0, 1) = u.x;
  r.at(1, 1) = u.y;
  r.at(2, 1) = u.z;
  // Forward becomes -z: a target 5 units ahead of the eye ends up at z = -5.
  r.at(0, 2) = -f.x;
  r.at(1, 2) = -f.y;
  r.at(2, 2) = -f.z;
  // These three move the eye to the origin after the rotation.
  r.at(3, 0) = -dot(s, eye);
  r.at(3, 1) = -dot(u, eye);
  r.at(3, 2) = dot(f, eye);
  return r;
}

// In a * b, b is applied to a vector first and a second.
Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(k, row) * o.at(c, k);
      r.at(c, row) = s;
    }
  return r;
}

Vec4 Mat4::operator*(Vec4 v) const {
  float in[4] = {v.x, v.y, v.z, v.w};
  float out[4];
  for (int row = 0; row < 4; ++row) {
    float s = 0;
    for (int k = 0; k < 4; ++k) s += at(k, row) * in[k];
    out[row] = s;
  }
  return {out[0], out[1], out[2], out[3]};
}

Mat4 Mat4::inverse() const {
  // Cofactor expansion (general 4x4 inverse).
  const float* a = m.data();
  // Filled with the adjugate, the cofactors already transposed, so dividing by the determinant
  // finishes the inverse.
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Reuses the cofactors: the first column of the matrix times the first row of the adjugate.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  // A singular matrix gives the zero matrix, not an error. The test is exact, so a nearly singular
  // one still goes through, with very large entries.
  if (det == 0.0f) return r;
  float inv_det = 1.0f / det;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * inv_det;
  return r;
}

}  // namespace framework
