/*
 * Draws a height map as a square grid of patches, each with its own vertex buffer and a detail
 * level picked every frame, over one shared index buffer. OnAttach builds the patches, the index
 * ranges and then a quadtree whose leaves point into the patches. Render advances the deformer,
 * sends painted texels, picks levels, then draws near patches, far patches and decals;
 * RenderClipped reuses the levels last picked. RefreshPatch copies changed heights into the
 * buffers. OnLost drops the device buffers and OnReset refills them from the height map.
 */
#include "graphics/terrain/Terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DREV/cog/Cog.h"
#include "DREV/console/Console.h"
#include "DREV/stream/Serialization.h"
#include "graphics/render/RenderContext.h"
#include "graphics/render/ShaderMethod.h"
#include "graphics/render/Texture.h"
#include "graphics/scene/Camera.h"
#include "graphics/terrain/HeightMap.h"
#include "graphics/terrain/TerraDeform.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/ImageFile.h"

namespace DREV {

namespace {

constexpr int kCells = TerrainLevels::kPatchCells;
constexpr int kVerts = TerrainLevels::kPatchVertices;
constexpr unsigned kPatchBytes = kVerts * kVerts * sizeof(TerrainVertex);
constexpr int kTerrainVertexFormat = 4;
// Column and row steps to the neighbour on each side. DrawPatch uses the same side number here and
// in TerrainLevels::EdgeRange, so the order of the entries must match the one used there.
constexpr int kSideOffsets[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};

void LogError(const std::string& text) { Console::Instance().Log(text, LOG_ERROR); }

// Clearing the lowest set bit leaves 0 only for a power of two: 8 & 7 is 0, while 6 & 5 is 4.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

}  // namespace

Terrain::Terrain() = default;

Terrain::~Terrain() {
  mDeformer.reset();
  if (mAttached) ReleaseBuffers();
  Unregister();
  // The map's back pointer is cleared only while it still names this terrain, as another terrain
  // may have attached to the same map since.
  if (mHeightMap && mHeightMap->GetTerrain() == this) mHeightMap->SetTerrain(nullptr);
}

// The stored pointers are only compared with the current objects, not followed, so they may
// outlive what they pointed to. Both end up null, which makes a second call do nothing.
void Terrain::Unregister() {
  // A context or scene that has gone (or was made again) no longer lists this terrain.
  RenderContext* g = RenderContext::Current();
  if (g && g == mContext) g->DeviceObjects.Remove(this);
  mContext = nullptr;
  SceneManager* scene = SceneManager::Current();
  if (scene && scene == mScene && scene->GetTerrain() == this) scene->SetTerrain(nullptr);
  mScene = nullptr;
}

void Terrain::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "GenerateInfo", GenerateInfo);
  DirtTexture.Serialize(s, "DirtTexture");
  GrassTexture.Serialize(s, "GrassTexture");
  RockTexture.Serialize(s, "RockTexture");
  InfoTexture.Serialize(s, "InfoTexture");
}

// The depth alone sets the size of the square patch grid, so columns beyond it are not drawn. The
// division drops a remainder: a depth of 260 still gives 16 patches, and the last three rows stay
// outside the grid.
bool Terrain::CheckMap(const HeightMap& map) const {
  const int rows = map.Depth(), columns = map.Width();
  const int patches = (rows - 1) / kCells;
  if (!map.IsBuilt()) {
    LogError("Terrain: the height map " + map.Map + " holds no vertices; nothing is drawn");
    return false;
  }
  // BuildTree halves the count at every step, so a count such as 3 would lose patches: each half
  // would be 1, covering only 2 of the 3.
  if (!IsPowerOfTwo(patches) || patches > kMaxPatches || columns < rows) {
    LogError("Terrain: a map of " + std::to_string(columns) + " x " + std::to_string(rows) +
             " vertices cannot be drawn: (depth - 1) / 16 must be 1, 2, 4, 8 or 16 and the width at least the depth");
    return false;
  }
  return true;
}

