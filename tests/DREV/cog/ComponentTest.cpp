// Components on cogs: attach, lookup by CompID, the Positional component and cog serialization.
#include <gtest/gtest.h>

#include <set>

#include <cmath>

#include "../CogTestSupport.h"
#include "DREV/cog/Positional.h"
#include "DREV/cog/QTree.h"
#include "DREV/stream/BinaryWriter.h"
#include "DREV/stream/XMLWriter.h"
#include "common/TempDir.h"

using namespace DREV;
using namespace cogtest;

namespace {

// Covers components as parts of a cog: how they are attached and found by CompID, what the
// Positional component computes, and what a cog writes to XML and binary. Cogs are built from
// small composers made in the test, then reached through component pointers or through named
// functions, whose arguments and answers share one argument buffer. The last test stands apart and
// fixes the table of component numbers to type names. Files are written in a temporary working
// folder, so the bare file names resolve there.
Positional* PosOf(Cog* c) { return static_cast<Positional*>(c->GetComponent(COMP_POSITIONAL)); }

// Calls a function that takes no arguments and returns its answer. The function writes the answer
// into the same buffer it was called with, so T must be the type it really writes.
template <class T>
T CallFor(Cog* cog, const char* name) {
  ArgumentCursor args = ArgumentBuffer::Acquire();
  cog->CallFunction(name, args);
  // The answer was written from the beginning of the buffer, so the cursor goes back there before
  // reading.
  args.SeekStart();
  return args.Pop<T>();
}

}  // namespace

TEST(ComponentAttach, PositionalIsFoundWhateverItsPlaceAndNoneWithout) {
  CleanCogs clean;
  // The Positional comes second, after the probe that asks for it, so the link cannot depend on
  // the order of the components.
  MakeComposer("CAWith", {{kProbeID, &Probes()}, {COMP_POSITIONAL, &PositionalFactory::Instance()}});
  MakeComposer("CAWithout", {{kProbeID, &Probes()}});
  Cog* with = CogManager::Instance().Create("CAWith");
  Cog* without = CogManager::Instance().Create("CAWithout");
  EXPECT_EQ(with->GetComponent(kProbeID)->GetPositional(), PosOf(with));
  EXPECT_EQ(with->GetComponent(kProbeID)->GetOwner(), with);
  EXPECT_EQ(without->GetComponent(kProbeID)->GetPositional(), nullptr);
  EXPECT_EQ(with->GetTypeName(), with->GetArchetypeName());
}

TEST(ComponentAttach, SameCompIDTwiceMakesBothAndLookupGivesTheLater) {
  CleanCogs clean;
  MakeComposer("CATwice", {{kProbeID, &Probes()}, {kProbeID, &Probes()}});
  Cog* cog = CogManager::Instance().Create("CATwice");
  ASSERT_EQ(cog->GetComponentCount(), 2u);
  // Lookup by ID reaches only the later of the two; the earlier one can still be had by its index.
  EXPECT_EQ(cog->GetComponent(kProbeID), cog->GetComponentAt(1));
  cog->Destroy();
  CogManager::Instance().DestroyQueued();
  // Both probes are destroyed with the cog, including the one that lookup by ID does not give.
  EXPECT_EQ(Events(), (std::vector<std::string>{"~Probe probe", "~Probe probe"}));
}

TEST(ComponentPositional, NamedFunctionsStoreAndAnswer) {
  CleanCogs clean;
  MakeComposer("CPFns", {{COMP_POSITIONAL, &PositionalFactory::Instance()}});
  Cog* cog = CogManager::Instance().Create("CPFns");
  Quat odd{2, 0, 3, 0};  // not of unit length: stored as given
  ArgumentCursor set = ArgumentBuffer::AcquireWith(odd);
  cog->CallFunction("SetOrientation", set);
  Quat got = CallFor<Quat>(cog, "GetOrientation");
  // Compared exactly: normalizing would have divided the parts by the length, the square root of
  // 13.
  EXPECT_EQ(got.w, 2);
  EXPECT_EQ(got.y, 3);
  ArgumentCursor reset = ArgumentBuffer::Acquire();
  cog->CallFunction("ResetPosition", reset);
  Vector3 forward = CallFor<Vector3>(cog, "GetDirection");
  // ResetPosition undoes the odd orientation as well, and an unturned cog looks along negative z.
  EXPECT_NEAR(forward.z, -1, 1e-6);
  // Directions to set and read back, all of unit length (0.36 + 0.64 = 1 for the third). The
  // second is the exact opposite of the resting direction, where the axis to turn about is not
  // unique, and the last points straight up.
  struct Dir {
    Vector3 d;
  } dirs[] = {{{1, 0, 0}}, {{0, 0, 1}}, {{0.6f, 0, -0.8f}}, {{0, 1, 0}}};
  for (const Dir& c : dirs) {
    ArgumentCursor a = ArgumentBuffer::AcquireWith(c.d);
    cog->CallFunction("SetDirection", a);
    Vector3 back = CallFor<Vector3>(cog, "GetDirection");
    EXPECT_NEAR(back.x, c.d.x, 1e-4);
    EXPECT_NEAR(back.y, c.d.y, 1e-4);
    EXPECT_NEAR(back.z, c.d.z, 1e-4);
  }
  ArgumentCursor pos = ArgumentBuffer::AcquireWith(Vector3{4, 5, 6});
  cog->CallFunction("SetPosition", pos);
  EXPECT_FLOAT_EQ(CallFor<Vector3>(cog, "GetPosition").y, 5);
}

