#pragma once
// The one ring of dynamic vertices every piece of immediate geometry of a frame is written to:
// runs are handed out one after another and the buffer is discarded and restarted when a run no
// longer fits, so nothing waits on vertices drawn earlier in the frame.
#include <memory>

#include "platform/gfx/GfxDevice.h"

namespace DREV {

class Sprite {
 public:
  static constexpr int SpriteBufferSize = 512;  // vertices
  static constexpr int kVertexSize = 24;        // x, y, z, colour, u, v
  static constexpr int kBufferBytes = SpriteBufferSize * kVertexSize;

  // Used count 0 and a new buffer on the device.
  static bool CreateBuffer(plat::GfxDevice& device);
  static void ReleaseBuffer();
  // Room for count vertices; null when count is more than the ring holds or there is no buffer.
  static void* LockVertices(int count, int* first);
  static void Unlock();
  // The ring as stream 0, stride 24.
  static void SetStream();
  static bool DrawStrip(unsigned triangles, unsigned first);
  static bool DrawList(unsigned triangles, unsigned first);
  static int UsedCount();
  static plat::VertexBuffer* Buffer();
};

}  // namespace DREV
