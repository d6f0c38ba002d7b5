// The built art against its contract: every file of every row is present, reads back through
// the engine's loaders as it was generated, holds the contract's animations with their
// lengths, and a skinned mesh posed at rest lies where its unskinned vertices are. The tower's
// parts answer the heights of its break levels. The generators' own checks catch bad input.
#include <gtest/gtest.h>

#include <filesystem>

#include "DREV/base/Files.h"
#include "graphics/model/Animation.h"
#include "graphics/model/PoseSource.h"
#include "graphics/support/ModelFixture.h"
#include "tools/art/ArtGenerators.h"
#include "tools/art/StandIns.h"

using namespace drevtest;
using namespace drevtools::art;

namespace {

std::string Built(std::string_view file) { return std::string(DREV_DATA_DIR) + "/" + std::string(file); }

class ArtFilesTest : public ModelTest {};

// Uses EXPECT throughout, so one run lists all the missing files and not just the first.
TEST_F(ArtFilesTest, EveryContractFileIsBuilt) {
  for (const ModelRow& row : kModels) EXPECT_TRUE(std::filesystem::exists(Built(row.file))) << row.file;
  for (const PictureRow& p : kPictures) EXPECT_TRUE(std::filesystem::exists(Built(p.file))) << p.file;
  for (const MaterialRow& m : kMaterials) EXPECT_TRUE(std::filesystem::exists(Built(m.file))) << m.file;
}

TEST_F(ArtFilesTest, MeshesReadBackAsGenerated) {
  for (const ModelRow& row : kModels) {
    // These two kinds are not read as meshes; tests further down load them as skeletons and
    // distance maps.
    if (row.kind == FileKind::PathSet || row.kind == FileKind::Points) continue;
    SCOPED_TRACE(std::string(row.file));
    // Runs the generator again and compares its result with the file. The values below are
    // compared exactly, so a generator has to give the same numbers on each run.
    const ArtModel want = BuildModel(row);
    Held<DREV::Mesh> m(LoadMesh(Built(row.file)));
    EXPECT_EQ(m->Skinned, row.kind == FileKind::Skinned);
    EXPECT_EQ(m->RigidParts, row.kind == FileKind::RigidParts);
    // The counts are asserted before the loops index both sides with the same number.
    ASSERT_EQ(m->SubMeshes.size(), want.subs.size());
    float radius, min[3], max[3];
    ModelBounds(want, radius, min, max);
    EXPECT_FLOAT_EQ(m->Radius, radius);
    // The line above compares the file with the generator; this one compares it with the contract,
    // with a tolerance that grows with the model's size.
    EXPECT_NEAR(m->Radius, row.radius, kRadiusTolerance * row.radius);
    EXPECT_LE(int(m->TotalFaces), row.triangleBudget);
    for (size_t i = 0; i < want.subs.size(); ++i) {
      const DREV::SubMesh& got = *m->SubMeshes[i];
      const drevtools::DmfSubMesh& s = want.subs[i];
      EXPECT_EQ(got.ID, int32_t(s.id));
      EXPECT_EQ(got.Indices, s.indices);
      ASSERT_EQ(got.Vertices.size(), s.vertices.size());
      // A sample is enough here: vertices 0, 7, 14 and so on. The influences below go in steps of
      // 5, which shares no factor with 2 or 4, so the sample moves through the slots of a vertex.
      for (size_t v = 0; v < s.vertices.size(); v += 7) {
        EXPECT_EQ(got.Vertices[v].Position,
                  (DREV::Vector3{s.vertices[v].position[0], s.vertices[v].position[1], s.vertices[v].position[2]}));
        EXPECT_EQ(got.Vertices[v].U, s.vertices[v].uv[0]);
      }
      EXPECT_EQ(got.InfluencesPerVertex, s.influencesPerVertex);
      ASSERT_EQ(got.Influences.size(), s.influences.size());
      for (size_t k = 0; k < s.influences.size(); k += 5) {
        EXPECT_EQ(got.Influences[k].Weight, s.influences[k].weight);
        EXPECT_EQ(got.Influences[k].BoneIndex, s.influences[k].bone);
      }
    }
  }
}

TEST_F(ArtFilesTest, EveryContractAnimationExistsWithItsLength) {
  for (const ModelRow& row : kModels) {
    if (row.animations.empty()) continue;
    SCOPED_TRACE(std::string(row.file));
    DREV::AnimationSet* raw = nullptr;
    // The loader hands back a raw pointer, which Held takes over only after the load is known to
    // have worked.
    ASSERT_TRUE(DREV::DMLoader::LoadAnimation(raw, Built(row.file)));
    Held<DREV::AnimationSet> set(raw);
    // Animations are matched by position, so their order in the file has to be the order of the
    // contract row.
    ASSERT_EQ(set->Animations.size(), row.animations.size());
    for (size_t i = 0; i < row.animations.size(); ++i) {
      const DREV::Animation& a = *set->Animations[i];
      EXPECT_EQ(a.Name, row.animations[i].name);
      EXPECT_FLOAT_EQ(a.Length, row.animations[i].length);
      // One path for each bone, whether or not the bone moves in this animation.
      EXPECT_EQ(int(a.Paths.size()), row.bones) << a.Name;
      for (const auto& path : a.Paths) {
        // front and back are undefined on an empty list, so this must stop the test before they
        // are used. The keys then have to span the animation from 0 to its full length.
        ASSERT_FALSE(path.Keys.empty());
        EXPECT_EQ(path.Keys.front().Time, 0.0f);
        EXPECT_FLOAT_EQ(path.Keys.back().Time, a.Length);
      }
    }
  }
}

// Answers the rig's rest pose for every path.
class RestPose : public DREV::PoseSource {
 public:
  explicit RestPose(std::vector<ArtBone> bones) : mBones(std::move(bones)) {}
  // The path number is used directly as the bone index, without a range check, so the bones must
  // be in the skeleton's path order and there must be one for each path. Scale is fixed at 1.
  void SamplePath(uint32_t path, DREV::Quat& r, DREV::Vector3& p, DREV::Vector3& s) override {
    r = mBones[path].restRotation, p = mBones[path].restPosition, s = {1, 1, 1};
  }