TEST(ComponentPositional, IntersectionByBoundingKinds) {
  Positional a, b;
  a.SetRadius(1);
  b.SetRadius(1);
  // Centres 2 apart with radii 1 + 1: the distance equals the sum, and for two spheres that is not
  // yet a hit.
  b.Position = {2, 0, 0};
  EXPECT_FALSE(Positional::Intersects(a, b));  // touching spheres
  b.Position = {1.9f, 0, 0};
  EXPECT_TRUE(Positional::Intersects(a, b));
  a.BoundingType = b.BoundingType = 1;
  // The box is given relative to Position, so moving b below moves its box with it.
  a.SetLocalBox({{0, 0, 0}, {1, 1, 1}});
  b.SetLocalBox({{0, 0, 0}, {1, 1, 1}});
  // The boxes span 0 to 1 and 1 to 2 in x and share a face. Unlike spheres, boxes count touching
  // as a hit.
  b.Position = {1, 0, 0};
  EXPECT_TRUE(Positional::Intersects(a, b));  // touching boxes
  b.Position = {1.01f, 0, 0};
  EXPECT_FALSE(Positional::Intersects(a, b));
  b.BoundingType = 0;
  b.SetRadius(0.5f);
  // The nearest point of the box is at x = 1, exactly one radius (0.5) from the centre, and this
  // mixed case counts touching as a hit too.
  b.Position = {1.5f, 0.5f, 0.5f};
  EXPECT_TRUE(Positional::Intersects(a, b));
  // Swapped arguments must give the same answer, since the two kinds differ.
  EXPECT_TRUE(Positional::Intersects(b, a));
  b.Position = {1.6f, 0.5f, 0.5f};
  EXPECT_FALSE(Positional::Intersects(a, b));
}

TEST(ComponentPositional, CreateAtFilesTheCogAtItsNewPlace) {
  CleanCogs clean;
  AssertSpy asserts;
  QTree tree;
  // The depth is chosen before the tree is built.
  ASSERT_TRUE(tree.SetDepth(5));
  tree.BuildTree(1024);
  MakeComposer("CPAt", {{COMP_POSITIONAL, &PositionalFactory::Instance()}});
  Cog* cog = CogManager::Instance().CreateAt("CPAt", Vector3{100, 0, 700});
  ASSERT_NE(cog, nullptr);
  Positional* p = PosOf(cog);
  EXPECT_TRUE(p->Filed);
  // Depth 5 splits 1024 into 32 cells of 32 units each way: 100 / 32 gives column 3 and 700 / 32
  // gives row 21.
  EXPECT_EQ(p->TreeNode, tree.GetNode(5, 3, 21));
  // The cog must not be left at the node of the origin, as it would be if it were filed before it
  // was moved.
  EXPECT_TRUE(tree.GetNode(5, 0, 0)->objects.empty());
  EXPECT_EQ(CogManager::Instance().CreateAt("NoSuchThing", Vector3{}), nullptr);
  ASSERT_EQ(asserts.reports.size(), 1u);
  EXPECT_EQ(asserts.reports[0], "cog !=0 | Failed to Create Positional Cog");
  cog->Destroy();
  CogManager::Instance().DestroyQueued();
  // Deleting the cog also takes it out of its tree node, so the tree keeps no pointer to it.
  EXPECT_TRUE(tree.GetNode(5, 3, 21)->objects.empty());
}