// May run again on an attached terrain, in which case the old buffers go first and everything is
// rebuilt. The patches must exist before BuildTree, because the leaves keep pointers into
// mPatches.
void Terrain::OnAttach() {
  RenderContext* g = RenderContext::Current();
  HeightMap* map = mOwner ? static_cast<HeightMap*>(mOwner->GetComponent(COMP_HEIGHTMAP)) : nullptr;
  if (mAttached) {
    ReleaseBuffers();
    mAttached = false;
  }
  if (map && CheckMap(*map)) {
    mHeightMap = map;
    TileScale = map->TileScale;
    HeightScale = map->HeightScale;
    mRows = map->Depth();
    mColumns = map->Width();
    mPatchCount = (mRows - 1) / kCells;
    plat::GfxDevice* device = g ? g->GetDevice() : nullptr;
    BuildPatches(device);
    BuildIndexBuffer(device);
    mTree = BuildTree(0, 0, mPatchCount, 0);
    DirtTexture.Load();
    GrassTexture.Load();
    RockTexture.Load();
    InfoTexture.Load();
    // Painting done by an earlier terrain on the shared texture is dropped.
    InfoTexture.Reload();
    // With the copy emptied, the next PaintInfoLayer reads the reloaded texture again instead of
    // bringing back old strokes.
    mInfoTexels.clear();
    mInfoDirty = false;
    map->SetTerrain(this);
    // An unchanged context already lists this terrain, so it is not added twice. Unregister also
    // takes the terrain out of the scene, which is why the scene is set only afterwards.
    if (mContext != g) {
      Unregister();
      if (g) g->DeviceObjects.Add(this);
      mContext = g;
    }
    if ((mScene = SceneManager::Current())) mScene->SetTerrain(this);
    mAttached = true;
  } else if (!map) {
    LogError("Terrain: its cog has no HeightMap; nothing is drawn");
  }
  // The deformer is made even when no map could be attached, and it binds to the active height map
  // rather than to the one found on the owner.
  if (!mDeformer) {
    mDeformer = std::make_unique<TerraDeform>();
    if (HeightMap::Active) mDeformer->Bind(HeightMap::Active);
  } else {
    mDeformer->Reset();
  }
}

// Cuts every tie to a map, and does nothing for a map other than the attached one. The deformer is
// replaced rather than reset, because Render updates it even while detached and it would still
// hold the map pointer.
void Terrain::ForgetHeightMap(HeightMap* map) {
  if (mHeightMap != map) return;
  if (mDeformer && mDeformer->GetHeightMap() == map) mDeformer = std::make_unique<TerraDeform>();
  ReleaseBuffers();
  mTree.reset();
  mPatches.clear();
  mPatchCount = 0;
  mAttached = false;
  mHeightMap = nullptr;
  Unregister();
}

// Patches are indexed by column, then row. Without a device they get no buffers, but their bounds,
// errors and centres are still worked out, and OnReset can add the buffers later.
void Terrain::BuildPatches(plat::GfxDevice* device) {
  mPatches.clear();
  mPatches.resize(size_t(mPatchCount));
  for (int a = 0; a < mPatchCount; ++a) {
    mPatches[size_t(a)].resize(size_t(mPatchCount));
    for (int b = 0; b < mPatchCount; ++b) {
      TerrainPatch& p = mPatches[size_t(a)][size_t(b)];
      p.column = a;
      p.row = b;
      p.level = TerrainLevels::kCulled;
      p.ranges = nullptr;
      if (device)
        p.buffer = device->CreateVertexBuffer(kPatchBytes, plat::USAGE_DYNAMIC | plat::USAGE_WRITEONLY,
                                              plat::GfxPool::Default);
      FillPatch(p);
      // The largest height a level-1 vertex leaves out: the centres of the 2 x 2 blocks.
      float error = 0;
      auto h = [&](int c, int r) { return mHeightMap->Vertex(kCells * a + c, kCells * b + r).y; };
      // Each centre is compared with the mean of its four diagonal neighbours: corners of 2, 2, 4
      // and 4 average 3, so a centre at 5 gives an error of 2.
      for (int r = 1; r < kCells; r += 2)
        for (int c = 1; c < kCells; c += 2)
          error = std::max(error, std::fabs((h(c + 1, r + 1) + h(c - 1, r + 1)) / 4 +
                                            (h(c + 1, r - 1) + h(c - 1, r - 1)) / 4 - h(c, r)));
      // FillPatch does not work this out again, so after a deformation it still describes the
      // ground as built; the refresh flag is what tells ChooseNode that the heights have changed.
      p.error = error;
      p.refresh = 0;
      const float ts = TileScale;
      // The height stays 0, so the distance used for the level counts the eye's height above zero,
      // not above the ground.
      p.centre = Vector3{float(a) * kCells * ts + 8 * ts, 0, float(b) * kCells * ts + 8 * ts};
    }
  }
}

