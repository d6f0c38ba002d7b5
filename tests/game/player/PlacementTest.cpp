// Choosing a trap on the HUD, its preview under the hand and its drop on the arena, driven by
// the scripted mouse and keys.
#include <cmath>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "PlayerTestSupport.h"
#include "PlayerWorld.h"
#include "game/core/DataController.h"
#include "game/core/TrapPlacer.h"
#include "game/player/CursorComp.h"
#include "game/player/TrapDrop.h"
#include "game/player/TrapDropButton.h"
#include "game/tiles/TileMap.h"
#include "graphics/model/Model.h"
#include "gui/widgets/ToolBase.h"
#include "platform/input/ScriptedInputSystem.h"

namespace gametest {
namespace {

using DREV::Vector3;

class PlacementTest : public PlayerArena {
 protected:
  void SetUp() override {
    PlayerArena::SetUp();
    AddTestTrap(*Data(), "Block", 5, 1, 1);
    // One Block at 5 fits into 7 credits and leaves 2, too few for a second. The tests that set no
    // credits of their own count on these numbers.
    Data()->SetCredits(7);
    StepTurns(2);
  }
  DREV::TrapPlacer& Placer() { return Data()->GetTrapPlacer(); }
  // Fetched anew on each call, because the preview cog can be destroyed and made again under
  // another id.
  DREV::Cog* Preview() { return Placer().Preview(); }
  // Adds up both groups, so a count before and after a drop shows the new cogs whichever of the
  // two the archetype belongs to.
  int TrapsOnMap() {
    DREV::CogManager& cm = DREV::CogManager::Instance();
    return int(cm.GetGroupCogs("traps").size() + cm.GetGroupCogs("walls").size());
  }
  // Selects the trap by clicking its button on the HUD's lasting bar.
  void ClickButton(const std::string& trap) {
    int x = 0, y = 0;
    // The lookup fails for a widget that has not been drawn yet, so the HUD needs to have been on
    // screen for a turn before this is called.
    ASSERT_TRUE(WidgetCentre("HUD", trap, x, y)) << trap;
    MouseTo(x, y, 2);
    Click(0);
    StepTurns(1);
  }
};

TEST_F(PlacementTest, TheHudBarHoldsAButtonPerOfferedTrap) {
  // The dynamic cast gives null both for a missing widget and for one of another type, so one
  // check covers both.
  auto* bar = dynamic_cast<DREV::ToolBase*>(WidgetOf("HUD", "TrapDropToolBar2"));
  ASSERT_NE(bar, nullptr);
  size_t offered = 0;
  // IsTrapKnown comes first because the order list may name a trap without a definition. Each true
  // result adds one, which gives the number of buttons expected.
  for (const std::string& name : Data()->trapOrder)
    offered += Data()->IsTrapKnown(name) && Data()->GetTrapInfo(name).enabled;
  // "Block" came after the bars were built; entering the level again rebuilds them.
  Named("HUD")->CallFunction("CreateTrapButtons",
                             *std::make_unique<DREV::ArgumentCursor>(DREV::ArgumentBuffer::Acquire()));
  EXPECT_EQ(bar->ChildCount(), offered);
  auto* button = dynamic_cast<DREV::TrapDropButton*>(WidgetOf("HUD", "Block"));
  ASSERT_NE(button, nullptr);
  // M is the default key of AddTestTrap, and the cost and description below come from the same
  // definition.
  EXPECT_EQ(button->GetKeyLabel(), "M");
  EXPECT_EQ(button->GetTrapDescription(), "Block\nCost: 5\nDescription: A test trap");
  EXPECT_EQ(button->GetDescription("Block"), button->GetTrapDescription());
  // A button describes its own trap only; for another name it answers with an empty text.
  EXPECT_EQ(button->GetDescription("Other"), "");
}

TEST_F(PlacementTest, ClickingTheButtonSelectsAndThePreviewFollowsTheMouseTileByTile) {
  // Plenty of credits, so the colour of the preview depends on the tile and not on the price.
  Data()->SetCredits(1000);
  StepTurns(2);
  ClickButton("Fan");
  ASSERT_TRUE(Hand()->IsTrapMode());
  EXPECT_EQ(Placer().GetTrapName(), "Fan");
  EXPECT_EQ(Placer().GetState(), DREV::TrapPlacer::kPlacing);
  for (auto [tx, tz] : {std::pair{66, 24}, std::pair{67, 24}, std::pair{67, 26}}) {
    ASSERT_TRUE(MouseOver(TileGround(tx, tz)));
    auto* p = static_cast<DREV::Positional*>(Preview()->GetComponent(DREV::COMP_POSITIONAL));
    // The expected place is snapped from the hand's own position, which ties the preview to the
    // hand. The looser check of 4 units below ties both to the tile the mouse was sent to.
    const Vector3 c = DREV::SnapTrapPosition("Fan", Hand()->GetPositional()->Position);
    EXPECT_NEAR(p->Position.x, c.x, 0.01f) << tx;
    EXPECT_NEAR(p->Position.z, c.z, 0.01f) << tz;
    EXPECT_LT(std::hypot(p->Position.x - TileGround(tx, tz).x, p->Position.z - TileGround(tx, tz).z), 4.0f);
    EXPECT_TRUE(p->Visible);
    auto* m = static_cast<DREV::Model*>(Preview()->GetComponent(DREV::COMP_MODEL));
    EXPECT_EQ(m->ModelColor.g, 1.0f);  // green: it may be dropped here
  }
}

TEST_F(PlacementTest, ADropOnAFreeTileCostsItsCreditsOnceAndTheSameTileRefusesTheNext) {
  Hand()->SelectTrap("Block");
  ASSERT_TRUE(MouseOver(TileGround(66, 24)));
  const int before = TrapsOnMap();
  Click(0);
  EXPECT_EQ(TrapsOnMap(), before + 1);
  // 7 credits less the 5 of the Block.
  EXPECT_EQ(Credits(), 2);
  EXPECT_EQ(Data()->pointsUsed, 5);
  EXPECT_EQ(Data()->trapsPlaced, 0);  // counted by the trap's own data, which a test trap lacks
  // With 20 credits the price is no obstacle, so the refusal below can only come from the taken
  // tile.
  Data()->SetCredits(20);
  Click(0);
  EXPECT_EQ(TrapsOnMap(), before + 1);  // the tile is taken
  EXPECT_EQ(Credits(), 20);
  auto* m = static_cast<DREV::Model*>(Preview()->GetComponent(DREV::COMP_MODEL));
  // Gives the preview a turn to take on the colour for the tile that is now occupied.
  StepTurns(1);
  EXPECT_EQ(m->ModelColor.r, 1.0f);  // red over the taken tile
}

TEST_F(PlacementTest, TooFewCreditsDropNothingButEditModeDropsForFree) {
  // One credit short of the price of 5.
  Data()->SetCredits(4);
  Hand()->SelectTrap("Block");
  ASSERT_TRUE(MouseOver(TileGround(66, 24)));
  const int before = TrapsOnMap();
  Click(0);
  EXPECT_EQ(TrapsOnMap(), before);
  EXPECT_EQ(Credits(), 4);
  Data()->SetEditMode(true);
  // Calls the drop directly, with the same trap and tile that the click above was refused. Only
  // edit mode has changed, and the credits stay at 4.
  EXPECT_TRUE(DREV::AttemptTrapDrop("Block", TileGround(66, 24), {1, 0, 0}));
  EXPECT_EQ(Credits(), 4);
  EXPECT_EQ(TrapsOnMap(), before + 1);
}

TEST_F(PlacementTest, ARightClickLeavesTrapModeAndTheNextClickSpendsNothing) {
  Hand()->SelectTrap("Block");
  ASSERT_TRUE(MouseOver(TileGround(66, 24)));
  Click(1);
  EXPECT_FALSE(Hand()->IsTrapMode());
  EXPECT_EQ(Placer().GetState(), DREV::TrapPlacer::kIdle);
  // The preview cog outlives trap mode and is merely hidden, so it can still be looked up here.
  auto* p = static_cast<DREV::Positional*>(Preview()->GetComponent(DREV::COMP_POSITIONAL));
  EXPECT_FALSE(p->Visible);
  const int before = TrapsOnMap();
  Click(0);
  EXPECT_EQ(TrapsOnMap(), before);
  EXPECT_EQ(Credits(), 7);
}

TEST_F(PlacementTest, AClickOffTheMapDropsNothing) {
  // One point lies on the negative side of the map and the other far beyond it on the positive
  // side. The drop and the bare check are each tried with one of them.
  EXPECT_FALSE(DREV::AttemptTrapDrop("Block", {-40, 0, -40}, {1, 0, 0}));
  EXPECT_FALSE(DREV::CanPlaceTrap("Block", {10000, 0, 10000}));
  EXPECT_EQ(Credits(), 7);
}

TEST_F(PlacementTest, AFailedMakeCostsNothing) {
  // A trap whose archetype the data lacks: the drop is refused after the checks and charges nothing.
  DREV::TrapInfo ghost;
  // 3 of the 7 credits, so the trap is affordable and the drop gets as far as making the cog.
  // Charging before that step would show up in both counts below.
  ghost.creditCost = 3;
  ghost.widthTileSize = ghost.depthTileSize = 1;
  Data()->trapInfoMap["Ghost"] = ghost;
  EXPECT_FALSE(DREV::AttemptTrapDrop("Ghost", TileGround(66, 24), {1, 0, 0}));
  EXPECT_EQ(Credits(), 7);
  EXPECT_EQ(Data()->pointsUsed, 0);
}

TEST_F(PlacementTest, SnappingByAreaSize) {
  // An area of even size is centred on a grid corner and one of odd size on a tile centre, so that
  // both cover whole tiles.
  AddTestTrap(*Data(), "Wide", 1, 2, 2);
  AddTestTrap(*Data(), "Three", 1, 3, 3);
  const Vector3 inside = Map()->TileCentre(66, 24) + Vector3{0.7f, 0, 0.6f};
  const Vector3 corner = DREV::SnapTrapPosition("Wide", inside);
  const Vector3 centre = DREV::SnapTrapPosition("Three", inside);
  const Vector3 c = Map()->TileCentre(66, 24);
  EXPECT_NEAR(centre.x, c.x, 1e-3f);
  EXPECT_NEAR(centre.z, c.z, 1e-3f);
  // A grid corner: half a tile from the centre on each axis.
  EXPECT_NEAR(std::fabs(corner.x - c.x), Map()->WorldTileScale.x / 2, 1e-3f);
  // The absolute value accepts any of the four corners of the tile; the test fixes the distance,
  // not which corner is chosen.
  EXPECT_NEAR(std::fabs(corner.z - c.z), Map()->WorldTileScale.z / 2, 1e-3f);
}

TEST_F(PlacementTest, AnOrientedTrapTakesTwoClicksAndFacesTheHand) {
  AddTestTrap(*Data(), "Turn", 1, 1, 1, true);
  Data()->SetCredits(10);
  Hand()->SelectTrap("Turn");
  ASSERT_TRUE(MouseOver(TileGround(66, 24)));
  const int before = TrapsOnMap();
  Click(0);
  EXPECT_EQ(TrapsOnMap(), before);
  EXPECT_EQ(Placer().GetState(), DREV::TrapPlacer::kOrienting);
  auto* arrow = static_cast<DREV::Positional*>(Placer().Arrow()->GetComponent(DREV::COMP_POSITIONAL));
  EXPECT_TRUE(arrow->Visible);
  // Six tiles along x against one along z, so the direction snaps to plain +x.
  ASSERT_TRUE(MouseOver(TileGround(72, 25)));  // east of it
  EXPECT_EQ(Placer().GetDropDirection(), (Vector3{1, 0, 0}));
  Click(0);
  EXPECT_EQ(TrapsOnMap(), before + 1);
  EXPECT_EQ(Placer().GetState(), DREV::TrapPlacer::kPlacing);
  EXPECT_FALSE(arrow->Visible);
  // 10 credits less 1: the two clicks together pay for one trap.
  EXPECT_EQ(Credits(), 9);
}

TEST_F(PlacementTest, TheDirectionSnapsToTheNearerAxis) {
  struct Case {
    Vector3 in, out;
  };
  // The larger of x and z wins and y is ignored, so (3, 5, 1) becomes +x. On a tie z wins, as (1,
  // 0, -1) gives -z. A zero or nearly zero input falls back to +z, so there is always a usable
  // direction.
  for (const Case& c :
       {Case{{3, 5, 1}, {1, 0, 0}}, Case{{-3, 0, 1}, {-1, 0, 0}}, Case{{1, 0, 2}, {0, 0, 1}},
        Case{{1, 0, -1}, {0, 0, -1}}, Case{{0, 0, 0}, {0, 0, 1}}, Case{{0.00001f, 0, 0.00001f}, {0, 0, 1}}})
    EXPECT_EQ(DREV::TrapPlacer::SetDirection(c.in), c.out) << c.in.x << " " << c.in.z;
}

TEST_F(PlacementTest, NumberedVariationsAreUsedNeverThePlainName) {
  // With a count of 3 the helper registers Vary1 to Vary3 and no plain Vary.
  AddTestTrap(*Data(), "Vary", 1, 1, 1, false, 3);
  Data()->SetCredits(100);
  // Every second tile from 58 to 68 in one row, so no drop meets a tile taken by an earlier one.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(DREV::AttemptTrapDrop("Vary", TileGround(58 + 2 * i, 20), {1, 0, 0}));
  int made = 0;
  for (DREV::Cog* cog : DREV::CogManager::Instance().GetGroupCogs("traps")) {
    const std::string a = cog->GetArchetypeName();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (a.rfind("Vary", 0) != 0) continue;
    ++made;
    EXPECT_TRUE(a == "Vary1" || a == "Vary2" || a == "Vary3") << a;
    auto* m = static_cast<DREV::Model*>(cog->GetComponent(DREV::COMP_MODEL));
    EXPECT_GE(m->Scale, 0.75f);
    EXPECT_LE(m->Scale, 1.5f);
  }
  // Confirms that the loop really saw all six drops, since it would also pass with none found.
  EXPECT_EQ(made, 6);
}

TEST_F(PlacementTest, AnOrientedTrapWithVariationsKeepsTheChosenDirection) {
  // A count of 1 is not treated as a numbered set, so the archetype keeps its plain name.
  AddTestTrap(*Data(), "TurnVary", 1, 1, 1, true, 1);
  ASSERT_TRUE(DREV::AttemptTrapDrop("TurnVary", TileGround(60, 20), {0, 0, -1}));
  for (DREV::Cog* cog : DREV::CogManager::Instance().GetGroupCogs("traps")) {
    if (cog->GetArchetypeName() != "TurnVary") continue;
    const Vector3 d =
        DREV::Quat::GetDirection(static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL))->Orientation);
    // The wanted direction takes the same way through a quaternion and back as the trap's own, so
    // the comparison does not depend on which axis an unturned model faces.
    const Vector3 want = DREV::Quat::GetDirection(DREV::Quat::FromDirection({0, 0, -1}));
    EXPECT_NEAR((d - want).Length(), 0.0f, 1e-4f);
  }
}

