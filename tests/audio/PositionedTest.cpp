// Positioned sounds: distance volume, the listener, and the SoundPlayer3D component's named
// functions, per-turn updates and stopping.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Positional.h"
#include "audio/Listener.h"
#include "audio/SoundPlayer3D.h"

using namespace DREV;
using namespace audiotest;

namespace {

// The cogs are built from two composers: Player joins a position with a sound player, Ear a
// position with a listener. Tests move a cog, step the clock with Turn and read the recorded
// calls.
class PositionedTest : public AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    MakeComposer("Player", {COMP_POSITIONAL, COMP_SOUNDPLAYER3D});
    MakeComposer("Ear", {COMP_POSITIONAL, COMP_LISTENER});
  }
  // The set file and position are filled in between Allocate and Init, so they are in place when
  // the cog initialises. Returns null if allocation fails.
  Cog* MakePlayer(const std::string& setFile, Vector3 at = {}) {
    Cog* cog = CogManager::Instance().Allocate("Player");
    if (!cog) return nullptr;
    static_cast<SoundPlayer3D*>(cog->GetComponent(COMP_SOUNDPLAYER3D))->SoundSetFile = setFile;
    static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL))->Position = at;
    cog->Init();
    return cog;
  }
  // IsActive is set before Init so that the listener can claim its role as it initialises; the
  // order of these calls decides which ear wins.
  Cog* MakeEar(bool active, bool doppler, Vector3 at = {}) {
    Cog* cog = CogManager::Instance().Allocate("Ear");
    auto* l = static_cast<Listener*>(cog->GetComponent(COMP_LISTENER));
    l->IsActive = active;
    l->UseDopplerShift = doppler;
    static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL))->Position = at;
    cog->Init();
    return cog;
  }
  static SoundPlayer3D* PlayerOf(Cog* c) { return static_cast<SoundPlayer3D*>(c->GetComponent(COMP_SOUNDPLAYER3D)); }
  static Positional* Pos(Cog* c) { return static_cast<Positional*>(c->GetComponent(COMP_POSITIONAL)); }
  // The function is looked up by name and takes its arguments from the cursor, which the caller
  // releases after the call.
  static void Call(Cog* c, const char* function, const std::string& nickname) {
    ArgumentCursor args = ArgumentBuffer::AcquireWith(nickname);
    c->CallFunction(function, args);
    args.Release();
  }
  void WriteSet() {
    WriteTone(dir.File("Sounds/Zap.wav"), 0.05);
    WriteTone(dir.File("Sounds/Hum.wav"), 0.05);
    WriteTone(dir.File("Sounds/Click.wav"), 0.05);
    // The set holds a positioned one-shot, an endless positioned loop, the same loop limited to
    // one second, and a flat sound. Loop and Short share Hum.wav.
    WriteText(dir.File("Sets/Trap.xml"), SoundSetText({{"Activate", "Sounds/Zap.wav", 1, 0, -1, true},
                                                       {"Loop", "Sounds/Hum.wav", 1, 0, -1, true, false, true},
                                                       {"Short", "Sounds/Hum.wav", 1, 0, -1, true, false, true, 1.0f},
                                                       {"Flat", "Sounds/Click.wav"}}));
  }
};

TEST_F(PositionedTest, DistanceVolumeFadesInTheBandAndFollowsDistanceWhenNotDrawn) {
  // Fading runs from 400 - 200 = 200 units to 400. At 300 the factor is (400 - 300) / 200 = 0.5,
  // giving 100 of 200; scaling turns 150 on x into the same 300.
  config.soundVolume = 200;
  config.maxDist = 400;
  config.dropoff = 200;
  config.scale = {2, 1, 1};
  Start();
  Positional p;
  const struct {
    const char* what;
    Vector3 at;
    bool visible, drawn;
    int volume;
  } rows[] = {{"at the listener", {0, 0, 0}, true, true, 200},
              {"one unit inside the band's start", {0, 0, 199}, true, true, 200},
              {"half way through the band", {0, 300, 0}, true, true, 100},
              {"exactly at the maximum", {0, 0, 400}, true, true, 0},
              {"beyond it", {0, 0, 401}, true, true, 0},
              {"scaled on x", {150, 0, 0}, true, true, 100},
              {"hidden", {0, 0, 10}, false, true, 0},
              {"not drawn this frame", {0, 0, 300}, true, false, 100}};
  for (const auto& r : rows) {
    p.Position = r.at;
    // Visible false silences even a sound 10 units away, whereas Drawn false leaves the distance
    // rule in force.
    p.Visible = r.visible;
    p.Drawn = r.drawn;
    EXPECT_EQ(drev->DistanceVolume(p), r.volume) << r.what;
  }
}