// Takes the bounds before looking at the buffer, so culling follows the present heights even when
// there is nothing to write to.
void Terrain::FillPatch(TerrainPatch& p) {
  if (!mHeightMap) return;
  p.minY = p.maxY = mHeightMap->Vertex(kCells * p.column, kCells * p.row).y;
  for (int k = 0; k < kVerts; ++k)
    for (int m = 0; m < kVerts; ++m) {
      const float y = mHeightMap->Vertex(kCells * p.column + k, kCells * p.row + m).y;
      p.minY = std::min(p.minY, y);
      p.maxY = std::max(p.maxY, y);
    }
  if (!p.buffer) return;
  // Discarding gives up the old contents, so every vertex has to be written again. They go in
  // column by column, the order the shared indices count in.
  auto* out = static_cast<TerrainVertex*>(p.buffer->Lock(0, 0, plat::LOCK_DISCARD));
  if (!out) return;
  for (int k = 0; k < kVerts; ++k)
    for (int m = 0; m < kVerts; ++m)
      out[k * kVerts + m] = mHeightMap->Vertex(kCells * p.column + k, kCells * p.row + m);
  p.buffer->Unlock();
}

// Every patch uses these indices, since each vertex buffer numbers its vertices from 0. The ranges
// in mLevels are filled even without a device, because ChooseNode points patches at them.
void Terrain::BuildIndexBuffer(plat::GfxDevice* device) {
  std::vector<uint16_t> indices;
  TerrainLevels::Build(indices, mLevels);
  mIndexBuffer.reset();
  if (!device) return;
  mIndexBuffer = device->CreateIndexBuffer(unsigned(indices.size() * 2), plat::USAGE_WRITEONLY,
                                           plat::GfxFormat::Index16, plat::GfxPool::Default);
  if (!mIndexBuffer) return;
  void* p = mIndexBuffer->Lock(0, 0, plat::LOCK_NONE);
  if (!p) {
    mIndexBuffer.reset();
    return;
  }
  std::memcpy(p, indices.data(), indices.size() * 2);
  mIndexBuffer->Unlock();
}

// Splits the square into four until one patch is left. A count of 4 at (0, 0) gives children of 2
// at (0, 0), (2, 0), (0, 2) and (2, 2). Leaves hold plain pointers, so mPatches must not be
// resized while the tree is in use.
std::unique_ptr<TerrainNode> Terrain::BuildTree(int column, int row, int count, int depth) {
  auto node = std::make_unique<TerrainNode>();
  node->depth = depth;
  const float s = kCells * TileScale;
  if (count <= 1) {
    node->patch = &mPatches[size_t(column)][size_t(row)];
    node->centre = Vector3{(float(column) + 0.5f) * s, 0.5f * s, (float(row) + 0.5f) * s};
    return node;
  }
  const int h = count / 2;
  node->children[0] = BuildTree(column, row, h, depth + 1);
  node->children[1] = BuildTree(column + h, row, h, depth + 1);
  node->children[2] = BuildTree(column, row + h, h, depth + 1);
  node->children[3] = BuildTree(column + h, row + h, h, depth + 1);
  return node;
}

// Only the device buffers go; patches, bounds and tree stay, so OnReset needs no new tree.
void Terrain::ReleaseBuffers() {
  mIndexBuffer.reset();
  for (auto& column : mPatches)
    for (TerrainPatch& p : column) p.buffer.reset();
}