TEST_F(PlacementTest, AWallDragLaysWhatTheCreditsCoverAndSkipsTakenTiles) {
  AddTestTrap(*Data(), "wall", 2, 1, 1, false, -1, 'X');
  Data()->SetCredits(6);
  ASSERT_TRUE(DREV::AttemptTrapDrop("Block", TileGround(68, 24), {1, 0, 0}));  // a taken tile mid-row
  // The Block has used 5 of the 6 credits, so they are filled up again: enough for exactly three
  // walls at 2 each.
  Data()->SetCredits(6);
  Hand()->SelectTrap("wall");
  ASSERT_TRUE(MouseOver(TileGround(66, 24)));
  Button(0, true);
  EXPECT_EQ(Placer().GetState(), DREV::TrapPlacer::kWallAnchored);
  ASSERT_TRUE(MouseOver(TileGround(71, 24)));
  const auto& segments = Placer().GetSegmentIDs();
  // At least one segment for each tile from 66 to 71. More may exist, so the loop counts only
  // those that are visible and green.
  ASSERT_GE(segments.size(), 6u);
  int green = 0;
  for (uint32_t id : segments) {
    DREV::Cog* s = DREV::CogManager::Instance().AccessCog(id);
    auto* p = static_cast<DREV::Positional*>(s->GetComponent(DREV::COMP_POSITIONAL));
    auto* m = static_cast<DREV::Model*>(s->GetComponent(DREV::COMP_MODEL));
    if (p->Visible && m->ModelColor.g == 1.0f) ++green;
  }
  EXPECT_EQ(green, 3);  // 6 credits for walls of 2; the taken tile does not count
  // Counted with the Block already standing, so the difference after the release is the walls
  // alone.
  const int before = TrapsOnMap();
  Button(0, false);
  EXPECT_EQ(TrapsOnMap(), before + 3);
  // Three walls at 2 use up all 6 credits, which matches the green segments shown before the
  // release.
  EXPECT_EQ(Credits(), 0);
  EXPECT_EQ(Placer().GetState(), DREV::TrapPlacer::kPlacing);
}