TEST(CogSerialize, NoIDAttributeNameAlwaysWrittenBoundsNotStored) {
  CleanCogs clean;
  drevtest::TempDir dir;
  drevtest::InFolder in(dir.Path());
  MakeComposer("CSBox", {{COMP_POSITIONAL, &PositionalFactory::Instance()}, {kProbeID, &Probes()}});
  Cog* cog = CogManager::Instance().Create("CSBox");
  PosOf(cog)->SetRadius(3);
  PosOf(cog)->Position = {1, 2, 3};
  ASSERT_TRUE(SaveCogToXmlFile(*cog, "box.xml"));
  std::string text = drevtest::ReadFile("box.xml");
  EXPECT_NE(text.find("<cog CogID=\"CSBox\">"), std::string::npos) << text;
  // The leading space matters: without it the search would match inside CogID= and CompID=.
  EXPECT_EQ(text.find(" ID="), std::string::npos);
  EXPECT_NE(text.find("<string name=\"cogname\"></string>"), std::string::npos);
  EXPECT_NE(text.find("<comp name=\"Positional\" CompID=\"1\">"), std::string::npos);
  // Leaving out the first letter makes the search match both Radius and radius.
  EXPECT_EQ(text.find("adius"), std::string::npos);
  Cog* back = CogManager::Instance().Create("box.xml");
  ASSERT_NE(back, nullptr);
  EXPECT_FLOAT_EQ(PosOf(back)->Position.z, 3);
  // The radius of 3 was never written, so the cog read back has 0, whereas its position returns.
  EXPECT_EQ(PosOf(back)->GetRadius(), 0);
  EXPECT_EQ(back->GetComponentAt(1)->GetTypeName(), "Probe");
}

TEST(CogSerialize, BinaryImageOfAPositionalHasTheFixedLayout) {
  CleanCogs clean;
  MakeComposer("CSBin", {{COMP_POSITIONAL, &PositionalFactory::Instance()}});
  Cog* cog = CogManager::Instance().Create("CSBin");
  std::string image;
  {
    BinaryWriter w{BinaryWriter::Memory{}};
    cog->Serialize(w);
    // Closed before the data is taken, so the image is complete, with its final magic.
    w.Close();
    image = w.GetData();
  }
  // magic, "cogname" (empty + NUL), "Positional" NUL, CompID, 10 floats, BoundingType, Visible, magic.
  constexpr size_t kPositionalImage = 11 + 4 + 40 + 4 + 1;
  // The component takes 11 + 4 + 40 + 4 + 1 = 60 bytes; with the opening magic, the empty name's
  // NUL and the closing magic the image is 69.
  EXPECT_EQ(image.size(), 4 + 1 + kPositionalImage + 4);
}

// Every component number stored in files, with the type name its element carries, written out
// as literals so that a renumbered or renamed entry fails here.
TEST(ComponentIDs, EveryStoredNumberHasItsTypeName) {
  struct Case {
    uint32_t id;
    const char* name;
  } cases[] = {
      {1, "Positional"},       {2, "PathController"},
      {3, "ParticleComp"},     {4, "Model"},
      {5, "Camera"},           {6, "SkinModel"},
      {7, "HeightMap"},        {8, "Terrain"},
      {10, "Light"},           {11, "WidgetComp"},
      {12, "Effect"},          {14, "HudDisplay"},
      {21, "SoundPlayer3D"},   {22, "Listener"},
      {30, "ControlMap"},      {31, "TextStream"},
      {50, "PhysicsComp"},     {51, "CollisionComp"},
      {55, "RegionComp"},      {56, "PhysicsExplosion"},
      {57, "SpringCape"},      {58, "InertiaBall"},
      {70, "UDP Socket"},      {71, "TCP Socket"},
      {72, "NetUpdateComp"},   {100, "BaseZorblin"},
      {101, "TrapData"},       {102, "TileMap"},
      {103, "TileComp"},       {104, "wall"},
      {115, "CursorComp"},     {120, "MenuComp"},
      {121, "HUDComp"},        {123, "RegionExplosionDamage"},
      {125, "TimedDeathComp"}, {126, "FollowerComp"},
      {127, "PhraseComp"},     {128, "StatusRegion"},
      {129, "BombComp"},       {130, "Spawner"},
      {131, "Damagable"},      {132, "HomingBulletComp"},
      {405, "BaseTower"},      {501, "GameCamera"},
  };
  // Adding or dropping an entry stops the build here until the count is changed too.
  static_assert(sizeof(cases) / sizeof(cases[0]) == 44, "every component number");
  std::set<uint32_t> named;
  for (const Case& c : cases) {
    EXPECT_STREQ(CompTypeName(c.id), c.name) << c.id;
    named.insert(c.id);
  }
  // The gaps name nothing.
  for (uint32_t id = 0; id <= 600; ++id) {
    // Number 9, used by the test probe, is among the gaps. The braces keep the if and else inside
    // the EXPECT macro apart from this if.
    if (!named.count(id)) { EXPECT_STREQ(CompTypeName(id), "") << id; }
  }
}