// Inner nodes only pass the call on; culling is tested for each leaf.
void Terrain::ChooseNode(const TerrainNode& node, const Camera* camera, const Vector3& eye) {
  if (!node.patch) {
    for (const auto& child : node.children)
      if (child) ChooseNode(*child, camera, eye);
    return;
  }
  TerrainPatch& p = *node.patch;
  p.level = TerrainLevels::kCulled;
  p.ranges = nullptr;
  p.far = false;
  // The sphere holds the whole patch, however high its ground lies: a sphere at a fixed height
  // would cull hills that are in view and leave holes.
  const float half = 0.5f * kCells * TileScale, rise = 0.5f * (p.maxY - p.minY);
  // Half the diagonal of the box around the ground. A patch 16 wide with heights spanning 12 has
  // half 8 and rise 6, so its corners lie about 12.8 from the centre; kLevelSphere sets a lower
  // limit.
  const float radius = std::max(kLevelSphere * kCells * TileScale, std::sqrt(2 * half * half + rise * rise));
  const float cy = 0.5f * (p.minY + p.maxY);
  // A culled patch returns before its refresh flag is cleared, so a change made out of view still
  // counts when the patch next comes into view.
  if (camera && camera->IsSphereCulled(node.centre.x, cy, node.centre.z, radius)) return;
  const float d = (eye - p.centre).Length();
  const bool refreshed = p.refresh != 0;
  p.refresh = 0;
  p.level = mForceFullDetail ? 0 : TerrainLevels::ChooseLevel(d, p.error, refreshed);
  p.ranges = &mLevels[p.level];
  // Subtracting the radius measures to the near side of the sphere, so a patch counts as far only
  // once all of it lies beyond kFarEnd.
  p.far = (eye - Vector3{node.centre.x, cy, node.centre.z}).Length() - radius > kFarEnd;
}

void Terrain::ChooseLevels(const Camera* camera) {
  if (!mTree) return;
  ChooseNode(*mTree, camera, camera ? camera->GetPosition() : Vector3{});
}

// At the rim of the map the patch's own level is returned, so the edge is drawn as if its
// neighbour matched. The levels of all patches must have been chosen before this is asked.
int Terrain::NeighbourLevel(int column, int row, int side) const {
  const TerrainPatch& p = Patch(column, row);
  const int c = column + kSideOffsets[side][0], r = row + kSideOffsets[side][1];
  if (c < 0 || r < 0 || c >= mPatchCount || r >= mPatchCount) return p.level;
  return Patch(c, r).level;
}

// Draws the inside of the patch, then one strip per side picked by both its own level and the
// neighbour's, so that borders between different levels meet. Culled patches have no ranges and
// are skipped.
void Terrain::DrawPatch(plat::GfxDevice& device, const TerrainPatch& p) {
  if (!p.ranges || !p.buffer) return;
  device.SetStreamSource(p.buffer.get(), 0, sizeof(TerrainVertex));
  auto draw = [&](const TerrainRange& range) {
    if (range.count == 0) return;
    device.DrawIndexedPrimitive(plat::PrimitiveType::TriangleList, 0, 0, kVerts * kVerts, range.first, range.count);
    mTrianglesDrawn += range.count;
  };
  draw(p.ranges->ranges[0]);
  for (int side = 0; side < 4; ++side)
    draw(p.ranges->ranges[TerrainLevels::EdgeRange(side, p.level, NeighbourLevel(p.column, p.row, side))]);
}

void Terrain::BindLayers(ShaderMethod& m) {
  m.SetTexture("DirtLayer", DirtTexture.GetD3DTexture());
  m.SetTexture("GrassLayer", GrassTexture.GetD3DTexture());
  m.SetTexture("RockLayer", RockTexture.GetD3DTexture());
  m.SetTexture("InfoLayer", InfoTexture.GetD3DTexture());
}

