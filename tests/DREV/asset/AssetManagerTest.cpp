#include <gtest/gtest.h>

#include "DREV/console/Console.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DREV/asset/AssetManager.h"
#include "DREV/asset/AssetRegistry.h"
#include "DREV/base/Assert.h"

namespace {

int gLive = 0;

class TestAsset : public DREV::Asset {
 public:
  TestAsset() { ++gLive; }
  ~TestAsset() override {
    --gLive;
    if (held) held->Release();
  }
  bool Load(std::string fileName) {
    loadedFrom = fileName;
    ++loads;
    return true;
  }
  std::string loadedFrom;
  int loads = 0;
  TestAsset* held = nullptr;  // another asset this one keeps a reference of
};

struct Report {
  std::string expression, message;
};

class AssetManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLive = 0;
    manager.SetName("TestAssets");
    DREV::SetAssertHandler([this](const std::string& expression, const std::string&, const std::string& message) {
      reports.push_back({expression, message});
      return false;
    });
  }
  void TearDown() override { DREV::SetAssertHandler(nullptr); }

  DREV::AssetManager<TestAsset> manager;
  std::vector<Report> reports;
};

}  // namespace

TEST_F(AssetManagerTest, SameNameIsSharedAndCounted) {
  TestAsset* a = manager.Get("Textures\\rock.png");
  TestAsset* b = manager.Get("Textures\\rock.png");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->GetRefCount(), 3);  // the manager's and two callers'
  EXPECT_EQ(a->loads, 1);
  EXPECT_EQ(a->GetID(), 1);
  EXPECT_EQ(manager.Find("Textures\\rock.png"), a);
  EXPECT_EQ(a->GetRefCount(), 3);  // Find adds nothing

  // Another spelling is another file name.
  TestAsset* c = manager.Get("textures\\ROCK.png");
  EXPECT_NE(c, a);
  EXPECT_EQ(c->GetID(), 2);
  EXPECT_EQ(manager.GetCount(), 2u);

  EXPECT_EQ(a->Release(), 2);
  EXPECT_EQ(b->Release(), 1);
  EXPECT_EQ(c->Release(), 1);
  manager.ReleaseAll();
  EXPECT_EQ(gLive, 0);
  EXPECT_TRUE(reports.empty());
}

TEST_F(AssetManagerTest, LoadOpensThroughThePathResolver) {
  char dirTemplate[] = "/tmp/drev_assets_XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  std::string dir = dirTemplate;
  std::filesystem::create_directories(dir + "/Textures");
  std::ofstream(dir + "/Textures/Rock.PNG") << "x";

  TestAsset* a = manager.Get(dir + "\\textures\\rock.png");
  EXPECT_EQ(a->loadedFrom, dir + "/Textures/Rock.PNG");
  EXPECT_NE(manager.Find(dir + "\\textures\\rock.png"), nullptr);  // cached under the given name
  a->Release();
  manager.ReleaseAll();
  std::filesystem::remove_all(dir);
}

TEST_F(AssetManagerTest, CreatorMakesMissingAssets) {
  std::vector<std::string> asked;
  auto creator = [&](const std::string& path) {
    asked.push_back(path);
    auto* t = new TestAsset();
    t->Load(path);
    return t;
  };
  TestAsset* a = manager.Get("Models\\a.dmf", creator);
  TestAsset* b = manager.Get("Models\\a.dmf", creator);
  EXPECT_EQ(a, b);
  EXPECT_EQ(asked, (std::vector<std::string>{"Models/a.dmf"}));
  EXPECT_EQ(a->GetRefCount(), 3);

  // A creator that fails leaves nothing behind.
  EXPECT_EQ(manager.Get("Models\\missing.dmf", [](const std::string&) -> TestAsset* { return nullptr; }), nullptr);
  EXPECT_EQ(manager.Find("Models\\missing.dmf"), nullptr);
  a->Release();
  b->Release();
  manager.ReleaseAll();
  EXPECT_EQ(gLive, 0);
}

