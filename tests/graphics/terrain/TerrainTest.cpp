// The terrain component on the recording device: patches from the map, bad maps, level choice,
// drawing, the names it binds in its effects, painting the information map where the draw
// samples it, saving it, and device loss.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "../support/CogRoundTrip.h"
#include "DREV/cog/CogManager.h"
#include "DREV/console/Console.h"
#include "TerrainFixture.h"
#include "platform/gfx/Effect.h"

namespace {

using DREV::Vector3;
using drevtest::TerrainTest;

// PatchCount is the number of patches along a side, not the total: each patch spans 16 cells, so
// 33 samples give (33 - 1) / 16 = 2. For 257 x 129 the depth decides, (129 - 1) / 16 = 8, and 40 x
// 33 still gives 2 although 39 is no multiple of 16.
TEST_F(TerrainTest, AttachBuildsPatchesFromTheMap) {
  struct Case {
    int w, d, patches;
  } cases[] = {{17, 17, 1}, {33, 33, 2}, {129, 129, 8}, {257, 257, 16}, {257, 129, 8}, {40, 33, 2}};
  for (const Case& k : cases) {
    ASSERT_NE(MakeFlat(k.w, 3), nullptr);
    // MakeFlat builds a square level, so an uneven case builds a second one. The checks below must
    // then see that later level: 8 patches for 257 x 129, not the 16 of the square map.
    if (k.w != k.d) MakeLevel(k.w, k.d, [](unsigned, unsigned) { return uint8_t(3); });
    ASSERT_TRUE(terrain && map);
    EXPECT_TRUE(terrain->IsAttached()) << k.w << "x" << k.d;
    EXPECT_EQ(terrain->PatchCount(), k.patches) << k.w << "x" << k.d;
    EXPECT_EQ(drev->GetTerrain(), terrain);
    EXPECT_EQ(map->GetTerrain(), terrain);
    EXPECT_EQ(terrain->GetDeformer()->GetHeightMap(), map);
    ASSERT_NE(DREV::SceneManager::Current(), nullptr);
    EXPECT_EQ(DREV::SceneManager::Current()->GetTerrain(), terrain);
    // The console command flips the switch instead of setting it, so the value before it is kept
    // for comparison.
    const bool geoMip = terrain->GeoMip;
    DREV::Console::Instance().Execute("GeoMip");
    EXPECT_NE(terrain->GeoMip, geoMip) << "the scene's switch reaches the terrain";
    // Each case starts without the last one's cogs. The scene manager outlives them, so it must
    // drop its terrain pointer or it would be left dangling.
    DREV::CogManager::Instance().DestroyAll();
    EXPECT_EQ(DREV::SceneManager::Current()->GetTerrain(), nullptr);
    EXPECT_EQ(drev->GetTerrain(), nullptr) << "the scene forgets a terrain that is gone";
  }
}

// A refused map leaves a terrain component that exists but is not attached and is not announced to
// the scene. Render must still be callable on it and draw nothing.
TEST_F(TerrainTest, MapsThatCannotBeDrawnInPatchesAreReported) {
  struct Case {
    // In patches of 16 cells: 48 / 16 = 3 a side; 2 across but 4 deep; and 15 / 16, which leaves
    // no whole patch.
    int w, d;
  } cases[] = {{49, 49}, {33, 65}, {16, 16}};  // 3 patches; wider than deep the wrong way; none
  for (const Case& k : cases) {
    MakeLevel(k.w, k.d, [](unsigned, unsigned) { return uint8_t(3); });
    ASSERT_TRUE(terrain);
    EXPECT_FALSE(terrain->IsAttached()) << k.w << "x" << k.d;
    EXPECT_TRUE(drevtest::Logged("cannot be drawn")) << k.w << "x" << k.d;
    EXPECT_EQ(drev->GetTerrain(), nullptr);
    terrain->Render(*drev->GetDevice(), nullptr, 0.1f);
    EXPECT_EQ(terrain->TrianglesDrawn(), 0u);
    DREV::CogManager::Instance().DestroyAll();
  }
}

TEST_F(TerrainTest, LevelsFollowDistanceAndRoughness) {
  // Patch column 1 (x 16..32) is rough: the centres of its 2 x 2 blocks raised by 4, its error.
  MakeLevel(65, 65, [](unsigned x, unsigned y) { return uint8_t(x >= 16 && x <= 32 && x % 2 && y % 2 ? 4 : 0); });
  // Only odd samples are raised, so the patch borders at x = 16 and x = 32 stay at 0 and the
  // neighbouring columns remain flat. A coarser level skips the odd samples and would draw 0 where
  // the map says 4, which is the error expected below.
  ASSERT_TRUE(terrain && terrain->IsAttached());
  EXPECT_FLOAT_EQ(terrain->Patch(1, 0).error, 4.0f);
  EXPECT_FLOAT_EQ(terrain->Patch(2, 0).error, 0.0f);
  terrain->ChooseLevels(nullptr);  // from the origin, nothing culled
  // Patch (1, 0) centre (24, 0, 8): distance 25.3, ratio 6.3 -> 0. Flat patches: 2.
  EXPECT_EQ(terrain->Patch(1, 0).level, 0);
  EXPECT_EQ(terrain->Patch(2, 0).level, 2);
  // One digit for each patch along the row, so 65 samples give four. The 0 is the rough column.
  EXPECT_EQ(terrain->LevelMapRow(0), "2022");
  // A rewritten patch chooses by distance alone once.
  terrain->RefreshPatch(3, 3);
  terrain->ChooseLevels(nullptr);
  EXPECT_EQ(terrain->Patch(3, 3).level, 0);  // centre (56, 0, 56), 79 away
  // The distance-only choice lasts for one call. This time the error of 0 counts again and the
  // flat patch returns to level 2.
  terrain->ChooseLevels(nullptr);
  EXPECT_EQ(terrain->Patch(3, 3).level, 2);
  terrain->SetForceFullDetail(true);
  terrain->ChooseLevels(nullptr);
  // Three of the four patches in this row are flat and would otherwise be at level 2, so the zeros
  // come from the forced detail and not from roughness.
  EXPECT_EQ(terrain->LevelMapRow(2), "0000");
}

TEST_F(TerrainTest, DrawingCountsTrianglesAndFullDetailDrawsMore) {
  MakeFlat(65, 10);
  ASSERT_TRUE(terrain && terrain->IsAttached());
  terrain->Render(*drev->GetDevice(), nullptr, 0.0f);
  const unsigned coarse = terrain->TrianglesDrawn();
  // Level 2 steps 4 cells, so a patch is 4 x 4 squares. The inner 2 x 2 squares give 8 triangles,
  // and each of the four border strips gives 6, from 4 outer and 2 inner segments. That is 32 a
  // patch and 512 in all.
  EXPECT_EQ(coarse, 16u * (8 + 4 * 6)) << "16 flat patches at level 2";
  terrain->SetForceFullDetail(true);
  terrain->Render(*drev->GetDevice(), nullptr, 0.0f);
  // 16 x 16 cells of two triangles are 512 a patch, 8192 in all. The exact figure also shows that
  // Render starts its count afresh and does not add to the coarse draw.
  EXPECT_EQ(terrain->TrianglesDrawn(), 16u * 512) << "every cell at full detail";
  // gtest evaluates the streamed message only when the check fails, so front() is never called on
  // an empty list.
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(TerrainTest, EveryNameTheTerrainBindsIsDeclared) {
  Start();
  // These lists are kept by hand: a name newly bound by the terrain is covered only once it is
  // added here. Lookup is by string, and an unknown name shows up as an empty handle.
  struct Case {
    const char* method;
    std::vector<const char*> params, techniques;
  } cases[] = {
      {"Terra",
       {"World", "WorldViewProjection", "DirtLayer", "GrassLayer", "RockLayer", "InfoLayer", "Ambient", "ClipPlane",
        "ClipSide"},
       {"Technique0", "TechniqueC"}},
      {"Decal", {"World", "WorldViewProjection", "TextureOffset", "ModelColor", "DiffuseMap"}, {"Technique0"}},
  };
  for (const Case& k : cases) {
    DREV::ShaderMethod* m = drev->GetShaderControl().GetMethod(k.method);
    ASSERT_NE(m, nullptr) << k.method;
    for (const char* p : k.params)
      EXPECT_NE(m->GetEffect()->GetParameterByName(p), plat::Effect::ParamHandle{}) << k.method << " " << p;
    for (const char* t : k.techniques)
      EXPECT_NE(m->GetEffect()->GetTechniqueByName(t), plat::Effect::TechniqueHandle{}) << k.method << " " << t;
  }
}

// Kinds 0, 1 and 2 set their own byte to 255 and clear the other two, kind 5 clears all three, and
// -1 scorches. The texel at (1, 1) lies about 9.9 from the brush centre, beyond the outer radius
// of 4, and must keep its bytes.
TEST(TerrainPaint, KindsFillOrScorch) {
  struct Case {
    const char* what;
    int kind;
    uint8_t before[3];
    uint8_t inside[3];
  } cases[] = {{"rock", 0, {1, 2, 3}, {255, 0, 0}},
               {"grass", 1, {1, 2, 3}, {0, 255, 0}},
               {"dirt", 2, {1, 2, 3}, {0, 0, 255}},
               {"other kind clears", 5, {1, 2, 3}, {0, 0, 0}},
               {"scorch centre", -1, {9, 200, 9}, {0, 0, 255}}};
  for (const Case& k : cases) {
    std::vector<uint8_t> tex(16 * 16 * 4);
    // Three of the four bytes of each texel are filled; the fourth stays 0 and is not checked.
    for (size_t i = 0; i < tex.size(); i += 4) std::copy(k.before, k.before + 3, tex.begin() + long(i));
    DREV::Terrain::PaintTexels(tex.data(), 16 * 4, 16, 16, 8, 8, 2, 4, k.kind);
    const uint8_t* centre = &tex[(8 * 16 + 8) * 4];
    for (int b = 0; b < 3; ++b) EXPECT_EQ(centre[b], k.inside[b]) << k.what << " byte " << b;
    const uint8_t* outside = &tex[(1 * 16 + 1) * 4];
    for (int b = 0; b < 3; ++b) EXPECT_EQ(outside[b], k.before[b]) << k.what << " outside, byte " << b;
  }
}

// PaintTexels returns whether it changed a texel, which tells the caller if there is anything to
// send to the texture. Scorching therefore has to settle at once: a result that darkened further
// with each pass would report a change every time.
TEST(TerrainPaint, ScorchTwiceChangesNothingAndEdgesClamp) {
  std::vector<uint8_t> tex(16 * 16 * 4, 200);
  EXPECT_TRUE(DREV::Terrain::PaintTexels(tex.data(), 64, 16, 16, 8, 8, 2, 6, -1));
  const std::vector<uint8_t> once = tex;
  EXPECT_FALSE(DREV::Terrain::PaintTexels(tex.data(), 64, 16, 16, 8, 8, 2, 6, -1)) << "nothing to send again";
  EXPECT_EQ(tex, once);
  // A fill tells the same: changed the first time only.
  EXPECT_TRUE(DREV::Terrain::PaintTexels(tex.data(), 64, 16, 16, 3, 3, 0, 2, 1));
  EXPECT_FALSE(DREV::Terrain::PaintTexels(tex.data(), 64, 16, 16, 3, 3, 0, 2, 1));
  tex = once;
  const uint8_t* ring = &tex[(8 * 16 + 12) * 4];  // 4 out: L = 0.5
  // With radii 2 and 6, a texel 4 out gives (4 - 2) / (6 - 2) = 0.5, and 255 * 0.5 is cut to 127.
  // Both bytes started at 200, so the result comes from the distance and not from scaling the old
  // value.
  EXPECT_EQ(ring[1], 127);
  EXPECT_EQ(ring[2], 127);
  std::vector<uint8_t> edge(16 * 16 * 4, 7);
  // A radius of 5 around (0, 15) reaches columns below 0 and rows above 15, so the brush has to be
  // cut to the texture before it writes.
  DREV::Terrain::PaintTexels(edge.data(), 64, 16, 16, 0, 15, 0, 5, 1);  // a corner brush
  EXPECT_EQ(edge[(15 * 16 + 0) * 4 + 1], 255);
  DREV::Terrain::PaintTexels(edge.data(), 64, 16, 16, 1e9f, -1e9f, 0, 5, 1);  // far off
  // Converting NaN to an integer is undefined in C++, so it has to be caught while still a float.
  // No result is checked here; the call only has to return.
  DREV::Terrain::PaintTexels(edge.data(), 64, 16, 16, NAN, 3, 0, 5, 1);
}

// Rows of the information map run against world z, so a point at high z is painted at a low row.
// Paint and shader must agree on this flip and on the scaling by size minus one, or marks appear
// away from where they were made.
TEST_F(TerrainTest, PaintingLandsWhereTheDrawSamplesTheVertex) {
  MakeFlat(33, 0, 2.0f);  // 64 x 64 world units; the information map is 64 x 64 texels
  ASSERT_TRUE(terrain && terrain->IsAttached());
  // The world point over vertex (c, r) = (8, 24); the shader samples its texel at
  // (c / (W - 1) * (w - 1), (1 - r / (W - 1)) * (h - 1)), rounded: (15.75, 15.75) -> (16, 16).
  terrain->PaintInfoLayer({16, 0, 48}, 0, 1.5f, 1);
  int pitch = 0;
  void* bits = nullptr;
  // Painting reaches the texture at the next draw; a second paint before it is kept too.
  terrain->PaintInfoLayer({48, 0, 16}, 0, 1.5f, 0);
  // Does the upload that the next draw would do, so that the lock below reads the painted texels.
  terrain->FlushInfoLayer();
  ASSERT_TRUE(terrain->InfoTexture.LockRect(nullptr, &pitch, &bits));
  // Rows are stepped by the pitch the lock returned, which may be larger than 64 * 4. The pointers
  // are valid only until UnlockRect.
  auto texel = [&](int x, int y) { return static_cast<uint8_t*>(bits) + size_t(y) * size_t(pitch) + size_t(x) * 4; };
  EXPECT_EQ(texel(15, 15)[1], 255) << "grass under the brush";
  EXPECT_EQ(texel(15, 15)[2], 0);
  // The untouched map is dirt, byte 2 at 255, so the zeros in byte 2 at the painted places show
  // that a fill also clears the old kind.
  EXPECT_EQ(texel(31, 31)[1], 0) << "the middle is untouched";
  EXPECT_EQ(texel(31, 31)[2], 255);
  EXPECT_EQ(texel(47, 47)[0], 255) << "the second paint (kind 0) at the mirrored place";
  EXPECT_EQ(texel(47, 47)[2], 0);
  terrain->InfoTexture.UnlockRect();
  ASSERT_TRUE(terrain->SaveInfoMap(dir.File("saved.bmp")));
  plat::DecodedImage back;
  ASSERT_TRUE(plat::LoadImageFile(dir.File("saved.bmp"), &back, nullptr));
  const uint8_t* px = &back.faces[0].rgba[(15 * 64 + 15) * 4];
  EXPECT_EQ(px[1], 255);  // green in the file
  EXPECT_EQ(px[0], 0);
}

TEST_F(TerrainTest, DeviceLossRebuildsBuffersAndKeepsTheGround) {
  MakeFlat(33, 10);
  ASSERT_TRUE(terrain && terrain->IsAttached());
  DREV::TerraDeform* deform = terrain->GetDeformer();
  // The device is lost while the crater is still moving the ground. Vertex (16, 16) is its centre
  // and also the corner shared by all four patches.
  ASSERT_TRUE(deform->AddCrater(16, 10, 16, 6, 3, 2));
  deform->Update(0.5f);
  const float during = map->Vertex(16, 16).y;
  ASSERT_NE(during, 10.0f);
  drev->OnLostDevice();
  // The buffers must go at the loss itself, before the reset, and come back only with
  // OnResetDevice.
  EXPECT_EQ(terrain->Patch(0, 0).buffer, nullptr);
  drev->OnResetDevice();
  EXPECT_NE(terrain->Patch(1, 1).buffer, nullptr);
  // A rebuild that read its rest heights from the displaced map would store the value in `during`
  // and make the crater permanent.
  EXPECT_FLOAT_EQ(deform->RestHeight(16, 16), 10.0f) << "the crater is not taken into the ground";
  // The crater itself survives the reset: this update runs it out and the vertex returns to its
  // rest height.
  deform->Update(2.0f);
  EXPECT_FLOAT_EQ(map->Vertex(16, 16).y, 10.0f);
}

}  // namespace

namespace {

using drevtest::TerrainTest;

TEST_F(TerrainTest, LevelCogReadsBackInBothStreamForms) {
  for (drevtest::StreamForm form : {drevtest::StreamForm::Xml, drevtest::StreamForm::Binary}) {
    DREV::Cog* cog = MakeLevel(
        33, 17, [](unsigned, unsigned) { return uint8_t(5); }, 3.0f, 40.0f);
    ASSERT_NE(cog, nullptr);
    // Changed after the level is built, so the copy can only have 7 if the field itself is written
    // and read.
    map->BaseHeight = 7;
    DREV::Cog* back = drevtest::RoundTrip(*cog, form, "TestLevel");
    ASSERT_NE(back, nullptr) << drevtest::FormName(form);
    // The casts are unchecked at run time; the component id is what guarantees the type.
    auto* m = static_cast<DREV::HeightMap*>(back->GetComponent(DREV::COMP_HEIGHTMAP));
    auto* t = static_cast<DREV::Terrain*>(back->GetComponent(DREV::COMP_TERRAIN));
    ASSERT_TRUE(m && t);
    EXPECT_EQ(m->Map, map->Map);
    EXPECT_EQ(m->MapWidthSize, 33);
    EXPECT_EQ(m->MapDepthSize, 17);
    EXPECT_FLOAT_EQ(m->TileScale, 3.0f);
    EXPECT_FLOAT_EQ(m->HeightScale, 40.0f);
    EXPECT_FALSE(m->AutoBuildTerrain);
    EXPECT_FLOAT_EQ(m->BaseHeight, 7.0f);
    EXPECT_EQ(t->InfoTexture.GetName(), terrain->InfoTexture.GetName());
    EXPECT_EQ(t->RockTexture.GetName(), "Textures/Terrain/Rock.png");
    EXPECT_EQ(DREV::HeightMap::Active, m) << "the map attached last is the active one";
    // Destroys the original and the copy together, so no map is left to be the active one.
    DREV::CogManager::Instance().DestroyAll();
    EXPECT_EQ(DREV::HeightMap::Active, nullptr);
  }
  std::filesystem::remove("roundtrip-TestLevel.xml");  // written in the data folder by the XML form
}

}  // namespace

namespace {

TEST_F(TerrainTest, GetHeightIsANamedFunctionOfTheLevelCog) {
  DREV::Cog* cog = MakeLevel(17, 17, [](unsigned x, unsigned) { return uint8_t(3 * x); });
  ASSERT_NE(cog, nullptr);
  DREV::ArgumentCursor a = DREV::ArgumentBuffer::AcquireWith(4.5f, 2.0f);
  cog->CallFunction("GetHeight", a);
  // The function leaves its result in the buffer that carried the arguments, so the cursor is
  // rewound before reading.
  a.SeekStart();
  // Halfway between the samples 3 * 4 = 12 and 3 * 5 = 15.
  EXPECT_FLOAT_EQ(a.Pop<float>(), 13.5f);
}

TEST_F(TerrainTest, ClippedDrawUsesTheCurrentLevels) {
  MakeFlat(33, 4);
  ASSERT_TRUE(terrain && terrain->IsAttached());
  terrain->Render(*drev->GetDevice(), nullptr, 0.0f);
  const unsigned once = terrain->TrianglesDrawn();
  ASSERT_GT(once, 0u);
  ASSERT_TRUE(terrain->GetDeformer()->AddDecal(16, 4, 16, 3, 0, 5));
  terrain->Render(*drev->GetDevice(), nullptr, 0.0f);  // ends with the decal's index buffer bound
  const unsigned withDecal = terrain->TrianglesDrawn();
  ASSERT_GT(withDecal, once);
  terrain->RenderClipped(*drev->GetDevice(), 5.0f, 1.0f);
  // RenderClipped has to bind the patches' own indices. Relying on what the last draw left bound
  // would read patch vertices through the decal's index buffer.
  EXPECT_NE(drev->GetDevice()->GetIndices(), terrain->GetDeformer()->Decal(0).indexBuffer.get());
  EXPECT_NE(drev->GetDevice()->GetIndices(), nullptr);
  // RenderClipped adds to the count of the last Render instead of restarting it.
  EXPECT_EQ(terrain->TrianglesDrawn(), withDecal + once) << "the same patches again, no decals, no new levels";
  EXPECT_TRUE(reports.empty()) << reports.front();
}

}  // namespace