// A negative far draws every visible patch, 0 only the near ones and 1 only the far ones. The tree
// is walked afresh for each pass.
void Terrain::DrawPatches(plat::GfxDevice& device, unsigned passes, ShaderMethod& method, int far) {
  for (unsigned pass = 0; pass < passes; ++pass) {
    method.BeginPass(pass);
    std::vector<const TerrainNode*> stack;
    if (mTree) stack.push_back(mTree.get());
    // Depth first in child order.
    while (!stack.empty()) {
      const TerrainNode* n = stack.back();
      stack.pop_back();
      if (n->patch) {
        if (far < 0 || n->patch->far == (far == 1)) DrawPatch(device, *n->patch);
        continue;
      }
      // Pushed from last to first, because the stack hands back the latest entry first.
      for (int i = 3; i >= 0; --i)
        if (n->children[size_t(i)]) stack.push_back(n->children[size_t(i)].get());
    }
    method.EndPass();
  }
}

void Terrain::Render(plat::GfxDevice& device, const Camera* camera, float frameTime) {
  mTrianglesDrawn = 0;
  // Runs before the attach check and before anything is drawn, so craters and decals keep ageing
  // while detached and this frame shows the new state.
  if (mDeformer) mDeformer->Update(frameTime);
  if (!mAttached) return;
  FlushInfoLayer();
  RenderContext* g = RenderContext::Current();
  ShaderMethod* method = g ? g->GetShaderControl().GetMethod("Terra") : nullptr;
  // Comes before the shader check, so the levels are up to date for RenderClipped and LevelMapRow
  // even if this method draws nothing.
  ChooseLevels(camera);
  if (!method) return;
  method->SetTechnique("Technique0");
  method->SetWorld(Matrix4{});
  BindLayers(*method);
  // The sun's ambient colour, as it wrote it on the shared "Basic" effect; neutral until it does.
  float ambient[4] = {kDefaultAmbient[0], kDefaultAmbient[1], kDefaultAmbient[2], kDefaultAmbient[3]};
  if (ShaderMethod* basic = g->GetShaderControl().GetMethod("Basic")) {
    plat::Effect* fx = basic->GetEffect();
    const plat::ParamValue* v = fx ? fx->GetValue(fx->GetParameterByName("Ambient")) : nullptr;
    if (v && v->data.size() >= 4) std::copy(v->data.begin(), v->data.begin() + 4, ambient);
  }
  method->SetColor("Ambient", ambient);
  method->SetFloat("FarStart", kFarStart);
  method->SetFloat("FarEnd", kFarEnd);
  if (camera) {
    const Vector3 e = camera->GetPosition();
    const float eye[4] = {e.x, e.y, e.z, 1.0f};
    method->SetFloatArray("WorldEyePosition", eye, 4);
  }
  g->SetVertexFormat(kTerrainVertexFormat);
  if (mIndexBuffer) device.SetIndices(mIndexBuffer.get());
  unsigned passes = method->Begin();
  DrawPatches(device, passes, *method, 0);
  method->End();
  // Far patches: one texture read a pixel in place of four.
  method->SetTechnique("TechniqueFar");
  passes = method->Begin();
  DrawPatches(device, passes, *method, 1);
  method->End();
  DrawDecals(device);
}

// Draws near and far patches alike with the levels and buffers of the last Render; it neither
// advances the deformer nor sends painted texels. Its triangles add to the count that only Render
// sets back to 0.
void Terrain::RenderClipped(plat::GfxDevice& device, float clipHeight, float clipSide) {
  if (!mAttached) return;
  RenderContext* g = RenderContext::Current();
  ShaderMethod* method = g ? g->GetShaderControl().GetMethod("Terra") : nullptr;
  if (!method) return;
  method->SetTechnique("TechniqueC");
  method->SetFloat("ClipPlane", clipHeight);
  method->SetFloat("ClipSide", clipSide);
  BindLayers(*method);
  // The decals of the last frame leave their own index buffer bound.
  g->SetVertexFormat(kTerrainVertexFormat);
  if (mIndexBuffer) device.SetIndices(mIndexBuffer.get());
  const unsigned passes = method->Begin();
  DrawPatches(device, passes, *method);
  method->End();
}