TEST_F(PlacementTest, SelectingAnotherTrapAbandonsTheWallDrag) {
  AddTestTrap(*Data(), "wall", 2, 1, 1, false, -1, 'X');
  Hand()->SelectTrap("wall");
  ASSERT_TRUE(MouseOver(TileGround(66, 24)));
  Button(0, true);
  ASSERT_TRUE(MouseOver(TileGround(69, 24)));
  // The left button is still down here, so the drag is cut off in the middle instead of being
  // finished by a release.
  Hand()->SelectTrap("Block");
  EXPECT_EQ(Placer().GetState(), DREV::TrapPlacer::kPlacing);
  // The segments remain as cogs after the drag is given up, so each id still resolves and only
  // visibility is checked.
  for (uint32_t id : Placer().GetSegmentIDs()) {
    auto* p =
        static_cast<DREV::Positional*>(DREV::CogManager::Instance().AccessCog(id)->GetComponent(DREV::COMP_POSITIONAL));
    EXPECT_FALSE(p->Visible);
  }
}

TEST_F(PlacementTest, DeactivatingDropsHidesThePreviewAndRefusesSelections) {
  Hand()->SelectTrap("Block");
  StepTurns(1);
  Data()->DeactivateTrapDrop();
  auto* p = static_cast<DREV::Positional*>(Preview()->GetComponent(DREV::COMP_POSITIONAL));
  EXPECT_FALSE(p->Visible);
  // While drops are off, Begin reports the refusal by returning false; the same call succeeds once
  // they are on again.
  EXPECT_FALSE(Placer().Begin("Block"));
  Data()->ActivateTrapDrop();
  EXPECT_TRUE(Placer().Begin("Block"));
}

