/*
 * Each function fills one Primitive from plain numbers and returns it by value, so a generator can
 * hand the call straight to Sdf::Add. The material number is the atlas cell the surface is painted
 * from, and the bone number ties it to a joint. Cut wraps the result of another call and turns an
 * added shape into one that is taken away.
 */
#pragma once
// Shorthand for the shape library's primitives.
#include "tools/art/Sdf.h"

namespace drevtools::art {

inline Primitive Sphere(const Vector3& c, float r, int mat, int bone, float blend = 0.08f) {
  Primitive p;
  p.prim = Prim::Sphere, p.a = c, p.r0 = r, p.material = mat, p.bone = bone, p.blend = blend;
  return p;
}
inline Primitive Ellipsoid(const Vector3& c, const Vector3& radii, int mat, int bone, float blend = 0.08f,
                           Quat turn = {}) {
  Primitive p;
  p.prim = Prim::Ellipsoid, p.a = c, p.size = radii, p.material = mat, p.bone = bone, p.blend = blend, p.turn = turn;
  return p;
}
inline Primitive Capsule(const Vector3& a, const Vector3& b, float ra, float rb, int mat, int bone,
                         float blend = 0.06f) {
  Primitive p;
  p.prim = Prim::Capsule, p.a = a, p.b = b, p.r0 = ra, p.r1 = rb, p.material = mat, p.bone = bone, p.blend = blend;
  return p;
}
inline Primitive Box(const Vector3& c, const Vector3& half, float round, int mat, int bone, float blend = 0.05f,
                     Quat turn = {}) {
  Primitive p;
  p.prim = Prim::RoundBox, p.a = c, p.size = half, p.r0 = round, p.material = mat, p.bone = bone, p.blend = blend;
  p.turn = turn;
  return p;
}
// Here and in Cylinder the turn comes before the blend, the reverse of Box and Ellipsoid.
inline Primitive Torus(const Vector3& c, float major, float minor, int mat, int bone, Quat turn = {},
                       float blend = 0.03f) {
  Primitive p;
  p.prim = Prim::Torus, p.a = c, p.size = {major, minor, 0}, p.material = mat, p.bone = bone, p.blend = blend;
  p.turn = turn;
  return p;
}
inline Primitive Cylinder(const Vector3& c, float r, float halfHeight, int mat, int bone, Quat turn = {},
                          float blend = 0.03f) {
  Primitive p;
  p.prim = Prim::Cylinder, p.a = c, p.r0 = r, p.r1 = 0.02f, p.size = {0, halfHeight, 0}, p.material = mat;
  p.bone = bone, p.blend = blend, p.turn = turn;
  return p;
}

// Works on its own copy and replaces the blend of the inner call; place, size, turn, material and
// bone stay as they were.
inline Primitive Cut(Primitive p, float blend = 0.02f) {
  p.op = Op::Subtract;
  p.blend = blend;
  return p;
}

}  // namespace drevtools::art