void Terrain::DrawDecals(plat::GfxDevice& device) {
  if (!mDeformer) return;
  RenderContext* g = RenderContext::Current();
  ShaderMethod* method = g ? g->GetShaderControl().GetMethod("Decal") : nullptr;
  if (!method) return;
  float bias = -0.001f;
  uint32_t bits;
  // The render state takes a 32-bit integer but reads it as a float, so the bits are copied rather
  // than the value converted. The negative bias pulls decals towards the eye, so they do not
  // flicker against the ground beneath them.
  std::memcpy(&bits, &bias, 4);
  device.SetRenderState(plat::RenderState::DepthBias, bits);
  method->SetTechnique("Technique0");
  method->SetWorld(Matrix4{});
  const unsigned passes = method->Begin();
  for (unsigned pass = 0; pass < passes; ++pass) {
    method->BeginPass(pass);
    for (int i = 0; i < TerraDeform::kDecals; ++i) {
      TerrainDecal& d = mDeformer->Decal(i);
      if (!d.InUse() || !d.vertexBuffer || !d.indexBuffer) continue;
      const float offset[4] = {0, 0, 1, 0};
      method->SetColor("TextureOffset", offset);
      const float f = d.Alpha();
      // The fade goes into all four channels, so colour and alpha sink together: at age 1 of a
      // lifetime of 4 each is 0.75.
      const float color[4] = {f, f, f, f};
      method->SetColor(ShaderMethod::MODEL_COLOR, color);
      Texture* t = mDeformer->DecalTexture(d.texture);
      method->SetTexture(ShaderMethod::DIFFUSE_MAP, t ? t->GetD3DTexture() : nullptr);
      device.SetStreamSource(d.vertexBuffer.get(), 0, sizeof(TerrainVertex));
      device.SetIndices(d.indexBuffer.get());
      // Values set after BeginPass reach the device only through this call; without it a decal
      // would be drawn with the values of an earlier one.
      method->CommitChanges();
      device.DrawIndexedPrimitive(plat::PrimitiveType::TriangleList, 0, 0, d.vertexCount, 0, d.triangleCount);
      mTrianglesDrawn += d.triangleCount;
    }
    method->EndPass();
  }
  method->End();
  // The bias would otherwise carry over to whatever is drawn next. The early returns all come
  // before it is set.
  device.SetRenderState(plat::RenderState::DepthBias, 0);
}

// Indices off the grid are ignored, and both methods below rely on that, as their loops can run
// past its edges.
void Terrain::RefreshPatch(int column, int row) {
  if (column < 0 || row < 0 || column >= mPatchCount || row >= mPatchCount) return;
  TerrainPatch& p = Patch(column, row);
  FillPatch(p);
  p.refresh = 1;
}

// Finds the patches touched by a square around pos. With patches 32 wide, x 70 and radius 10, the
// span is about 1.78 to 2.6, so columns 1 and 2 are refreshed. The extra 0.1 also catches a patch
// just past the border.
void Terrain::RefreshPatchesNear(const Vector3& pos, float radius) {
  if (mPatchCount == 0) return;
  const float t = TileScale;
  const float pr = radius / t / kCells + 0.1f, px = pos.x / t / kCells, pz = pos.z / t / kCells;
  // Clamped while still a float, since converting a value outside the range of int is undefined. A
  // value that is not finite becomes -1, which RefreshPatch ignores.
  auto bound = [&](float v) { return int(std::isfinite(v) ? std::clamp(v, -1.0f, float(mPatchCount)) : -1.0f); };
  for (int c = bound(px - pr); c <= bound(px + pr); ++c)
    for (int r = bound(pz - pr); r <= bound(pz + pr); ++r) RefreshPatch(c, r);
}

void Terrain::RefreshAllPatches() {
  for (int c = 0; c <= mPatchCount; ++c)
    for (int r = 0; r <= mPatchCount; ++r) RefreshPatch(c, r);
  // Binding again takes the present heights as the new rest heights and clears craters and decals.
  if (mDeformer && mDeformer->GetHeightMap()) mDeformer->Rebind();
}