TEST_F(PositionedTest, TheFirstActiveListenerWinsUntilItIsDestroyed) {
  Start();
  Cog* first = MakeEar(true, false, {1, 2, 3});
  Cog* second = MakeEar(true, false);
  Cog* quiet = MakeEar(false, false);
  auto* l1 = static_cast<Listener*>(first->GetComponent(COMP_LISTENER));
  auto* l2 = static_cast<Listener*>(second->GetComponent(COMP_LISTENER));
  auto* l3 = static_cast<Listener*>(quiet->GetComponent(COMP_LISTENER));
  // The first ear claims the role at Init; the second finds it taken and has its IsActive cleared.
  EXPECT_EQ(drev->GetListener(), l1);
  EXPECT_TRUE(l1->IsActive);
  EXPECT_FALSE(l2->IsActive);
  EXPECT_FALSE(l3->IsActive);
  EXPECT_EQ(drev->GetListenerPosition(), (Vector3{1, 2, 3}));
  // Setting the current listener again succeeds, while another is refused as long as the role is
  // held.
  EXPECT_TRUE(drev->SetListener(l1));
  EXPECT_FALSE(drev->SetListener(l2));
  // Destroying the cog frees the role, so drev keeps no pointer to a dead component and reports
  // the origin as position.
  CogManager::Instance().DestroyAll();
  EXPECT_EQ(drev->GetListener(), nullptr);
  EXPECT_EQ(drev->GetListenerPosition(), Vector3{});
}

TEST_F(PositionedTest, ListenerVelocityFollowsTheMotionAndDopplerOffSendsZero) {
  config.scale = {2, 2, 2};
  // A move of (1, 0, -0.5) in 0.1 s at scale 2 gives (20, 0, -10).
  const struct {
    bool doppler;
    plat::SoundVector velocity;
  } rows[] = {{true, {20, 0, -10}}, {false, {0, 0, 0}}};
  for (auto r : rows) {
    drev->Shutdown();
    Start();
    Cog* ear = MakeEar(true, r.doppler, {0, 0, 0});
    Turn(0.1);  // sends the start position
    Pos(ear)->Position = {1, 0, -0.5f};
    sound->calls.clear();
    Turn(0.1);
    EXPECT_EQ(sound->listenerVelocity.x, r.velocity.x) << r.doppler;
    EXPECT_EQ(sound->listenerVelocity.z, r.velocity.z) << r.doppler;
    // The position sent is the one of the turn before.
    EXPECT_EQ(sound->listenerPosition.x, 0.0f);
    // The position lags a turn: the move is sent here as 1 * 2 = 2 and -0.5 * 2 = -1, although its
    // velocity went out a turn earlier.
    Turn(0.1);
    EXPECT_EQ(sound->listenerPosition.x, 2.0f);
    EXPECT_EQ(sound->listenerPosition.z, -1.0f);
    EXPECT_FLOAT_EQ(sound->listenerForward[2], -1.0f);
    EXPECT_FLOAT_EQ(sound->listenerUp[1], 1.0f);
    CogManager::Instance().DestroyAll();
  }
}

TEST_F(PositionedTest, PlaySound3DStartsOnceWithTheDistanceVolume) {
  config.soundVolume = 200;
  Start();
  WriteSet();
  Cog* trap = MakePlayer("Sets/Trap.xml", {0, 0, 300});
  ASSERT_NE(PlayerOf(trap)->GetSet(), nullptr);
  sound->calls.clear();
  Call(trap, "PlaySound3D", "Activate");
  // Volume is applied before the voice is unpaused, so nothing is heard at full level. At 300
  // units it is half of 200.
  EXPECT_EQ(Calls({"PlaySound", "SetVolumeAbsolute", "SetPaused"}),
            (std::vector<std::string>{"PlaySound(-1,Zap.wav)=#0", "SetVolumeAbsolute(#0,100)", "SetPaused(#0,0)"}));
  // A nickname the set lacks, and a call with other argument types, do nothing.
  sound->calls.clear();
  Call(trap, "PlaySound3D", "Nothing");
  ArgumentCursor wrong = ArgumentBuffer::AcquireWith(int32_t(3), int32_t(4));
  trap->CallFunction("PlaySound3D", wrong);
  wrong.Release();
  EXPECT_TRUE(Calls({"PlaySound"}).empty());
  // A one-shot is not followed: moving the cog changes nothing.
  Pos(trap)->Position = {0, 0, 0};
  Turn(0.1);
  EXPECT_TRUE(Calls({"SetVolumeAbsolute", "Set3DAttributes"}).empty());
}

