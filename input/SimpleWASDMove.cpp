#include "input/SimpleWASDMove.h"

#include "DREV/cog/Cog.h"
#include "DREV/cog/CompID.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
#include "input/IODrev.h"

namespace DREV {

void SimpleWASDMove(Cog* cog) {
  IODrev* io = IODrev::Instance();
  if (!cog || !io || Console::Instance().InputActive()) return;
  auto* positional = static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL));
  if (!positional) return;

  // The forward axis (0, 0, -1) turned by the orientation; side = forward x (0, 1, 0).
  const Vector3 f = positional->FnGetDirection();
  const Vector3 side{-f.z, 0, f.x};
  Vector3 p = positional->Position;
  // Opposite keys together: W wins over S, D over A.
  if (io->IsKeyDown("W"))
    p = {p.x + f.x, p.y + f.y, p.z + f.z};
  else if (io->IsKeyDown("S"))
    p = {p.x - f.x, p.y - f.y, p.z - f.z};
  if (io->IsKeyDown("D"))
    p = {p.x - side.x, p.y, p.z - side.z};
  else if (io->IsKeyDown("A"))
    p = {p.x + side.x, p.y, p.z + side.z};
  positional->SetPosition(p.x, p.y, p.z);
}

}  // namespace DREV