// Paints into texels of four bytes and reports whether any changed; the fourth byte is left alone.
// Kind -1 paints a soft disc, while kinds 0 to 2 fill the whole clipped square with that byte at
// 255 and the other two at 0.
bool Terrain::PaintTexels(uint8_t* bits, int pitch, int w, int h, float cx, float cz, float ri, float ro, int kind) {
  if (!bits || w <= 0 || h <= 0 || !std::isfinite(cx) || !std::isfinite(cz) || !std::isfinite(ro)) return false;
  auto clampTo = [](float v, int hi) { return int(std::clamp(v, 0.0f, float(hi))); };
  // The end is exclusive and stops at the texture's edge: cx 10.6 with ro 3 covers texels 7 to 12.
  const int x0 = clampTo(std::trunc(cx - ro), w), x1 = clampTo(std::trunc(cx + ro), w);
  const int y0 = clampTo(std::trunc(cz - ro), h), y1 = clampTo(std::trunc(cz + ro), h);
  bool changed = false;
  for (int y = y0; y < y1; ++y) {
    uint8_t* row = bits + size_t(y) * size_t(pitch);
    for (int x = x0; x < x1; ++x) {
      uint8_t* t = row + size_t(x) * 4;
      uint8_t want[3];
      if (kind == -1) {
        const float dx = float(x) - cx, dz = float(y) - cz;
        const float q = dx * dx + dz * dz;
        if (q >= ro * ro) continue;
        float L = 0.0f;
        if (q > ri * ri) L = ro > ri ? std::min((std::sqrt(q) - ri) / (ro - ri), 1.0f) : 1.0f;
        // A stroke may only lower byte 1, so overlapping soft edges do not undo each other. With
        // ri 2, ro 6 and a distance of 4, L is 0.5: a byte of 200 becomes 127, while one of 100
        // stays.
        if (!(L < float(t[1]) / 255.0f)) continue;
        want[0] = 0;
        want[1] = uint8_t(L * 255.0f);
        want[2] = uint8_t((1.0f - L) * 255.0f);
      } else {
        for (int k = 0; k < 3; ++k) want[k] = (k == kind) ? 255 : 0;
      }
      // Texels that already match do not count as a change, which spares an upload when the same
      // stroke is repeated.
      if (std::memcmp(t, want, 3) == 0) continue;
      std::memcpy(t, want, 3);
      changed = true;
    }
  }
  return changed;
}

// Changes only the copy in memory; FlushInfoLayer sends it at the next Render, so many strokes in
// a frame cost one upload. Fewer than two columns would make the map size 0 and the divisions
// below meaningless.
void Terrain::PaintInfoLayer(const Vector3& pos, float innerRadius, float outerRadius, int kind) {
  if (!mAttached || mColumns < 2) return;
  const int w = int(InfoTexture.GetWidth()), h = int(InfoTexture.GetHeight());
  if (mInfoTexels.empty() || mInfoWidth != unsigned(w) || mInfoHeight != unsigned(h)) {
    // The texels once, from the texture as it is (with what was sent to it).
    int pitch = 0;
    void* bits = nullptr;
    if (!InfoTexture.LockRect(nullptr, &pitch, &bits, plat::LOCK_READONLY)) return;
    const auto* from = static_cast<const uint8_t*>(bits);
    mInfoTexels.assign(from, from + size_t(pitch) * size_t(h));
    mInfoPitch = pitch;
    mInfoWidth = unsigned(w);
    mInfoHeight = unsigned(h);
    InfoTexture.UnlockRect();
  }
  // The same mapping as the draw: the map's far z edge is the texture's first row, and both axes
  // span (W - 1) tiles, as the vertices' texture coordinates do.
  const float size = float(mColumns - 1) * TileScale;
  // On a map 512 across with a texture 256 high, z 128 gives (1 - 0.25) * 255, so the stroke is
  // centred on row 191.25.
  const float cx = pos.x / size * float(w - 1), cz = (1.0f - pos.z / size) * float(h - 1);
  const float ro = outerRadius / size * float(w), ri = innerRadius / size * float(w);
  if (PaintTexels(mInfoTexels.data(), mInfoPitch, w, h, cx, cz, ri, ro, kind)) mInfoDirty = true;
}

