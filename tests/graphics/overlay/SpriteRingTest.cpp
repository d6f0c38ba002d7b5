// The shared sprite ring: where each run starts, which lock it takes, and the ring across device
// loss and shutdown.
#include "../support/GraphicsFixture.h"
#include "graphics/overlay/Sprite.h"

using namespace drevtest;
using DREV::Sprite;

namespace {

class SpriteRingTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    Start();
  }
  // Locks, checks the first vertex and the lock taken, unlocks.
  void Run(int count, int wantFirst, const std::string& wantLock) {
    Device().ClearCalls();
    int first = -1;
    void* p = Sprite::LockVertices(count, &first);
    ASSERT_NE(p, nullptr) << count;
    Sprite::Unlock();
    EXPECT_EQ(first, wantFirst) << count;
    ASSERT_EQ(Device().CountCalls("LockVertexBuffer"), 1);
    for (const std::string& c : Device().Calls()) {
      if (c.rfind("LockVertexBuffer", 0) == 0) { EXPECT_EQ(c, wantLock) << count; }
    }
  }
};

}  // namespace

TEST_F(SpriteRingTest, RunsFollowEachOtherAndRestartWithADiscardWhenOneDoesNotFit) {
  ASSERT_NE(Sprite::Buffer(), nullptr);
  EXPECT_EQ(Sprite::Buffer()->Length(), 12288u);
  EXPECT_EQ(Sprite::Buffer()->Pool(), plat::GfxPool::Default);
  EXPECT_NE(Sprite::Buffer()->Usage() & plat::USAGE_DYNAMIC, 0u);
  Sprite::CreateBuffer(Device());  // a fresh ring: nothing handed out
  struct Step {
    int count, first;
    const char* lock;
  } steps[] = {
      {512, 0, "LockVertexBuffer 0 12288 nooverwrite"},  // the whole ring fits an empty one
      {6, 0, "LockVertexBuffer 0 144 discard"},
      {300, 6, "LockVertexBuffer 144 7200 nooverwrite"},
      {300, 0, "LockVertexBuffer 0 7200 discard"},
      {212, 300, "LockVertexBuffer 7200 5088 nooverwrite"},  // exactly the rest
      {1, 0, "LockVertexBuffer 0 24 discard"},
      {512, 0, "LockVertexBuffer 0 12288 discard"},
  };
  for (const Step& s : steps) Run(s.count, s.first, s.lock);
  EXPECT_EQ(Sprite::UsedCount(), 512);
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(SpriteRingTest, MoreThanTheRingHoldsIsReported) {
  int first = -1;
  EXPECT_EQ(Sprite::LockVertices(513, &first), nullptr);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "Count <= SpriteBufferSize: Bad Buffer Size");
  reports.clear();
}

TEST_F(SpriteRingTest, DrawsComeFromTheRingAsStream0) {
  int first = -1;
  ASSERT_NE(Sprite::LockVertices(6, &first), nullptr);
  Sprite::Unlock();
  Sprite::SetStream();
  EXPECT_EQ(Device().GetStreamSource(), Sprite::Buffer());
  Device().SetFVF(plat::FVF_XYZ | plat::FVF_DIFFUSE | plat::FVF_TEX1);  // x, y, z, colour, u, v
  Device().ClearCalls();
  EXPECT_TRUE(Sprite::DrawList(2, unsigned(first)));
  EXPECT_TRUE(Sprite::DrawStrip(2, unsigned(first)));
  // The device logs vertex counts: two listed triangles take 6, a strip of two 4.
  EXPECT_EQ(Device().CountCalls("DrawPrimitive TriangleList " + std::to_string(first) + " 6"), 1);
  EXPECT_EQ(Device().CountCalls("DrawPrimitive TriangleStrip " + std::to_string(first) + " 4"), 1);
}

TEST_F(SpriteRingTest, ReleasedRingTouchesNothingUntilItIsMadeAgain) {
  int first = -1;
  ASSERT_NE(Sprite::LockVertices(100, &first), nullptr);
  Sprite::Unlock();
  Sprite::SetStream();
  Sprite::ReleaseBuffer();
  EXPECT_EQ(Device().GetStreamSource(), nullptr);
  EXPECT_EQ(Sprite::LockVertices(6, &first), nullptr);
  Sprite::SetStream();
  EXPECT_EQ(Device().GetStreamSource(), nullptr);
  EXPECT_FALSE(Sprite::DrawList(2, 0));
  // After a reset the ring starts over.
  ASSERT_TRUE(Sprite::CreateBuffer(Device()));
  ASSERT_NE(Sprite::LockVertices(6, &first), nullptr);
  Sprite::Unlock();
  EXPECT_EQ(first, 0);
  EXPECT_TRUE(reports.empty()) << reports.front();
}
