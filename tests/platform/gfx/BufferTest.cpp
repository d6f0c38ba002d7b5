// Vertex and index buffer locks, and the draw checks against the bound buffers.
#include <gtest/gtest.h>

#include "platform/gfx/RecordingDevice.h"

using namespace plat;

namespace {

// Checks which buffer locks and draws a device accepts, using a device that also records the calls
// it passes on. Buffers are created from the device, locked by byte range, and bound together with
// a vertex layout before a draw. A draw is accepted only if its vertices, and its indices where it
// has them, fit the data supplied. Refusals show up as null pointers or false results, so most
// tests pair a call that just fits with one that is just too large.
TEST(Buffers, LockRangesAreChecked) {
  RecordingDevice d;
  auto vb = d.CreateVertexBuffer(100, USAGE_NONE, GfxPool::Managed);
  // A size of 0 is accepted at any offset tried within the buffer, but not past its end. In the
  // last case offset plus size wraps round to 1 in 32 bits, so a plain comparison of the sum with
  // 100 would let it through.
  struct {
    unsigned offset, size;
    bool ok;
  } cases[] = {{0, 0, true},    {0, 100, true},  {40, 60, true},  {40, 0, true},          {99, 1, true},
               {0, 101, false}, {60, 41, false}, {101, 0, false}, {4294967295u, 2, false}};
  for (const auto& c : cases) {
    void* p = vb->Lock(c.offset, c.size, LOCK_NONE);
    EXPECT_EQ(p != nullptr, c.ok) << c.offset << "+" << c.size;
    // A lock left open would make the next case fail for the wrong reason.
    if (p) { EXPECT_TRUE(vb->Unlock()); }
  }
  EXPECT_FALSE(vb->Unlock());
  EXPECT_EQ(d.CreateVertexBuffer(0, USAGE_NONE, GfxPool::Managed), nullptr);
}

TEST(Buffers, ALockedBufferCannotBeLockedOrDrawn) {
  RecordingDevice d;
  // Room for exactly three 16-byte vertices, one triangle, so the lock is the only reason for the
  // first draw to be refused.
  auto vb = d.CreateVertexBuffer(48, USAGE_NONE, GfxPool::Managed);
  ASSERT_NE(vb->Lock(0, 0, LOCK_NONE), nullptr);
  EXPECT_EQ(vb->Lock(0, 0, LOCK_NONE), nullptr);
  d.SetFVF(FVF_XYZ | FVF_DIFFUSE);
  d.SetStreamSource(vb.get(), 0, 16);
  EXPECT_FALSE(d.DrawPrimitive(PrimitiveType::TriangleList, 0, 1));
  vb->Unlock();
  EXPECT_TRUE(d.DrawPrimitive(PrimitiveType::TriangleList, 0, 1));
}

TEST(Buffers, DiscardAndNoOverwriteLocksReachTheBackend) {
  RecordingDevice d;
  auto ring = d.CreateVertexBuffer(12288, USAGE_DYNAMIC | USAGE_WRITEONLY, GfxPool::Default);
  ASSERT_NE(ring->Lock(0, 300 * 24, LOCK_DISCARD), nullptr);
  ring->Unlock();
  // Starts at byte 7200, right where the first lock ended, as suits a lock that promises not to
  // touch data already written.
  ASSERT_NE(ring->Lock(300 * 24, 100 * 24, LOCK_NOOVERWRITE), nullptr);
  ring->Unlock();
  EXPECT_EQ(d.CountCalls("LockVertexBuffer 0 7200 discard"), 1);
  EXPECT_EQ(d.CountCalls("LockVertexBuffer 7200 2400 nooverwrite"), 1);
}

TEST(Buffers, DrawsStayInsideTheBoundVertices) {
  RecordingDevice d;
  auto vb = d.CreateVertexBuffer(24 * 10, USAGE_NONE, GfxPool::Managed);  // ten 24-byte vertices
  d.SetFVF(FVF_XYZ | FVF_DIFFUSE | FVF_TEX1);
  // A list needs 3 vertices per triangle, a strip the count plus 2, and a line strip the count
  // plus 1. Eight strip triangles use all ten vertices and nine would need an eleventh. An offset
  // of 24 bytes skips one vertex, leaving nine for eight lines. Drawing nothing is refused as
  // well.
  struct {
    PrimitiveType type;
    unsigned offset, start, count;
    bool ok;
  } cases[] = {{PrimitiveType::TriangleList, 0, 0, 3, true},  {PrimitiveType::TriangleList, 0, 2, 3, false},
               {PrimitiveType::TriangleStrip, 0, 0, 8, true}, {PrimitiveType::TriangleStrip, 0, 0, 9, false},
               {PrimitiveType::LineStrip, 24, 0, 8, true},    {PrimitiveType::LineStrip, 24, 0, 9, false},
               {PrimitiveType::PointList, 0, 9, 1, true},     {PrimitiveType::PointList, 0, 10, 1, false},
               {PrimitiveType::TriangleList, 0, 0, 0, false}};
  for (const auto& c : cases) {
    d.SetStreamSource(vb.get(), c.offset, 24);
    EXPECT_EQ(d.DrawPrimitive(c.type, c.start, c.count), c.ok)
        << PrimitiveName(c.type) << " offset " << c.offset << " start " << c.start << " count " << c.count;
  }
  d.SetStreamSource(nullptr, 0, 0);
  EXPECT_FALSE(d.DrawPrimitive(PrimitiveType::TriangleList, 0, 1));
  // Binds the buffer again so that the missing layout is the only thing wrong with the next draw.
  d.SetStreamSource(vb.get(), 0, 24);
  d.SetFVF(0);
  EXPECT_FALSE(d.DrawPrimitive(PrimitiveType::TriangleList, 0, 1));  // no layout
}

TEST(Buffers, IndexedDrawsStayInsideBothBuffers) {
  RecordingDevice d;
  auto vb = d.CreateVertexBuffer(32 * 4, USAGE_NONE, GfxPool::Managed);
  auto ib = d.CreateIndexBuffer(6 * 2, USAGE_NONE, GfxFormat::Index16, GfxPool::Managed);
  auto decl = d.CreateVertexDeclaration(StandardDeclElements(4));
  d.SetVertexDeclaration(decl.get());
  d.SetStreamSource(vb.get(), 0, 32);
  EXPECT_FALSE(d.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2));  // no indices bound
  d.SetIndices(ib.get());
  EXPECT_TRUE(d.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2));
  // Two triangles from index 3 would read up to index 8, but the buffer ends at 5.
  EXPECT_FALSE(d.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 3, 2));  // past the indices
  // A base of 1 shifts the range of four vertices to 1 through 4, and the last one is 3. A base of
  // -1 would begin before the buffer.
  EXPECT_FALSE(d.DrawIndexedPrimitive(PrimitiveType::TriangleList, 1, 0, 4, 0, 2));  // past the vertices
  EXPECT_FALSE(d.DrawIndexedPrimitive(PrimitiveType::TriangleList, -1, 0, 4, 0, 2));
  EXPECT_FALSE(d.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 0, 0, 2));  // no vertex range
  // Two refused draws had these same arguments, so a count of 1 shows that refusals are not passed
  // on.
  EXPECT_EQ(d.CountCalls("DrawIndexedPrimitive TriangleList 0 0 6"), 1);
  EXPECT_EQ(d.CreateIndexBuffer(12, USAGE_NONE, GfxFormat::A8R8G8B8, GfxPool::Managed), nullptr);
}

TEST(Buffers, MemoryDrawsCheckTheirIndices) {
  RecordingDevice d;
  d.SetFVF(FVF_XYZ | FVF_DIFFUSE);
  float verts[4 * 4] = {};
  uint16_t good[6] = {0, 1, 2, 2, 1, 3};
  // Index 4 is one past the four vertices given. The index values themselves are checked here, not
  // just how many there are.
  uint16_t bad[6] = {0, 1, 2, 2, 1, 4};
  EXPECT_TRUE(d.DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 4, 2, good, GfxFormat::Index16, verts, 16));
  EXPECT_FALSE(d.DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 4, 2, bad, GfxFormat::Index16, verts, 16));
  // Position and colour take 16 bytes, so a stride of 12 would make the vertices overlap.
  EXPECT_FALSE(d.DrawPrimitiveUP(PrimitiveType::LineStrip, 1, verts, 12));  // stride below the layout
  EXPECT_TRUE(d.DrawPrimitiveUP(PrimitiveType::LineStrip, 1, verts, 16));
  EXPECT_EQ(d.GetStreamSource(), nullptr);
}

}  // namespace