TEST_F(PlacementTest, PreviewsDestroyedByARestartAreMadeAgain) {
  Hand()->SelectTrap("Block");
  const int32_t first = Placer().GetPreviewID();
  // Stands in for a restart, which removes the preview while the placer still holds its id.
  // Selecting the trap again has to notice this and make a new one.
  DREV::CogManager::Instance().DestroyCog(uint32_t(first));
  Hand()->SelectTrap("Block");
  ASSERT_NE(Preview(), nullptr);
  auto* p = static_cast<DREV::Positional*>(Preview()->GetComponent(DREV::COMP_POSITIONAL));
  EXPECT_TRUE(p->Visible);
  ASSERT_TRUE(MouseOver(TileGround(66, 24)));
  Click(0);
  // A drop through the new preview is charged as usual, 7 less 5.
  EXPECT_EQ(Credits(), 2);
}

TEST_F(PlacementTest, TheTrapKeySelectsItsTrapOnTheHand) {
  // The key is held for 20 turns and nothing is called on the hand or the placer, so the selection
  // has to come from the input alone.
  Key(46, true, 20);  // "C": the fan's key in the shipped data
  Key(46, false);
  EXPECT_TRUE(Hand()->IsTrapMode());
  EXPECT_EQ(Placer().GetTrapName(), "Fan");
}

}  // namespace
}  // namespace gametest