TEST_F(PositionedTest, LoopingSoundsFollowTheCogAndStopSoundStopsOneShotsToo) {
  config.soundVolume = 200;
  config.scale = {2, 1, 1};
  Start();
  WriteSet();
  Cog* ear = MakeEar(true, false);
  (void)ear;
  Cog* trap = MakePlayer("Sets/Trap.xml", {50, 0, 0});
  Pos(trap)->Velocity = {1, 2, 3};
  Call(trap, "PlaySound3D", "Loop");
  Call(trap, "PlaySound3D", "Loop");  // a second instance
  Call(trap, "PlaySound3D", "Activate");
  ASSERT_EQ(PlayerOf(trap)->Records().size(), 3u);
  int loop1 = PlayerOf(trap)->Records()[0].channel;
  int shot = PlayerOf(trap)->Records()[2].channel;
  sound->calls.clear();
  Turn(0.1);
  // Doppler off: the sound's velocity is sent as zero; positions are scaled.
  EXPECT_EQ(Calls({"Set3DAttributes"}).size(), 2u);
  // The two looping instances are updated and the one-shot isn't. The x of 50 is scaled to 100,
  // where the volume is still the full 200.
  EXPECT_EQ(Calls({"Set3DAttributes"})[0], "Set3DAttributes(#0,(100 0 0),(0 0 0))");
  EXPECT_EQ(Calls({"SetVolumeAbsolute"})[0], "SetVolumeAbsolute(#0,200)");

  Call(trap, "StopSound", "Activate");
  EXPECT_FALSE(sound->IsPlaying(shot));
  EXPECT_TRUE(sound->IsPlaying(loop1));
  Call(trap, "StopSound", "Loop");
  EXPECT_FALSE(sound->IsPlaying(loop1));
  EXPECT_TRUE(PlayerOf(trap)->Records().empty());
}

TEST_F(PositionedTest, WithoutAListenerVelocityIsSentAsItIs) {
  Start();
  WriteSet();
  Cog* trap = MakePlayer("Sets/Trap.xml");
  Pos(trap)->Velocity = {1, 2, 3};
  Call(trap, "PlaySound3D", "Loop");
  sound->calls.clear();
  Turn(0.1);
  // With no listener there is no Doppler switch to consult, so the velocity of (1, 2, 3) goes
  // through instead of zero.
  EXPECT_EQ(Calls({"Set3DAttributes"}), std::vector<std::string>{"Set3DAttributes(#0,(0 0 0),(1 2 3))"});
}

TEST_F(PositionedTest, StopSoundAfterTheDurationRanOutRemovesTheRecordWithoutACall) {
  Start();
  WriteSet();
  Cog* trap = MakePlayer("Sets/Trap.xml");
  Call(trap, "PlaySound3D", "Short");
  int channel = PlayerOf(trap)->Records()[0].channel;
  // Two turns of 0.6 s exceed the one-second duration; the first leaves 0.4 s. The timer then
  // stops the voice, but the player's record stays until StopSound is called.
  Turn(0.6);
  Turn(0.6);
  EXPECT_FALSE(sound->IsPlaying(channel));
  sound->calls.clear();
  Call(trap, "StopSound", "Short");
  EXPECT_TRUE(PlayerOf(trap)->Records().empty());
  EXPECT_TRUE(Calls({"StopSound"}).empty());
}

TEST_F(PositionedTest, StoppingALoopWithADurationDoesNotLetItsTimerRestartIt) {
  Start();
  WriteSet();
  Cog* trap = MakePlayer("Sets/Trap.xml");
  Call(trap, "PlaySound3D", "Short");
  ASSERT_EQ(drev->TimedSounds().size(), 1u);
  Call(trap, "StopSound", "Short");
  // Stopping must drop the timed entry too, or the next turn would find the channel silent and
  // could start the sound again.
  EXPECT_TRUE(drev->TimedSounds().empty());
  sound->calls.clear();
  Turn(0.2);
  EXPECT_TRUE(Calls({"PlaySound"}).empty());
}

TEST_F(PositionedTest, DestroyingThePlayerReleasesItsSetAndShutdownReleasesAll) {
  Start();
  WriteSet();
  Cog* a = MakePlayer("Sets/Trap.xml");
  Cog* b = MakePlayer("Sets/Trap.xml");
  ASSERT_EQ(PlayerOf(a)->GetSet(), PlayerOf(b)->GetSet());
  EXPECT_EQ(PlayerOf(a)->GetSet()->GetRefCount(), 3);  // the manager's and the two players'
  EXPECT_EQ(drev->Players().size(), 2u);
  // The players give up their references and leave the player list; the set stays with the manager
  // until Shutdown frees it and its samples.
  CogManager::Instance().DestroyAll();
  EXPECT_TRUE(drev->Players().empty());
  drev->Shutdown();
  EXPECT_TRUE(drev->LoadedSounds().empty());
  EXPECT_EQ(sound->SampleCount(), 0u);
}

}  // namespace