TEST_F(AssetManagerTest, FreeUnusedKeepsWhatCallersHold) {
  TestAsset* held = manager.Get("held");
  TestAsset* dropped = manager.Get("dropped");
  dropped->Release();
  manager.FreeUnused();
  EXPECT_EQ(manager.GetCount(), 1u);
  EXPECT_EQ(gLive, 1);
  EXPECT_EQ(held->GetRefCount(), 2);

  DREV::AssetRegistry::Instance().PurgeAssets();
  EXPECT_EQ(gLive, 1);
  held->Release();
  DREV::AssetRegistry::Instance().PurgeAssets();
  EXPECT_EQ(gLive, 0);
  EXPECT_EQ(manager.GetCount(), 0u);
}

TEST_F(AssetManagerTest, ReleaseAllReportsEachLeak) {
  TestAsset* leaked = manager.Get("b");
  manager.Get("a")->Release();
  manager.ReleaseAll();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].expression, "Refcount==0");
  EXPECT_EQ(reports[0].message, "Resource leak not all references released.\nFileName: b");
  EXPECT_EQ(manager.GetCount(), 0u);
  // The leaked asset is forgotten but stays alive for its holder.
  EXPECT_EQ(gLive, 1);
  EXPECT_EQ(leaked->GetRefCount(), 1);
  EXPECT_EQ(leaked->Release(), 0);
  EXPECT_EQ(gLive, 0);
}

TEST_F(AssetManagerTest, AssetsHeldOnlyByOtherAssetsAreNoLeak) {
  // "a-frame" sorts before its holder "b-anim" and is held only by it.
  TestAsset* anim = manager.Get("b-anim");
  anim->held = manager.Get("a-frame");
  anim->Release();
  manager.ReleaseAll();
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(gLive, 0);
}

TEST_F(AssetManagerTest, IdsWrapAfter65535) {
  for (int i = 0; i < 65534; ++i) manager.NextID();
  TestAsset* last = manager.Get("last");
  TestAsset* wrapped = manager.Get("wrapped");
  EXPECT_EQ(last->GetID(), 65535);
  EXPECT_EQ(wrapped->GetID(), 0);
  last->Release();
  wrapped->Release();
  manager.ReleaseAll();
}

TEST_F(AssetManagerTest, ResourceInfoListsManagersInRegistrationOrder) {
  DREV::AssetManager<TestAsset> second;
  second.SetName("MoreAssets");
  TestAsset* z = manager.Get("z.png");
  TestAsset* y = manager.Get("y.png");
  y->AddRef();
  std::vector<std::string> lines = DREV::AssetRegistry::Instance().ResourceInfoLines();
  auto at = std::find(lines.begin(), lines.end(), "TestAssets");
  ASSERT_NE(at, lines.end());
  ASSERT_GE(lines.end() - at, 4);
  EXPECT_EQ(at[1], ">>  Asset: y.png RefCount: 3");
  EXPECT_EQ(at[2], ">>  Asset: z.png RefCount: 2");
  EXPECT_EQ(at[3], "MoreAssets");
  // The console command logs the same lines.
  DREV::Console::Instance().Execute("ResourceInfo");
  auto shown = DREV::Console::Instance().DisplayLines(1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].message, lines.back());
  z->Release();
  y->Release();
  y->Release();
  manager.ReleaseAll();
}

TEST(AssetRegistry, ManagersLeaveTheRegistryWhenDestroyed) {
  const auto& managers = DREV::AssetRegistry::Instance().GetManagers();
  size_t before = managers.size();
  {
    DREV::AssetManager<TestAsset> temporary;
    ASSERT_EQ(managers.size(), before + 1);
    EXPECT_EQ(managers.back(), &temporary);
  }
  EXPECT_EQ(managers.size(), before);
}
