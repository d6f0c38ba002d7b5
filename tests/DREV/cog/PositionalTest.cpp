// The Positional component: bounding-volume intersection, its named functions called on a cog,
// its stream form, and how it enters and leaves the quad tree with its cog.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "../CogTestSupport.h"
#include "../StreamTestSupport.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/call/BoundFunction.h"
#include "DREV/cog/Positional.h"
#include "DREV/cog/QTree.h"
#include "DREV/math/Quat.h"
#include "DREV/stream/BinaryLoader.h"
#include "DREV/stream/BinaryWriter.h"
#include "DREV/stream/XMLLoader.h"
#include "DREV/stream/XMLWriter.h"

using namespace DREV;
using namespace cogtest;

namespace {

// Plain description of one bounding volume, so the case tables can be written as data. The flag
// box picks which half counts: min and max for a box, center and radius for a sphere. Box and Ball
// leave the other half zero.
struct Bounds {
  bool box;
  Vector3 position;
  Vector3 min, max;  // the local box
  Vector3 center;    // the local sphere centre
  float radius;
};

// Position is assigned straight to the field and not through SetPosition, because Intersects
// compares two components and needs no tree. The radius is set for boxes too, so a test that wants
// a box with a radius must set it after this call.
void Apply(Positional& p, const Bounds& b) {
  p.BoundingType = b.box ? 1 : 0;
  p.Position = b.position;
  p.SetLocalBox({b.min, b.max});
  p.SetLocalSphereCenter(b.center);
  p.SetRadius(b.radius);
}

// The initializer follows the member order of Bounds, ending with center and radius. A box gets
// radius 0, so a hit has to come from the box itself.
Bounds Box(Vector3 position, Vector3 min, Vector3 max) { return {true, position, min, max, {}, 0}; }
Bounds Ball(Vector3 position, float radius, Vector3 center = {}) { return {false, position, {}, {}, center, radius}; }

// The cast is unchecked and relies on the id naming a Positional. A null component stays null
// through it, so callers can test the result.
Positional* PositionalOf(Cog* cog) { return static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL)); }

// A cog of one Positional, and a tree for it to be filed in.
struct PositionalCog {
  // The order matters. The tree has its depth and is built before the cog is created, since a new
  // Positional is expected to be filed in a node at once, and the factory is registered before
  // Create has to make the component.
  PositionalCog() {
    tree.SetDepth(5);
    // With depth 5 the deepest level has 32 cells a side, so each is 1024 / 32 = 32 units wide.
    // The cell numbers in the tests below follow from this.
    tree.BuildTree(1024);
    CogManager::Instance().RegisterFactory(COMP_POSITIONAL, &PositionalFactory::Instance());
    MakeComposer("PosTestCog", {{COMP_POSITIONAL, &PositionalFactory::Instance()}});
    cog = CogManager::Instance().Create("PosTestCog");
  }
  // Members are destroyed in reverse order, so being declared first makes this one outlive the
  // tree.
  CleanCogs clean;
  QTree tree;
  Cog* cog = nullptr;
};

// The archetype side of function registration: names and signatures in order.
class RecordingArchetype : public Archetype {
 public:
  ~RecordingArchetype() override {
    for (auto& f : functions) f.second->Destroy();
  }
  Cog* CreateCog(uint32_t) override { return nullptr; }
  void AddFunction(const std::string& name, BoundFunction* binding) override { functions.emplace_back(name, binding); }
  std::string GetName() const override { return "Recording"; }
  void WriteDoc() override {}
  // A vector of pairs keeps the order of registration, which a map keyed by name would lose.
  std::vector<std::pair<std::string, BoundFunction*>> functions;
};

}  // namespace

