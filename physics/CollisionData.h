#pragma once
// The contact record sent with "CollideMap" and "CollideObj": where the body is put, the point
// that touches and the normal away from the obstacle. Packed as nine floats, 36 bytes.
#include "DREV/base/TypeCode.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/math/Vector3.h"

namespace DREV {

struct CollisionData {
  Vector3 position;  // the body's corrected position
  Vector3 contact;   // corrected position - radius * normal
  Vector3 normal;    // unit, from the obstacle toward the body
};

template <>
struct ArgumentType<CollisionData> {
  static constexpr uint8_t code = TYPE_COLLISION;
  static bool Write(ArgumentCursor& c, const CollisionData& d) {
    const float f[9] = {d.position.x, d.position.y, d.position.z, d.contact.x, d.contact.y,
                        d.contact.z,  d.normal.x,   d.normal.y,   d.normal.z};
    return c.PushBytes(code, f, kCollisionRecordSize);
  }
  static CollisionData Read(ArgumentCursor& c) {
    float f[9] = {};
    CollisionData d;
    if (!c.PopBytes(f, kCollisionRecordSize)) return d;
    d.position = {f[0], f[1], f[2]};
    d.contact = {f[3], f[4], f[5]};
    d.normal = {f[6], f[7], f[8]};
    return d;
  }
};
static_assert(kCollisionRecordSize == 9 * 4);

}  // namespace DREV