void Terrain::FlushInfoLayer() {
  if (!mInfoDirty) return;
  // Cleared before the checks, so a failed lock is not retried every frame. The strokes stay in
  // the copy and go out with the next change.
  mInfoDirty = false;
  if (InfoTexture.GetWidth() != mInfoWidth || InfoTexture.GetHeight() != mInfoHeight) return;
  int pitch = 0;
  void* bits = nullptr;
  if (!InfoTexture.LockRect(nullptr, &pitch, &bits, plat::LOCK_DISCARD)) return;
  // The locked rows may be longer or shorter than those read earlier, so only the length both
  // share is copied, row by row.
  const size_t row = size_t(std::min(pitch, mInfoPitch));
  for (unsigned y = 0; y < mInfoHeight; ++y)
    std::memcpy(static_cast<uint8_t*>(bits) + size_t(y) * size_t(pitch), &mInfoTexels[size_t(y) * size_t(mInfoPitch)],
                row);
  InfoTexture.UnlockRect();
}

bool Terrain::SaveInfoMap(const std::string& fileName) {
  // Sends waiting strokes first, since the file is written from the texture and not from the copy
  // in memory.
  FlushInfoLayer();
  int pitch = 0;
  void* bits = nullptr;
  if (!InfoTexture.LockRect(nullptr, &pitch, &bits)) return false;
  plat::Image img;
  img.width = InfoTexture.GetWidth();
  img.height = InfoTexture.GetHeight();
  img.rgba.resize(size_t(img.width) * img.height * 4);
  for (unsigned y = 0; y < img.height; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(bits) + size_t(y) * size_t(pitch);
    for (unsigned x = 0; x < img.width; ++x) {
      uint8_t* o = &img.rgba[(size_t(y) * img.width + x) * 4];
      // The texture keeps blue in its first byte and the image expects red there, so bytes 0 and 2
      // change places.
      o[0] = row[x * 4 + 2];
      o[1] = row[x * 4 + 1];
      o[2] = row[x * 4 + 0];
      o[3] = 255;
    }
  }
  InfoTexture.UnlockRect();
  if (!plat::SaveImageFile(fileName, plat::ImageFileFormat::Bmp, img)) {
    LogError("Terrain: cannot write the information map to " + fileName);
    return false;
  }
  return true;
}

// Buffers in the default pool have to be released before a lost device can be reset. The height
// map lives outside them and keeps its contents.
void Terrain::OnLost() {
  if (mDeformer) mDeformer->OnLost();
  if (mAttached) ReleaseBuffers();
}

// Only the buffers are made again; the patches stay where they are, so the tree's pointers into
// them still hold.
void Terrain::OnReset() {
  if (mAttached && mHeightMap) {
    RenderContext* g = RenderContext::Current();
    plat::GfxDevice* device = g ? g->GetDevice() : nullptr;
    for (auto& column : mPatches)
      for (TerrainPatch& p : column) {
        if (device)
          p.buffer = device->CreateVertexBuffer(kPatchBytes, plat::USAGE_DYNAMIC | plat::USAGE_WRITEONLY,
                                                plat::GfxPool::Default);
        FillPatch(p);
      }
    BuildIndexBuffer(device);
  }
  if (mDeformer) mDeformer->OnReset();
}

// Gives one character per column, a dot for a culled patch and otherwise the level's digit:
// culled, 0, 0, 2 reads ".002". A row off the grid gives an empty string.
std::string Terrain::LevelMapRow(int row) const {
  std::string s;
  if (row < 0 || row >= mPatchCount) return s;
  for (int c = 0; c < mPatchCount; ++c) {
    const int level = Patch(c, row).level;
    s += level == TerrainLevels::kCulled ? '.' : char('0' + level);
  }
  return s;
}

TerrainFactory& TerrainFactory::Instance() {
  static TerrainFactory f;
  return f;
}

}  // namespace DREV
