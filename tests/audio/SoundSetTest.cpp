// Sound-set files: keys, first nickname kept, loop durations, variation
// file names, bad entries, and the reference counts of the loaded-sound table.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "DREV/stream/XMLWriter.h"
#include "audio/SoundSet.h"

using namespace DREV;
using namespace audiotest;

namespace {

class SoundSetTest : public AudioFixture {};

// Pins both thresholds: from 0.001 up, a length is raised to at least 0.1, so 0.05 gives 0.1 and
// 2.5 stays 2.5. Below 0.001, zero and negative values included, the result is -1.
TEST(SoundDefTest, LoopDurationIsNormalised) {
  const struct {
    float in, out;
  } rows[] = {{0.05f, 0.1f}, {0.0005f, -1.0f}, {0.001f, 0.1f}, {0.0f, -1.0f}, {-3.0f, -1.0f}, {2.5f, 2.5f}};
  for (auto r : rows) EXPECT_FLOAT_EQ(NormaliseLoopDuration(r.in), r.out) << r.in;
}

// With zero or one variation the filename is used as it stands, extension included. From two on it
// is a stem: a number counted from 1 and ".ogg" are appended, so "Sounds/Step" with 2 gives
// Step1.ogg and Step2.ogg.
TEST(SoundDefTest, FileNamesOfVariations) {
  const struct {
    const char* file;
    int variations;
    std::vector<std::string> names;
  } rows[] = {
      {"Sounds/Click.wav", 1, {"Sounds/Click.wav"}},
      {"Sounds/Click.wav", 0, {"Sounds/Click.wav"}},
      {"Sounds/Step", 2, {"Sounds/Step1.ogg", "Sounds/Step2.ogg"}},
      {"Sounds/Hit", 3, {"Sounds/Hit1.ogg", "Sounds/Hit2.ogg", "Sounds/Hit3.ogg"}},
  };
  for (const auto& r : rows) {
    SoundDef d;
    d.SoundFilename = r.file;
    d.numVariations = r.variations;
    EXPECT_EQ(d.FileNames(), r.names) << r.file << " " << r.variations;
  }
}

// An empty Problem() means playable. The rows sit on both sides of the limits: channels -1 and 31
// pass while -2 and 32 fail, priorities 0 and 255 pass while -1 and 256 fail. Each failing row has
// one bad field, so no other field can hide a check that stopped working.
TEST(SoundDefTest, ProblemsNameWhatIsOutOfRange) {
  const struct {
    int channel, priority, variations;
    const char* file;
    bool playable;
  } rows[] = {{-1, 0, 1, "a.wav", true},  {31, 255, 1, "a.wav", true}, {0, 128, 100, "a", true},
              {32, 0, 1, "a.wav", false}, {-2, 0, 1, "a.wav", false},  {5, 256, 1, "a.wav", false},
              {5, -1, 1, "a.wav", false}, {5, 0, 1000000, "a", false}, {5, 0, 1, "", false}};
  for (auto r : rows) {
    SoundDef d;
    d.DefaultChannel = r.channel;
    d.DefaultPriority = r.priority;
    d.numVariations = r.variations;
    d.SoundFilename = r.file;
    EXPECT_EQ(d.Problem().empty(), r.playable) << r.channel << " " << r.priority << " " << r.variations;
  }
}

TEST_F(SoundSetTest, ReadsEveryKeyAndKeepsTheFirstOfTwoNicknames) {
  Start();
  WriteTone(dir.File("Sounds/Click.wav"), 0.05);
  WriteTone(dir.File("Sounds/Other.wav"), 0.05);
  WriteText(dir.File("Sets/UI.xml"),
            SoundSetText({{"Click", "Sounds/Click.wav", 1, 7, 3, false, false, true, 0.05f},
                          {"Click", "Sounds/Other.wav"},
                          {"Beep", "Sounds/Other.wav", 1, 9, -1, true, false, false, 0.0005f}}));
  SoundSet* set = drev->SoundSets().Get("Sets/UI.xml");
  ASSERT_NE(set, nullptr);
  // Three entries leave two definitions. The two Clicks name different files, so the filename
  // checked below tells which one was kept.
  ASSERT_EQ(set->Definitions().size(), 2u);
  const SoundDef* click = set->Find("Click");
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->SoundFilename, "Sounds/Click.wav");
  EXPECT_EQ(click->DefaultPriority, 7);
  EXPECT_EQ(click->DefaultChannel, 3);
  EXPECT_TRUE(click->IsLooping);
  EXPECT_FLOAT_EQ(click->LoopDuration, 0.1f);
  const SoundDef* beep = set->Find("Beep");
  ASSERT_NE(beep, nullptr);
  EXPECT_TRUE(beep->Is3D);
  // 0.0005 in the file is under the 0.001 threshold, so reading turns it into -1, just as it
  // raised Click's 0.05 to 0.1.
  EXPECT_FLOAT_EQ(beep->LoopDuration, -1.0f);
  EXPECT_EQ(set->Find("Missing"), nullptr);
  set->Release();
}

