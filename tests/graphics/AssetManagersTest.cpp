// The graphics drev's asset managers: their names and order in the registry, and a shutdown that
// releases assets holding one another without a leak report.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "DREV/asset/AssetManagerBase.h"
#include "DREV/asset/AssetRegistry.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/scene/PathSpline.h"
#include "support/ModelFixture.h"

namespace drevtest {
namespace {

// The registry may hold managers of other owners, so the test picks out this drev's seven and
// compares their names. A missing manager shows up as a shorter list.
TEST_F(ModelTest, SevenManagersAreRegisteredInOrder) {
  const std::vector<DREV::AssetManagerBase*> mine = {
      &drev->GetTextures(),  &drev->GetMeshes(), &drev->GetSkeletons(),   &drev->GetAnimations(),
      &drev->GetMaterials(), &drev->GetPaths(),  &drev->GetDistanceMaps()};
  std::vector<std::string> names;
  // The outer loop runs over the registry and not over the list above, so the names come out in
  // registration order.
  for (DREV::AssetManagerBase* m : DREV::AssetRegistry::Instance().GetManagers())
    if (std::find(mine.begin(), mine.end(), m) != mine.end()) names.push_back(m->GetName());
  const std::vector<std::string> expected = {"Textures",  "Meshes", "Skeletons",   "Animations",
                                             "Materials", "Paths",  "DistanceMaps"};
  EXPECT_EQ(names, expected);
}

TEST_F(ModelTest, ShutdownReleasesEveryKindWithoutLeakReports) {
  // One file serves as skinned mesh, skeleton and animation set; another holds points.
  drevtools::DmfSubMesh part = QuadPart();
  part.influencesPerVertex = 1;
  // One influence for each vertex, as the count of 1 above requires. They all point at index 0,
  // the one bone the skeleton below has.
  part.influences.assign(part.vertices.size(), drevtools::DmfInfluence{1.0f, 0});
  const float min[3] = {0, 0, 0}, max[3] = {1, 0, 1};
  drevtools::DmfWriter model;
  model.Mesh(1.5f, min, max, drevtools::kDmfSkinned, {part});
  model.Skeleton({drevtools::DmfBone{}});
  drevtools::DmfAnimation walk;
  walk.name = "Walk";
  walk.paths = {{drevtools::DmfKey{}}};
  model.Animations({walk});
  Save("Skin.dmf", model);
  drevtools::DmfWriter points;
  points.Header();
  points.Points({std::array<float, 3>{1, 2, 3}});
  Save("Points.dmf", points);

  DREV::Mesh* mesh = drev->GetMeshes().Get("Skin.dmf");
  // Ties the mesh to an asset of another manager, which is the case that Shutdown has to untangle.
  ASSERT_TRUE(mesh->SetSkeleton(drev->GetSkeletons(), "Skin.dmf"));
  DREV::AnimationSet* set = drev->GetAnimations().Get("Skin.dmf", DREV::DMLoader::CreateAnimationSet);
  ASSERT_NE(set, nullptr);
  DREV::DistanceMap* map = drev->GetDistanceMaps().Get("Points.dmf");
  DREV::PathSpline* path = drev->GetPaths().Get("circle");
  DREV::Texture* white = drev->GetTextures().Get(std::string(DREV_DATA_DIR) + "/Textures/White.bmp");
  EXPECT_EQ(mesh->SubMeshes.size(), 1u);
  EXPECT_EQ(set->Animations.size(), 1u);
  EXPECT_EQ(map->Points.size(), 1u);
  // The test saves no file called circle; the name alone yields a path of 41 points.
  EXPECT_EQ(path->GetCount(), 41u);
  // Gives back the test's own references first, because one still held at Shutdown would count as
  // a leak.
  for (DREV::Asset* a : std::vector<DREV::Asset*>{mesh, set, map, path, white}) a->Release();

  drev->Shutdown();
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(reports.empty()) << reports.front();
  // The materials manager is not in this list, so its count is not checked.
  for (DREV::AssetManagerBase* m :
       std::vector<DREV::AssetManagerBase*>{&drev->GetTextures(), &drev->GetMeshes(), &drev->GetSkeletons(),
                                            &drev->GetAnimations(), &drev->GetPaths(), &drev->GetDistanceMaps()})
    EXPECT_EQ(m->GetCount(), 0u) << m->GetName();
}

}  // namespace
}  // namespace drevtest