TEST(PositionalIntersects, BoxAndSpherePairs) {
  struct Case {
    const char* name;
    Bounds a, b;
    bool hit;
  };
  // The cases fix the edge rules: touching counts as a hit for two boxes and for a box and a
  // sphere, but not for two spheres. The diagonal cases catch a test made axis by axis. Spheres
  // 1.2 apart in both x and y are about 1.70 apart, more than 1 + 0.5. A sphere at (1.8, 1.8) is
  // about 1.13 from the box corner (1, 1), beyond its radius of 1, while one at (1.6, 1.6) is
  // about 0.85 away.
  const Case cases[] = {
      {"boxes overlapping", Box({0, 0, 0}, {-1, -1, -1}, {1, 1, 1}), Box({1.5f, 0, 0}, {-1, -1, -1}, {1, 1, 1}), true},
      {"boxes touching on a face", Box({0, 0, 0}, {0, 0, 0}, {1, 1, 1}), Box({1, 0, 0}, {0, 0, 0}, {1, 1, 1}), true},
      {"boxes touching at a corner", Box({0, 0, 0}, {0, 0, 0}, {1, 1, 1}), Box({1, 1, 1}, {0, 0, 0}, {1, 1, 1}), true},
      {"boxes apart in y only", Box({0, 0, 0}, {0, 0, 0}, {1, 1, 1}), Box({0, 1.01f, 0}, {0, 0, 0}, {1, 1, 1}), false},
      {"boxes apart in z only", Box({0, 0, 0}, {0, 0, 0}, {1, 1, 1}), Box({0.5f, 0.5f, -3}, {0, 0, 0}, {1, 1, 2}),
       false},
      {"local box offset from the position", Box({10, 0, 0}, {-11, 0, 0}, {-9.5f, 1, 1}),
       Box({0, 0, 0}, {0, 0, 0}, {1, 1, 1}), true},
      {"spheres overlapping", Ball({0, 0, 0}, 1), Ball({1.5f, 0, 0}, 1), true},
      {"spheres exactly touching", Ball({0, 0, 0}, 1), Ball({2, 0, 0}, 1), false},
      {"sphere inside sphere", Ball({0, 0, 0}, 5), Ball({1, 1, 1}, 0.5f), true},
      {"spheres apart on the diagonal", Ball({0, 0, 0}, 1), Ball({1.2f, 1.2f, 0}, 0.5f), false},
      {"sphere centres offset into each other", Ball({0, 0, 0}, 1, {5, 0, 0}), Ball({6, 0, 0}, 0.5f), true},
      {"radius 0 spheres at one point", Ball({3, 3, 3}, 0), Ball({3, 3, 3}, 0), false},
      {"sphere touching a box face", Box({0, 0, 0}, {0, 0, 0}, {1, 1, 1}), Ball({2, 0.5f, 0.5f}, 1), true},
      {"sphere near a box corner, out of reach", Box({0, 0, 0}, {0, 0, 0}, {1, 1, 1}), Ball({1.8f, 1.8f, 0.5f}, 1),
       false},
      {"sphere near a box corner, in reach", Box({0, 0, 0}, {0, 0, 0}, {1, 1, 1}), Ball({1.6f, 1.6f, 0.5f}, 1), true},
      {"sphere centre inside a box", Box({0, 0, 0}, {-4, -4, -4}, {4, 4, 4}), Ball({1, 1, 1}, 0.1f), true},
      {"sphere of radius 0 on a box face", Box({0, 0, 0}, {0, 0, 0}, {1, 1, 1}), Ball({1, 0.5f, 0.5f}, 0), true},
      {"sphere whose offset centre misses the box", Box({0, 0, 0}, {0, 0, 0}, {1, 1, 1}),
       Ball({0.5f, 0.5f, 0.5f}, 1, {0, 3, 0}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Positional a, b;
    Apply(a, c.a);
    Apply(b, c.b);
    EXPECT_EQ(Positional::Intersects(a, b), c.hit);
    // The swapped call matters most for mixed pairs, where the box may be either argument.
    EXPECT_EQ(Positional::Intersects(b, a), c.hit);
  }
}

TEST(PositionalIntersects, AnyBoundingTypeButOneIsASphere) {
  Positional a, b;
  Apply(a, Box({0, 0, 0}, {0, 0, 0}, {1, 1, 1}));
  // The small radii make the two readings of the same component differ: the boxes share the face x
  // = 1, but spheres of radius 0.1 would fall well short of each other.
  a.SetRadius(0.1f);
  Apply(b, Box({1, 0, 0}, {0, 0, 0}, {1, 1, 1}));
  b.SetRadius(0.1f);
  EXPECT_TRUE(Positional::Intersects(a, b));
  a.BoundingType = 2;  // now a sphere of radius 0.1 at the origin, 0.9 short of b's box
  EXPECT_FALSE(Positional::Intersects(a, b));
  // Both are spheres now: the centres are 1 apart and the radii add up to 0.2.
  b.BoundingType = 7;
  EXPECT_FALSE(Positional::Intersects(a, b));
}

TEST(PositionalBounds, WorldVolumesFromTheLocalOnes) {
  Positional p;
  p.Position = {10, 20, 30};
  p.SetLocalBox({{-1, -2, -3}, {3, 2, 5}});
  p.SetLocalSphereCenter({0, 1, 0});
  p.SetRadius(4);
  float box[6];
  p.GetWorldBox(box);
  // Minimum corner first, then maximum, each the local corner plus the position: x runs from 10 -
  // 1 = 9 to 10 + 3 = 13.
  const float expectBox[6] = {9, 18, 27, 13, 22, 35};
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(box[k], expectBox[k]) << k;
  // This is the middle of the world box, (9 + 13) / 2 = 11 in x, and differs from both the
  // position and the sphere centre.
  EXPECT_EQ(p.GetWorldCenter(), (Vector3{11, 20, 31}));
  float sphere[4];
  p.GetWorldSphere(sphere);
  EXPECT_EQ((Vector3{sphere[0], sphere[1], sphere[2]}), (Vector3{10, 21, 30}));
  EXPECT_FLOAT_EQ(sphere[3], 4);
  EXPECT_EQ(p.GetWorldSphereCenter(), (Vector3{10, 21, 30}));
  EXPECT_EQ(p.GetBoxSize(), (Vector3{4, 4, 8}));
}

TEST(PositionalCalls, FactoryRegistersTheEightFunctionsInOrder) {
  RecordingArchetype archetype;
  PositionalFactory::Instance().RegisterFunctions(archetype);
  // A function without parameters hashes to 0, and one with a single parameter hashes to that
  // parameter's type id.
  const std::pair<const char*, uint32_t> expected[] = {
      {"ResetPosition", 0},          {"SetPosition", TYPE_VECTOR}, {"GetPosition", 0},
      {"SetOrientation", TYPE_QUAT}, {"GetOrientation", 0},        {"SetVelocity", TYPE_VECTOR},
      {"SetDirection", TYPE_VECTOR}, {"GetDirection", 0},
  };
  ASSERT_EQ(archetype.functions.size(), std::size(expected));
  for (size_t k = 0; k < std::size(expected); ++k) {
    EXPECT_EQ(archetype.functions[k].first, expected[k].first);
    EXPECT_EQ(archetype.functions[k].second->ParamHash(), expected[k].second) << expected[k].first;
  }
  EXPECT_EQ(PositionalFactory::Instance().GetSize(), sizeof(Positional));
  EXPECT_EQ(PositionalFactory::Instance().Construct(nullptr), nullptr);
}

TEST(PositionalCalls, SettersAndGettersThroughTheCog) {
  PositionalCog f;
  ASSERT_NE(f.cog, nullptr);
  Positional* p = PositionalOf(f.cog);
  ASSERT_NE(p, nullptr);
  // Made at the origin's cell, at the deepest level (no size yet).
  EXPECT_EQ(p->TreeNode, f.tree.GetNode(5, 0, 0));

  ArgumentCursor args = ArgumentBuffer::AcquireWith(Vector3{100, 5, 700});
  f.cog->CallFunction("SetPosition", args);
  args.Release();
  EXPECT_EQ(p->Position, (Vector3{100, 5, 700}));
  // The cell comes from x and z, with y left out: 100 / 32 = 3.125 gives 3 and 700 / 32 = 21.875
  // gives 21.
  EXPECT_EQ(p->TreeNode, f.tree.GetNode(5, 3, 21));

  // A getter is called with an empty buffer and leaves its result there as the one value, so the
  // count and type are checked before it is read.
  args = ArgumentBuffer::Acquire();
  f.cog->CallFunction("GetPosition", args);
  ASSERT_EQ(args.Count(), 1u);
  EXPECT_EQ(args.TypeAt(0), TYPE_VECTOR);
  // Pop reads from the cursor's place, so the cursor goes back to the first value.
  args.SeekStart();
  EXPECT_EQ(args.Pop<Vector3>(), (Vector3{100, 5, 700}));
  args.Release();

  // Stored as given: no normalizing.
  const Quat q{2, 0, 3, 0};
  args = ArgumentBuffer::AcquireWith(q);
  f.cog->CallFunction("SetOrientation", args);
  args.Release();
  EXPECT_EQ(p->Orientation, q);
  args = ArgumentBuffer::Acquire();
  f.cog->CallFunction("GetOrientation", args);
  ASSERT_EQ(args.Count(), 1u);
  EXPECT_EQ(args.TypeAt(0), TYPE_QUAT);
  args.SeekStart();
  EXPECT_EQ(args.Pop<Quat>(), q);
  args.Release();

  args = ArgumentBuffer::AcquireWith(Vector3{1, 2, 3});
  f.cog->CallFunction("SetVelocity", args);
  args.Release();
  EXPECT_EQ(p->Velocity, (Vector3{1, 2, 3}));
  // Setting the velocity stores it without moving the cog.
  EXPECT_EQ(p->Position, (Vector3{100, 5, 700}));

  // Despite its name this also clears the velocity and the orientation, and it files the component
  // again at the origin's cell.
  f.cog->CallFunctionNoArgs("ResetPosition");
  EXPECT_EQ(p->Position, (Vector3{0, 0, 0}));
  EXPECT_EQ(p->Velocity, (Vector3{0, 0, 0}));
  EXPECT_EQ(p->Orientation, IdentityQuat);
  EXPECT_EQ(p->TreeNode, f.tree.GetNode(5, 0, 0));
}

TEST(PositionalCalls, WrongArgumentTypesCallNothing) {
  PositionalCog f;
  Positional* p = PositionalOf(f.cog);
  p->SetPosition(10, 0, 10);
  LogSpy log;
  // Three floats hold as much data as a vector but are three parameters, so their hash does not
  // match the one SetPosition was registered with.
  ArgumentCursor args = ArgumentBuffer::AcquireWith(1.0f, 2.0f, 3.0f);
  f.cog->CallFunction("SetPosition", args);
  args.Release();
  args = ArgumentBuffer::AcquireWith(Vector3{0, 1, 0});
  f.cog->CallFunction("SetOrientation", args);
  args.Release();
  EXPECT_EQ(p->Position, (Vector3{10, 0, 10}));
  EXPECT_EQ(p->Orientation, IdentityQuat);
  // One message for each of the two refused calls.
  EXPECT_EQ(log.Count("Simulated Virtual Function Paramater Hash Failure"), 2);
}

TEST(PositionalTree, BoundsSetLaterRefileAtTheLevelOfTheSize) {
  PositionalCog f;
  Positional* p = PositionalOf(f.cog);
  p->SetPosition(600, 0, 600);
  ASSERT_EQ(p->TreeLevel, 5);
  p->SetRadius(100);
  p->UpdateTree();
  // A radius of 100 needs a cell at least 200 wide. Level 2 has cells of 1024 / 4 = 256, while
  // those of level 3 are 128. The cell index is 600 / 256, cut to 2.
  EXPECT_EQ(p->TreeLevel, 2);
  EXPECT_EQ(p->TreeNode, f.tree.GetNode(2, 2, 2));
  // The old node, at 600 / 32 = 18.75 cut to 18, must not keep a pointer to the moved object.
  EXPECT_TRUE(f.tree.GetNode(5, 18, 18)->objects.empty());
}

namespace {

// The element a cog writes around each component.
void SerializeComp(Stream& s, Positional& p) {
  // One function serves writers and loaders, as the stream decides the direction. The body and
  // EndElement run just when the element was opened.
  if (s.StartElement("comp", nullptr, false, TYPE_COMP, &p)) {
    p.Serialize(s);
    s.EndElement("comp", false);
  }
}

// The numbers are exact in binary, so they survive the text form and can be compared for equality.
// The bounds are set so that their absence from the stream shows.
void Fill(Positional& p) {
  p.Position = {1.5f, -2, 3};
  p.Velocity = {0, 0.25f, -8};
  // The initializer starts with w, whereas the stream writes x, y, z, w: here w is 0.75 and y is
  // 0.5.
  p.Orientation = {0.75f, 0, 0.5f, 0};
  p.BoundingType = 1;
  p.Visible = false;
  p.SetLocalBox({{-1, -1, -1}, {1, 1, 1}});
  p.SetLocalSphereCenter({0, 2, 0});
  p.SetRadius(3);
}

// Shifting puts the low byte first whatever the host's byte order: 1 becomes 01 00 00 00.
std::string Le32(uint32_t v) {
  std::string out;
  for (int k = 0; k < 4; ++k) out += char((v >> (8 * k)) & 0xff);
  return out;
}

// Copies the bits without converting the value: 1.5 is 0x3FC00000 and comes out as 00 00 C0 3F.
std::string LeFloat(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return Le32(v);
}

}  // namespace

TEST(PositionalStream, XmlFormHasTheFiveFieldsAndNoBounds) {
  Positional p;
  Fill(p);
  const std::string file = streamtest::TempFile("positional.xml");
  {
    XMLWriter writer(file);
    SerializeComp(writer, p);
    // The file must be complete before ReadBytes and the loader open it.
    writer.Close();
  }
  const char* expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<Stream version=\"2.0\">\n"
      "\t<comp name=\"Positional\" CompID=\"1\">\n"
      "\t\t<vector name=\"Position\">\n"
      "\t\t\t<real name=\"x\">1.5</real>\n"
      "\t\t\t<real name=\"y\">-2</real>\n"
      "\t\t\t<real name=\"z\">3</real>\n"
      "\t\t</vector>\n"
      "\t\t<vector name=\"Velocity\">\n"
      "\t\t\t<real name=\"x\">0</real>\n"
      "\t\t\t<real name=\"y\">0.25</real>\n"
      "\t\t\t<real name=\"z\">-8</real>\n"
      "\t\t</vector>\n"
      "\t\t<quat name=\"Orientation\">\n"
      "\t\t\t<real name=\"x\">0</real>\n"
      "\t\t\t<real name=\"y\">0.5</real>\n"
      "\t\t\t<real name=\"z\">0</real>\n"
      "\t\t\t<real name=\"w\">0.75</real>\n"
      "\t\t</quat>\n"
      "\t\t<uint name=\"BoundingType\" type=\"BoundingType\">1</uint>\n"
      "\t\t<bool name=\"Visible\">false</bool>\n"
      "\t</comp>\n"
      "</Stream>";
  EXPECT_EQ(streamtest::ReadBytes(file), expected);

  // Read back into a fresh component: the fields return, the bounds keep their defaults.
  streamtest::AssertRecorder asserts;
  Positional q;
  XMLLoader loader(file);
  ASSERT_TRUE(loader.IsValid());
  SerializeComp(loader, q);
  loader.Close();
  EXPECT_TRUE(asserts.reports.empty());
  EXPECT_EQ(q.Position, p.Position);
  EXPECT_EQ(q.Velocity, p.Velocity);
  EXPECT_EQ(q.Orientation, p.Orientation);
  EXPECT_EQ(q.BoundingType, 1u);
  EXPECT_FALSE(q.Visible);
  // Fill gave p a radius of 3, so 0 here shows that the bounds did not travel.
  EXPECT_EQ(q.GetRadius(), 0);
  EXPECT_EQ(q.GetLocalSphereCenter(), (Vector3{0, 0, 0}));
  EXPECT_EQ(q.GetLocalBox().min, (Vector3{0, 0, 0}));
  EXPECT_EQ(q.GetLocalBox().max, (Vector3{0, 0, 0}));
}

TEST(PositionalStream, BinaryFormIsNameIdTenFloatsTypeAndVisible) {
  Positional p;
  Fill(p);
  BinaryWriter writer{BinaryWriter::Memory{}};
  SerializeComp(writer, p);
  writer.Close();
  // The length of 11 takes in the zero byte that ends the ten letters. The component id follows.
  std::string body = std::string("Positional", 11) + Le32(1);
  // Position, velocity, then the quaternion as x, y, z, w.
  for (float v : {1.5f, -2.0f, 3.0f, 0.0f, 0.25f, -8.0f, 0.0f, 0.5f, 0.0f, 0.75f}) body += LeFloat(v);
  body += Le32(1);
  // Visible takes a single byte, unlike the four of BoundingType.
  body += '\0';
  EXPECT_EQ(writer.GetData(), "drev" + body + "drev");

  Positional q;
  BinaryLoader loader(BinaryLoader::Memory{}, writer.GetData());
  SerializeComp(loader, q);
  EXPECT_TRUE(loader.IsValid());
  EXPECT_EQ(q.Position, p.Position);
  EXPECT_EQ(q.Velocity, p.Velocity);
  EXPECT_EQ(q.Orientation, p.Orientation);
  EXPECT_EQ(q.BoundingType, 1u);
  EXPECT_FALSE(q.Visible);
  EXPECT_EQ(q.GetRadius(), 0);
}