TEST_F(SoundSetTest, BadFilesAndEntriesAreReportedByNameAndStaySilent) {
  Start();
  WriteText(dir.File("Sounds/Text.wav"), "this is not a sound file at all");
  WriteTone(dir.File("Sounds/Full.wav"), 0.2);
  {
    // A file cut short after its header.
    std::ifstream in(dir.File("Sounds/Full.wav"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    WriteText(dir.File("Sounds/Cut.wav"), bytes.substr(0, 44));
  }
  // Two kinds of bad entry: Gone, Text and Cut have legal values but files that cannot be loaded;
  // Far, Loud and Many have values out of range, whatever their file.
  WriteText(dir.File("Sets/Bad.xml"), SoundSetText({{"Gone", "Sounds/Gone.wav"},
                                                    {"Text", "Sounds/Text.wav"},
                                                    {"Cut", "Sounds/Cut.wav"},
                                                    {"Far", "Sounds/Full.wav", 1, 0, 77},
                                                    {"Loud", "Sounds/Full.wav", 1, 9999},
                                                    {"Many", "Sounds/Full", 2000000000}}));
  SoundSet* set = drev->SoundSets().Get("Sets/Bad.xml");
  EXPECT_EQ(Logged("ERROR LOADING 2D SOUND"), 3);
  for (const char* name : {"Gone.wav", "Text.wav", "Cut.wav"}) EXPECT_EQ(Logged(name), 2) << name;  // loading, error
  EXPECT_EQ(Logged("sound Far stays silent: channel 77"), 1);
  EXPECT_EQ(Logged("sound Loud stays silent: priority 9999"), 1);
  EXPECT_EQ(Logged("sound Many stays silent"), 1);
  // Full.wav is a good file, yet it must not be loaded for Far or Loud: a value out of range stops
  // the entry before its file is touched.
  EXPECT_TRUE(Calls({"SampleLoad(Full"}).empty());
  for (const char* nick : {"Gone", "Text", "Cut", "Far", "Loud", "Many"}) {
    ChannelRecord r(set->Find(nick));
    EXPECT_FALSE(r.Play()) << nick;
    EXPECT_FALSE(r.IsPlaying()) << nick;
  }
  EXPECT_TRUE(Calls({"PlaySound(-1,null)", "PlaySound(77"}).size() <= 3u);
  EXPECT_GE(Logged("Error Playing Sound Sounds/Gone.wav"), 1);
  set->Release();

  // Get answers with an empty set, not null, when the file is missing, and the caller releases
  // that set like any other.
  SoundSet* missing = drev->SoundSets().Get("Sets/Nowhere.xml");
  EXPECT_EQ(Logged("Sound set Sets/Nowhere.xml is missing"), 1);
  EXPECT_TRUE(missing->Definitions().empty());
  missing->Release();
  WriteText(dir.File("Sets/Other.xml"), "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\"><cog></cog></Stream>");
  SoundSet* other = drev->SoundSets().Get("Sets/Other.xml");
  EXPECT_EQ(Logged("Sound set Sets/Other.xml holds no sound set"), 1);
  other->Release();
}

TEST_F(SoundSetTest, SetsSharingAFileLoadItOnceAndFreeItWithTheLast) {
  Start();
  WriteTone(dir.File("Sounds/Shared.wav"), 0.05);
  WriteText(dir.File("Sets/A.xml"), SoundSetText({{"One", "Sounds/Shared.wav"}}));
  WriteText(dir.File("Sets/B.xml"), SoundSetText({{"Two", "Sounds/Shared.wav"}, {"Three", "Sounds/Shared.wav"}}));
  SoundSet* a = drev->SoundSets().Get("Sets/A.xml");
  SoundSet* b = drev->SoundSets().Get("Sets/B.xml");
  ASSERT_NE(drev->FindLoaded("Sounds/Shared.wav"), nullptr);
  // References count entries, not sets: one from A and two from B make 3, though the sample itself
  // is loaded once.
  EXPECT_EQ(drev->FindLoaded("Sounds/Shared.wav")->refs2D, 3);
  EXPECT_EQ(Calls({"SampleLoad"}).size(), 1u);
  a->Release();
  drev->SoundSets().FreeUnused();
  // A's single reference is gone, 3 - 1 = 2, and the sample must stay because B still uses it.
  EXPECT_EQ(drev->FindLoaded("Sounds/Shared.wav")->refs2D, 2);
  EXPECT_TRUE(Calls({"SampleFree"}).empty());
  b->Release();
  // B's two references bring the count to 0, which removes the table entry and frees the sample
  // exactly once.
  drev->SoundSets().FreeUnused();
  EXPECT_EQ(drev->FindLoaded("Sounds/Shared.wav"), nullptr);
  EXPECT_EQ(Calls({"SampleFree"}), std::vector<std::string>{"SampleFree(Shared.wav)"});
}

TEST_F(SoundSetTest, LoadingAVariableSoundTwiceTakesOneReference) {
  Start();
  for (int n = 1; n <= 2; ++n)
    WriteTone(dir.File("Sounds/Step" + std::to_string(n) + ".ogg"), 0.05, 440, 1, plat::SoundFileKind::OGG);
  // The same name loaded again must not add references, or the counts below would read 2.
  Console::Instance().Execute("SimpleLoadSoundVar Step Sounds/Step 2");
  Console::Instance().Execute("SimpleLoadSoundVar Step Sounds/Step 2");
  EXPECT_EQ(drev->FindLoaded("Sounds/Step1.ogg")->refs2D, 1);
  EXPECT_EQ(drev->FindLoaded("Sounds/Step2.ogg")->refs2D, 1);
  EXPECT_EQ(Calls({"SampleLoad"}).size(), 2u);
  // Nothing releases the variable by hand; Shutdown has to drop its references and empty the
  // table.
  drev->Shutdown();
  EXPECT_TRUE(drev->LoadedSounds().empty());
}

TEST_F(SoundSetTest, WritingAndReadingASetKeepsItsDefinitions) {
  Start();
  // Loop durations 3.0 and -1.0 pass normalising unchanged, so the values compared at the end are
  // the ones written here.
  WriteText(dir.File("Sets/In.xml"), SoundSetText({{"Zap", "Sounds/Zap.wav", 1, 5, 2, true, false, true, 3.0f},
                                                   {"Amb", "Sounds/Amb", 3, 1, -1, false, true, false, -1.0f}}));
  SoundSet* in = drev->SoundSets().Get("Sets/In.xml");
  {
    XMLWriter w(dir.File("Sets/Out.xml"));
    if (w.StartElement("soundset", nullptr, false, kSoundSetRecordSize, in)) {
      in->Serialize(w);
      w.EndElement("soundset", false);
    }
    w.Close();
  }
  SoundSet* out = drev->SoundSets().Get("Sets/Out.xml");
  // The count rules out extra entries; the loop below then looks up each of the first set's names
  // in the second.
  ASSERT_EQ(out->Definitions().size(), 2u);
  for (const auto& [name, d] : in->Definitions()) {
    const SoundDef* e = out->Find(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(e->SoundFilename, d.SoundFilename);
    EXPECT_EQ(e->numVariations, d.numVariations);
    EXPECT_EQ(e->DefaultPriority, d.DefaultPriority);
    EXPECT_EQ(e->DefaultChannel, d.DefaultChannel);
    EXPECT_EQ(e->Is3D, d.Is3D);
    EXPECT_EQ(e->IsStream, d.IsStream);
    EXPECT_EQ(e->IsLooping, d.IsLooping);
    EXPECT_FLOAT_EQ(e->LoopDuration, d.LoopDuration);
  }
  in->Release();
  out->Release();
}

}  // namespace
