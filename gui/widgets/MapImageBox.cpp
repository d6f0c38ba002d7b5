/*
 * Icons are kept as map points grouped by kind, and Draw turns them into positions on a round
 * radar: the base first, then the icons turned by ViewAngle, and last a picture that rotates with
 * the game clock. Presses and drags go the other way, posting the pointer's place in the widget
 * with DragCommand. Init loads the textures and works out the rectangle that both big sprites
 * share.
 */
#include "gui/widgets/MapImageBox.h"

#include <cmath>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/math/Quat.h"
#include "DREV/stream/Serialization.h"
#include "gui/GuiSystem.h"

namespace DREV {

namespace {
// A quaternion holds half the angle, so a turn of pi gives w near 0 and z of 1. Put in front of a
// matrix, the result turns things in the widget's own plane.
Matrix4 TurnZ(float angle) {
  Quat q;
  q.w = std::cos(angle / 2);
  q.z = std::sin(angle / 2);
  return Matrix4::FromRotation(q);
}
}  // namespace

MapImageBox::MapImageBox() {
  // Kind 0 starts with the four corners and the centre of a unit square.
  mIcons[0] = {Vector3{0, 0, 0}, Vector3{1, 1, 0}, Vector3{0, 1, 0}, Vector3{1, 0, 0}, Vector3{0.5f, 0.5f, 0}};
}

void MapImageBox::Serialize(Stream& s) {
  Widget::Serialize(s);
  SerializeLeaf(s, "FullImage", FullImage);
  SerializeField(s, "TextureRect", TextureRect);
  backgroundTexture.Serialize(s, "backgroundTexture");
  SerializeLeaf(s, "DragCommand", DragCommand);
  SerializeLeaf(s, "IconCellSize", IconCellSize);
  IconTexture.Serialize(s, "IconTexture");
}

void MapImageBox::PostPoint(Cog* cog, int x, int y) {
  if (DragCommand.empty()) return;
  ArgumentCursor args = ArgumentBuffer::Acquire();
  args.Push(PointInRect(mScreenRect, float(x), float(y)));
  PostCommand(DragCommand, cog, args);
}

void MapImageBox::OnPress(Cog* cog, int x, int y, bool) { PostPoint(cog, x, y); }

// A drag posts a point for each hover with the button down, so the command can come many times in
// one drag.
void MapImageBox::OnHover(Cog* cog, int x, int y, bool down) {
  if (down) PostPoint(cog, x, y);
}

void MapImageBox::Init(GuiSystem* gui) {
  Widget::Init(gui);
  backgroundTexture.Load();
  IconTexture.Load();
  if (FullImage) {
    const bool has = backgroundTexture.GetTexture() != nullptr;
    // The right and bottom edges are the full size, so 256 wide gives 256. Without a texture the
    // rectangle is 1 by 1 and not empty.
    TextureRect =
        Rect{0, 0, has ? int32_t(backgroundTexture.GetWidth()) : 1, has ? int32_t(backgroundTexture.GetHeight()) : 1};
  }
  mRadar.SetTexture(kRadarTexture);
}

void MapImageBox::AddIcon(int kind, float x, float y) { mIcons[kind].push_back(Vector3{x, y, 0}); }

void MapImageBox::ClearIconKind(int kind) {
  // Looked up with find because indexing the map would add an empty entry for an unknown kind.
  auto it = mIcons.find(kind);
  if (it != mIcons.end()) it->second.clear();
}

bool MapImageBox::PlaceIcon(int kind, const Vector3& p, float& x, float& y) const {
  const float dx = 2 * (p.x - mCentreX), dy = 2 * (p.y - mCentreY);
  const float d2 = dx * dx + dy * dy;
  if (d2 <= kRadius * kRadius) {
    x = dx;
    y = dy;
    return true;
  }
  if (kind != 0) return false;
  const float d = std::sqrt(d2);
  x = kRadius * dx / d;
  y = kRadius * dy / d;
  return true;
}

void MapImageBox::Draw(GuiSystem* gui, Matrix4 m) {
  UpdateTransform(m, gui);
  if (!gui) return;
  const float sx = scrSize.x, sy = scrSize.y, sz = scrSize.z;
  gui->GuiDrawing::SetColor(Color{1, 1, 1, 1});
  gui->SetSpriteTransform(m, sx, sy, sz);
  gui->BindTexture(mRadar);
  gui->DrawSprite(TextureRect, 0);
  const Matrix4 mi = TurnZ(ViewAngle) * m;
  if (!mIcons.empty()) gui->BindTexture(IconTexture);
  std::vector<GuiDrawing::Vertex> batch;
  batch.reserve(size_t(kBatchQuads) * 6);
  for (const auto& [kind, positions] : mIcons) {
    for (const Vector3& p : positions) {
      float x = 0, y = 0;
      if (!PlaceIcon(kind, p, x, y)) continue;
      Matrix4 at = mi;
      // The offset runs along the turned axes, so the icons circle the centre as ViewAngle changes
      // while the radar base, drawn with m, stays still.
      for (int k = 0; k < 3; ++k) at.m[3][k] += x * sx * mi.m[0][k] + y * sy * mi.m[1][k];
      gui->SetSpriteTransform(at, sx / 24, sy / 24, sz / 24);
      GuiDrawing::Vertex quad[6];
      // The kind is also the number of the icon's cell. The transform has to be set before this
      // call, since quads from different places then share one draw.
      if (!gui->BuildCellQuad(kind, IconCellSize, quad, 0)) continue;
      batch.insert(batch.end(), quad, quad + 6);
      // The size grows by six at a time, so it meets the limit exactly and the batch does not
      // outgrow the space reserved.
      if (int(batch.size()) == kBatchQuads * 6) {
        gui->DrawTriangles(batch.data(), int(batch.size()));
        batch.clear();
      }
    }
    // What is left of a kind is drawn before the next kind begins.
    if (!batch.empty()) {
      gui->DrawTriangles(batch.data(), int(batch.size()));
      batch.clear();
    }
  }
  // One radian for each second of game time, a full turn in about 6.3 seconds. The angle advances
  // here, so it moves only when the widget is drawn.
  mSweep += gui->GetTimes().gameDelta;
  gui->SetSpriteTransform(TurnZ(mSweep) * m, sx, sy, sz);
  gui->BindTexture(backgroundTexture);
  gui->DrawSprite(TextureRect, 0);
}

void MapImageBox::HandleMessage(const std::string& message, const std::string& argument) {
  const std::string m = LowerCase(message);
  if (m == "activate" || m == "show")
    SetActive(true);
  else if (m == "disable" || m == "hide" || m == "deactivate")
    SetActive(false);
  else if (m == "setimage" || m == "settexture")
    backgroundTexture.SetTexture(argument);
  else if (m == "clear" || m == "clearicons")
    ClearIcons();
}

}  // namespace DREV