 private:
  std::vector<ArtBone> mBones;
};

// Skins each vertex on the CPU with the rest pose and measures how far it moves. If the stored
// bind data and the rig agree, the bone matrices cancel out and each vertex comes back to its own
// place.
TEST_F(ArtFilesTest, SkinnedMeshesPosedAtRestMatchTheirUnskinnedVertices) {
  for (const ModelRow& row : kModels) {
    if (row.kind != FileKind::Skinned) continue;
    SCOPED_TRACE(std::string(row.file));
    Held<DREV::Mesh> m(LoadMesh(Built(row.file)));
    DREV::Skeleton* raw = nullptr;
    ASSERT_TRUE(DREV::DMLoader::LoadSkeleton(raw, Built(row.file)));
    Held<DREV::Skeleton> skel(raw);
    // The palette is sized by the file and the rest pose by the generator, so their counts must
    // agree before posing.
    ASSERT_EQ(int(skel->BoneCount), row.bones);
    RestPose rest(BuildModel(row).bones);
    std::vector<DREV::Matrix4> palette(skel->BoneCount);
    DREV::Skeleton::PoseSkinnedRoots(skel->Roots, DREV::Matrix4{}, palette, rest);
    const DREV::SubMesh& s = *m->SubMeshes[0];
    float worst = 0;
    for (size_t v = 0; v < s.Vertices.size(); ++v) {
      DREV::Vector3 sum{0, 0, 0};
      for (uint32_t k = 0; k < s.InfluencesPerVertex; ++k) {
        // Influences lie in one flat list, a fixed number for each vertex: with 4 per vertex,
        // those of vertex 3 start at 12.
        const auto& inf = s.Influences[v * s.InfluencesPerVertex + k];
        // The weights of a vertex must sum to 1. With a sum of 0.5, a vertex at height 2 would
        // land at height 1 and show up as an error of 1.
        sum += Transform(s.Vertices[v].Position, palette[inf.BoneIndex]) * inf.Weight;
      }
      // Only the largest distance is kept, so a bad mesh gives one failure and not one for each
      // vertex.
      worst = std::max(worst, (sum - s.Vertices[v].Position).Length());
    }
    EXPECT_LT(worst, 1e-4f);
  }
}

TEST_F(ArtFilesTest, TowerPartsAnswerTheBreakLevelHeights) {
  const ModelRow& row = *FindModel("Models/Tower.dmf");
  Held<DREV::Mesh> m(LoadMesh(Built(row.file)));
  // Part 19 is named by number below, so at least 20 parts have to exist.
  ASSERT_GE(m->SubMeshes.size(), 20u);
  ASSERT_EQ(int(m->SubMeshes.size()), kTowerSubMeshes);
  auto top = [&](size_t i) {
    // Starts far below the model, so a part without vertices can't become the highest.
    float y = -1e30f;
    for (const auto& v : m->SubMeshes[i]->Vertices) y = std::max(y, v.Position.y);
    return y;
  };
  float all = 0;
  for (size_t i = 0; i < m->SubMeshes.size(); ++i) all = std::max(all, top(i));
  EXPECT_NEAR(all, kTowerTop, 0.5f);
  for (const TowerLevel& level : kTowerLevels) {
    // Starts at ground height, so a level that hides all parts, or leaves only parts below the
    // ground, answers 0.
    float standing = 0;
    for (int i = 0; i < kTowerSubMeshes; ++i) {
      // The hidden range includes both ends. Part 19 is hidden by hidesTop as well, whether or not
      // it lies in that range.
      const bool hidden = (i >= level.firstHidden && i <= level.lastHidden) || (i == 19 && level.hidesTop);
      if (!hidden) standing = std::max(standing, top(size_t(i)));
    }
    EXPECT_NEAR(standing, level.boxTop, 0.05f) << "level " << level.level;
  }
}

// Covers the skeleton side of these files. Their animations are checked by the length test above,
// which picks rows by their animations and not by kind.
TEST_F(ArtFilesTest, PathSetsServeAsSkeletonAndAnimationFiles) {
  for (const ModelRow& row : kModels) {
    if (row.kind != FileKind::PathSet) continue;
    SCOPED_TRACE(std::string(row.file));
    DREV::Skeleton* raw = nullptr;
    ASSERT_TRUE(DREV::DMLoader::LoadSkeleton(raw, Built(row.file)));
    Held<DREV::Skeleton> skel(raw);
    EXPECT_EQ(int(skel->BoneCount), row.bones);
  }
}

TEST_F(ArtFilesTest, DistanceMapsHoldPointsOnTheBody) {
  for (const ModelRow& row : kModels) {
    if (row.kind != FileKind::Points) continue;
    SCOPED_TRACE(std::string(row.file));
    Held<DREV::DistanceMap> map(new DREV::DistanceMap());
    ASSERT_TRUE(DREV::DMLoader::LoadDistanceMap(*map, Built(row.file)));
    ASSERT_GE(map->Points.size(), 50u);
    // A loose bound, measured from the origin: a row of radius 1.5 allows points up to 3 away. It
    // catches wrong scale or misread data, not a point slightly off the surface.
    for (const DREV::Vector3& p : map->Points) EXPECT_LT(p.Length(), 2 * row.radius);
  }
}

// A null result means that a row has no generator registered for it, even if a file of that name
// is present.
TEST(ArtGenerators, EveryRowHasItsRealGenerator) {
  for (const ModelRow& row : kModels) EXPECT_NE(FindBuilder(row), nullptr) << row.file;
  for (const PictureRow& p : kPictures) EXPECT_NE(FindPicture(p), nullptr) << p.file;
}

// The checks the generators run on what they write, each on one broken model.
TEST(ArtCheck, BadModelsAreRefusedWithTheirName) {
  const ModelRow& row = *FindModel("Models/ZorblinBasic.dmf");
  const ArtModel good = StandIn(row);
  // The unspoiled model must pass first, or a case below could fail for a reason other than its
  // own damage.
  ASSERT_EQ(CheckModel(good, &row), "");
  // spoil breaks one thing in a copy of the good model, and says is a part of the message that
  // must follow. A new check in CheckModel can take over a case if it runs earlier and reports
  // something else.
  struct Case {
    const char* what;
    std::function<void(ArtModel&)> spoil;
    const char* says;
  };
  const Case cases[] = {
      {"index", [](ArtModel& m) { m.subs[0].indices[4] = 60000; }, "index out of range"},
      {"degenerate", [](ArtModel& m) { m.subs[0].indices[1] = m.subs[0].indices[0]; }, "degenerate face"},
      {"weights", [](ArtModel& m) { m.subs[0].influences[3].weight = 0.5f; }, "sum to"},
      {"bones", [](ArtModel& m) { m.bones.resize(31, m.bones.back()); }, "bones"},
      {"bone index", [](ArtModel& m) { m.subs[0].influences[0].bone = 40; }, "missing bone"},
      {"rest", [](ArtModel& m) { m.animations[1].paths[3][2].position[1] += 0.5f; }, "off its rest place"},
      {"first key", [](ArtModel& m) { m.animations[0].paths[0][0].time = 0.1f; }, "must start at 0"},
      {"name", [](ArtModel& m) { m.animations[0].name = "Idle"; }, "the contract Stand"},
      {"length", [](ArtModel& m) { m.animations[2].length = 2.5f; }, "the contract Attack"},
      {"budget",
       [](ArtModel& m) {
         // Pushing an element of the same vector is allowed by the standard, even when the vector
         // has to grow.
         for (int i = 0; i < 3; ++i) m.subs.push_back(m.subs[0]);
       },
       "sub-meshes"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps the damage from adding up.
    ArtModel bad = good;
    c.spoil(bad);
    const std::string why = CheckModel(bad, &row);
    // The message must carry the model's file name as well as the reason, so that a failed build
    // points to the file.
    EXPECT_NE(why.find("Models/ZorblinBasic.dmf: "), std::string::npos) << c.what << ": " << why;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
  }
}

}  // namespace
