// Composition, cog and list files, file archetypes and their binary image cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../CogTestSupport.h"
#include "DREV/cog/FileArchetype.h"
#include "DREV/cog/Positional.h"
#include "common/TempDir.h"

using namespace DREV;
using namespace cogtest;

namespace {

// Loads composition files, cog files and list files from disk and checks which archetypes and cogs
// come of them, including when the text is damaged, mislabelled or circular. The helpers build the
// XML as strings, so a test can cut or alter it before writing it to a temporary working folder. A
// composition registers an archetype and may name file archetypes, whose cogs take their values
// from a cog file. With caching on, a binary image made from the first such cog serves later ones
// until the composition is replaced.
struct Entry {
  std::string a, b;
};

// Wraps elements that are already formatted in a list element. The size attribute is taken from
// the vector, so it agrees with the contents until a test alters the text on purpose.
std::string List(const char* name, const char* type, const std::vector<std::string>& items) {
  std::string t = "\t\t<list name=\"" + std::string(name) + "\" size=\"" + std::to_string(items.size()) + "\" type=\"" +
                  type + "\">\n";
  for (auto& i : items) t += i;
  return t + "\t\t</list>\n";
}

// A composition file as the stream writer lays it out.
std::string CompositionText(const std::string& name, const std::string& group, const std::vector<uint32_t>& comps,
                            const std::vector<Entry>& funcs = {}, const std::vector<std::string>& updates = {},
                            const std::vector<Entry>& archetypes = {}) {
  std::vector<std::string> c, f, u, a;
  for (uint32_t id : comps) c.push_back("\t\t\t<CompID>" + std::to_string(id) + "</CompID>\n");
  for (auto& e : funcs) {
    // For a function entry, a is the function to look up and b the name it is mapped to.
    f.push_back("\t\t\t<Funcmapping>\n\t\t\t\t<func name=\"func\">" + e.a +
                "</func>\n\t\t\t\t<string name=\"MappedName\">" + e.b + "</string>\n\t\t\t</Funcmapping>\n");
  }
  for (auto& n : updates) u.push_back("\t\t\t<func>" + n + "</func>\n");
  for (auto& e : archetypes) {
    // For an archetype entry, a is the archetype's name and b the cog file it reads.
    a.push_back("\t\t\t<Archetype>\n\t\t\t\t<string name=\"Name\">" + e.a + "</string>\n\t\t\t\t<file name=\"File\">" +
                e.b + "</file>\n\t\t\t</Archetype>\n");
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<FileComposition>\n"
         "\t\t<string name=\"CogName\">" +
         name + "</string>\n\t\t<string name=\"GroupName\">" + group + "</string>\n" + List("Components", "CompID", c) +
         List("Functions", "Funcmapping", f) + List("UpdateList", "func", u) + List("Archetypes", "Archetype", a) +
         "\t</FileComposition>\n</Stream>";
}

// Builds a file that only names other files, in the order in which they are to be loaded.
std::string ListFileText(const std::vector<std::string>& files) {
  std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<list size=\"" +
                  std::to_string(files.size()) + "\" type=\"file\">\n";
  for (auto& f : files) t += "\t\t<file>" + f + "</file>\n";
  return t + "\t</list>\n</Stream>";
}

// Replaces whatever the file held. Binary mode keeps every byte as given, which the junk and
// truncation cases need, and the stream closes on return, so the text can be read at once.
void Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Runs in a fresh folder with the Positional and Probe classes registered.
struct Folder {
  Folder() : in(dir.Path()) {
    CogManager& m = CogManager::Instance();
    m.RegisterFactory(COMP_POSITIONAL, &PositionalFactory::Instance());
    m.RegisterFactory(kProbeID, &Probes());
    m.RegisterTestFunctions();
    // Set explicitly because the flag belongs to the shared manager and one test switches it off.
    m.CacheBinaryArchetypes = true;
  }
  // Puts caching back on for later tests; this body runs before the members are torn down.
  ~Folder() { CogManager::Instance().CacheBinaryArchetypes = true; }
  // Members are built in the order declared and destroyed in reverse: the manager is cleaned
  // first, the folder exists before it is entered, and it is left before it is removed.
  CleanCogs clean;
  drevtest::TempDir dir;
  drevtest::InFolder in;
};

// Writes a cog file of the composition with the probe's value and text.
void WriteCogFile(const std::string& file, const std::string& archetype, int32_t value, const std::string& text) {
  // The composition must already be registered. The cog is never started with Init; it only serves
  // to hold the values while they are saved.
  Cog* cog = CogManager::Instance().Allocate(archetype);
  // ASSERT leaves only this helper, so the calling test goes on after a failure here.
  ASSERT_NE(cog, nullptr);
  auto* p = static_cast<Probe*>(cog->GetComponent(kProbeID));
  p->Value = value;
  p->Text = text;
  // Compositions without a Positional are allowed; lookup then gives null and the position is
  // skipped.
  if (auto* pos = static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL))) pos->Position = {1, 2, 3};
  ASSERT_TRUE(SaveCogToXmlFile(*cog, file));
  // Removed again so that it does not count among the test's cogs, though its ID stays used.
  cog->Destroy();
  CogManager::Instance().DestroyQueued();
}

// Gives null for a cog without a probe, so callers use it on compositions that contain component
// 9.
Probe* ProbeOf(Cog* c) { return static_cast<Probe*>(c->GetComponent(kProbeID)); }

}  // namespace

TEST(CompositionLoad, ComponentsInFileOrderAndFunctionsMapped) {
  Folder f;
  // Each list holds one name that exists and one that does not, to show that an unknown function
  // is reported and the rest of the file still loads.
  Write("crate.xml", CompositionText("Crate", "Level", {1, 9}, {{"TestConstruct", "Construct"}, {"Nope", "X"}},
                                     {"TestFunc", "Missing"}));
  LogSpy log;
  CogManager::Instance().LoadFile("crate.xml");
  EXPECT_TRUE(log.Has("Loaded Cog File >  File: crate.xml Name: Crate", LOG_ENGINE));
  EXPECT_TRUE(log.Has("Function: Nope Not Found", LOG_ERROR));
  EXPECT_TRUE(log.Has("Update Function: Missing Not Found", LOG_ERROR));
  Cog* cog = CogManager::Instance().Create("Crate");
  ASSERT_NE(cog, nullptr);
  ASSERT_EQ(cog->GetComponentCount(), 2u);
  EXPECT_EQ(cog->GetComponentAt(0)->GetCompID(), 1);
  EXPECT_EQ(cog->GetComponent(kProbeID), cog->GetComponentAt(1));
  // Number 4 is not part of this composition, so the lookup gives null.
  EXPECT_EQ(cog->GetComponent(4), nullptr);
  EXPECT_EQ(cog->GetComponentAt(1)->GetPositional(), cog->GetComponent(COMP_POSITIONAL));
  // TestConstruct was mapped to the name Construct and ran once as the cog was created.
  EXPECT_EQ(log.Count("Constructed"), 1);
  EXPECT_EQ(CogManager::Instance().GetGroupCogs("Level"), std::vector<Cog*>{cog});
  // Components live inside the cog's one block.
  auto* base = reinterpret_cast<char*>(cog);
  for (uint32_t i = 0; i < 2; ++i) {
    auto* at = reinterpret_cast<char*>(cog->GetComponentAt(i));
    // Being above the cog's address and within 4096 bytes of it is a loose check that the
    // component shares the cog's memory block.
    EXPECT_GT(at, base);
    EXPECT_LT(at, base + 4096);
  }
  CogManager::Instance().UpdateCogs();
  // One pass runs the known update function once; the missing one was left out of the list.
  EXPECT_EQ(log.Count("Test Func Fired"), 1);
}

TEST(CompositionLoad, UnknownCompIDRegistersNothing) {
  Folder f;
  // No factory is registered for 77. The file also names a child archetype, to show that nothing
  // of a refused composition stays behind, not even entries that were fine in themselves.
  Write("bad.xml", CompositionText("BadOne", "", {1, 77}, {}, {}, {{"BadChild", "child.xml"}}));
  LogSpy log;
  CogManager::Instance().LoadComposition("bad.xml");
  EXPECT_TRUE(log.Has("Bad Component ID in File: bad.xml", LOG_ERROR));
  EXPECT_EQ(CogManager::Instance().FindArchetype("BadOne"), nullptr);
  EXPECT_EQ(CogManager::Instance().FindArchetype("BadChild"), nullptr);
}

TEST(CompositionLoad, DamagedFilesAreReportedAndSkipped) {
  Folder f;
  AssertSpy asserts;
  std::string good = CompositionText("Dmg", "", {1, 9});
  // Each text would register Dmg if it were accepted, so one lookup decides every case. The junk
  // text is given its length, 10, because it starts with a zero byte that would otherwise end the
  // string at once.
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"mistyped tag",
       [&] {
         std::string t = good;
         // The 18 characters replaced are the whole element. Afterwards its opening tag differs in
         // case from the closing one.
         t.replace(t.find("<CompID>9</CompID>"), 18, "<CompId>9</CompID>");
         return t;
       }()},
      {"absurd count",
       [&] {
         std::string t = good;
         // The first size of 2 belongs to the component list, which then claims four billion
         // entries while holding two.
         t.replace(t.find("size=\"2\""), 8, "size=\"4000000000\"");
         return t;
       }()},
      {"too many components", CompositionText("Dmg", "", std::vector<uint32_t>(65, 9))},
      {"empty", ""},
      {"binary junk", std::string("\x00\x01<<<>>>\xff", 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("dmg.xml", c.text);
    CogManager::Instance().LoadFile("dmg.xml");
    EXPECT_EQ(CogManager::Instance().FindArchetype("Dmg"), nullptr);
  }
  // The intact file still loads.
  Write("dmg.xml", good);
  // Loading the good text last shows that the failures left nothing behind that blocks the name.
  CogManager::Instance().LoadFile("dmg.xml");
  EXPECT_NE(CogManager::Instance().FindArchetype("Dmg"), nullptr);
}

TEST(CompositionLoad, ReloadReplacesArchetypeAndOldCogsKeepWorking) {
  Folder f;
  Write("re.xml", CompositionText("Re", "", {9}));
  CogManager::Instance().LoadFile("re.xml");
  Cog* old = CogManager::Instance().Create("Re");
  Write("re.xml", CompositionText("Re", "", {1, 9}));
  CogManager::Instance().LoadFile("re.xml");
  Cog* fresh = CogManager::Instance().Create("Re");
  // The old cog keeps the single component it was made with; only cogs made after the reload get
  // two.
  EXPECT_EQ(old->GetComponentCount(), 1u);
  EXPECT_EQ(fresh->GetComponentCount(), 2u);
  ArgumentCursor args = ArgumentBuffer::AcquireWith(std::string("still"));
  // The old cog still finds its functions, although its archetype has been replaced under the same
  // name.
  old->CallFunction("SetText", args);
  EXPECT_EQ(ProbeOf(old)->Text, "still");
  EXPECT_EQ(old->GetTypeName(), "Re");
}

TEST(ArchetypeCache, SecondCogReadsTheImageNotTheEditedFile) {
  Folder f;
  // The cog file red.xml does not exist yet, so loading the composition must not require it. It is
  // written only afterwards, because saving a Box needs the Box archetype.
  Write("box.xml", CompositionText("Box", "", {1, 9}, {}, {}, {{"RedBox", "red.xml"}}));
  CogManager& m = CogManager::Instance();
  m.LoadFile("box.xml");
  WriteCogFile("red.xml", "Box", 5, "red");
  LogSpy log;
  Cog* first = m.Create("RedBox");
  ASSERT_NE(first, nullptr);
  // The image is saved once, when the first cog is made, and is logged under the composition's
  // name, not under RedBox.
  EXPECT_EQ(log.Count("Saving Archetype: Box"), 1);
  EXPECT_EQ(ProbeOf(first)->Value, 5);
  // A cog made through a file archetype reports the composition as its type.
  EXPECT_EQ(first->GetTypeName(), "Box");
  WriteCogFile("red.xml", "Box", 99, "edited");
  // A second spy starts from zero, so the save made for the first cog is not counted again.
  LogSpy log2;
  Cog* second = m.Create("RedBox");
  EXPECT_EQ(log2.Count("Saving Archetype: Box"), 0);
  // The file now says 99, but the image taken from the first cog still holds 5.
  EXPECT_EQ(ProbeOf(second)->Value, 5);
  EXPECT_EQ(ProbeOf(second)->Text, "red");
  EXPECT_FLOAT_EQ(static_cast<Positional*>(second->GetComponent(1))->Position.z, 3);
  // Replacing the composition drops the image: the edited file is read again.
  m.LoadFile("box.xml");
  Cog* third = m.Create("RedBox");
  EXPECT_EQ(ProbeOf(third)->Value, 99);
}

TEST(ArchetypeCache, WithCachingOffEveryCogRereadsItsFile) {
  Folder f;
  CogManager& m = CogManager::Instance();
  // Must follow the Folder, whose constructor turns caching on.
  m.CacheBinaryArchetypes = false;
  Write("jar.xml", CompositionText("Jar", "", {9}, {}, {}, {{"BlueJar", "blue.xml"}}));
  m.LoadFile("jar.xml");
  WriteCogFile("blue.xml", "Jar", 1, "a");
  LogSpy log;
  EXPECT_EQ(ProbeOf(m.Create("BlueJar"))->Value, 1);
  WriteCogFile("blue.xml", "Jar", 2, "b");
  // The file was rewritten between the two cogs, so 2 can only come from reading it again.
  EXPECT_EQ(ProbeOf(m.Create("BlueJar"))->Value, 2);
  EXPECT_EQ(log.Count("Saving Archetype: Jar"), 0);
}

TEST(ArchetypeCache, ArchetypeEntryAlreadyRegisteredIsKept) {
  Folder f;
  CogManager& m = CogManager::Instance();
  Write("one.xml", CompositionText("One", "", {9}, {}, {}, {{"Shared", "s1.xml"}}));
  Write("two.xml", CompositionText("Two", "", {9}, {}, {}, {{"Shared", "s2.xml"}}));
  m.LoadFile("one.xml");
  m.LoadFile("two.xml");
  // The file archetype answers with the name of its composition. One shows that the entry from the
  // first file stayed when the second file offered the same name.
  EXPECT_EQ(m.FindArchetype("Shared")->GetName(), "One");
}

TEST(CompositionLoad, CogFilesOfTheWrongShapeMakeNoCog) {
  Folder f;
  AssertSpy asserts;
  CogManager& m = CogManager::Instance();
  Write("pot.xml", CompositionText("Pot", "", {1, 9}));
  Write("pan.xml", CompositionText("Pan", "", {9, 1}));
  m.LoadFile("pot.xml");
  m.LoadFile("pan.xml");
  WriteCogFile("pan-cog.xml", "Pan", 3, "pan");
  // A cog file of Pan claiming to be a Pot: components in another order.
  std::string text = drevtest::ReadFile("pan-cog.xml");
  // The replaced part is 11 characters, CogID= and the quoted name. Only the claimed type changes;
  // the components still follow Pan's order, 9 before 1, while Pot expects 1 before 9.
  text.replace(text.find("CogID=\"Pan\""), 11, "CogID=\"Pot\"");
  Write("liar.xml", text);
  LogSpy log;
  // Taken so that a half-built cog left over from a refused file would show up in the count.
  uint32_t before = m.GetCogCount();
  m.LoadFile("liar.xml");
  EXPECT_TRUE(log.Has("Bad Component ID in File: liar.xml", LOG_ERROR));
  // The same file is refused on both ways in, by LoadFile and by Allocate.
  EXPECT_EQ(m.Allocate("liar.xml"), nullptr);
  EXPECT_EQ(m.GetCogCount(), before);
  // Cut short.
  Write("short.xml", text.substr(0, text.size() / 2));
  EXPECT_EQ(m.Allocate("short.xml"), nullptr);
  EXPECT_EQ(m.GetCogCount(), before);
  // The good one still works, and a file's values replace the archetype's defaults.
  m.LoadFile("pan-cog.xml");
  EXPECT_EQ(m.GetCogCount(), before + 1);
}

TEST(CompositionLoad, ListFileLoadsInOrderAndSelfInclusionIsReported) {
  Folder f;
  CogManager& m = CogManager::Instance();
  Write("lamp.xml", CompositionText("Lamp", "", {9}));
  std::filesystem::create_directory("sub");
  Write("lamp-cog.xml", "");
  // The list reaches itself directly and again through sub/inner.xml, so loading has to notice a
  // file that is still being read instead of recursing without end.
  Write("all.xml", ListFileText({"lamp.xml", "sub/inner.xml", "all.xml"}));
  Write("sub/inner.xml", ListFileText({"all.xml"}));
  LogSpy log;
  m.LoadFile("all.xml");
  EXPECT_TRUE(log.Has("Reading Cog List File >  File: all.xml", LOG_ENGINE));
  // Entries before the circular one are loaded as usual.
  EXPECT_NE(m.FindArchetype("Lamp"), nullptr);
  EXPECT_GE(log.Count("Cog List File includes itself: all.xml"), 1);
  // A list of a composition and then one of its cog files.
  Cog* tmp = m.Allocate("Lamp");
  ProbeOf(tmp)->Text = "listed";
  ASSERT_TRUE(SaveCogToXmlFile(*tmp, "lamp-cog.xml"));
  Write("lamp2.xml", CompositionText("Lamp2", "", {9}));
  Write("pair.xml", ListFileText({"lamp2.xml", "lamp-cog.xml"}));
  uint32_t before = m.GetCogCount();
  m.LoadFile("pair.xml");
  EXPECT_NE(m.FindArchetype("Lamp2"), nullptr);
  EXPECT_EQ(m.GetCogCount(), before + 1);
  // The cog from the list is the next one made after tmp, so it holds the following ID.
  EXPECT_EQ(ProbeOf(m.AccessCog(tmp->GetID() + 1))->Text, "listed");
  LogSpy missing;
  m.LoadFile("nowhere.xml");
  // A file that is not there is logged at engine level, not as an error.
  EXPECT_TRUE(missing.Has("File Not Found: nowhere.xml", LOG_ENGINE));
}

TEST(CompositionLoad, CogFileNamesByTheirLastExtension) {
  Folder f;
  CogManager& m = CogManager::Instance();
  Write("mug.xml", CompositionText("Mug", "", {9}));
  m.LoadFile("mug.xml");
  WriteCogFile("a.b.xml", "Mug", 4, "dots");
  // The copy has valid contents, so only its upper-case extension can make the calls below fail.
  std::filesystem::copy_file("a.b.xml", "thing.XML");
  LogSpy log;
  Cog* c = m.Allocate("a.b.xml");
  ASSERT_NE(c, nullptr);
  // With two dots in the name only the part after the last one counts, so a.b.xml is taken as a
  // cog file.
  EXPECT_EQ(ProbeOf(c)->Text, "dots");
  EXPECT_TRUE(log.Has("Creating Cog From File File: \"a.b.xml\" ID: " + std::to_string(c->GetID()), LOG_ENGINE));
  EXPECT_EQ(m.Allocate("thing.XML"), nullptr);
  EXPECT_EQ(m.Create("thing.XML"), nullptr);
  EXPECT_TRUE(log.Has("Failed to Create: thing.XML", LOG_ERROR));
  // A name without a dot has no extension, even when the name itself is "xml".
  std::filesystem::copy_file("a.b.xml", "xml");
  EXPECT_EQ(m.Allocate("xml"), nullptr);
}

TEST(CompositionLoad, EveryTruncationAndByteFlipIsSurvived) {
  Folder f;
  AssertSpy asserts;
  CogManager& m = CogManager::Instance();
  std::string comp =
      CompositionText("Cut", "G", {1, 9}, {{"TestFunc", "Go"}}, {"TestFunc"}, {{"CutChild", "cut-cog.xml"}});
  Write("cut.xml", comp);
  m.LoadFile("cut.xml");
  WriteCogFile("cut-cog.xml", "Cut", 8, "whole");
  std::string cog = drevtest::ReadFile("cut-cog.xml");
  struct File {
    const char* name;
    std::string text;
  } files[] = {{"cut.xml", comp}, {"cut-cog.xml", cog}};
  for (const File& file : files) {
    // Steps of 7 spread the damage over the whole text without trying each position; n = 0 gives
    // an empty file.
    for (size_t n = 0; n < file.text.size(); n += 7) {
      Write(file.name, file.text.substr(0, n));
      m.LoadFile(file.name);
      // The result is not checked inside the loop. The point is that loading and creating get
      // through any damage without crashing.
      m.Create("CutChild");
      std::string flipped = file.text;
      // Changes the character in either case: a < becomes >, and anything else becomes <, which
      // upsets the tag structure.
      flipped[n] = flipped[n] == '<' ? '>' : '<';
      Write(file.name, flipped);
      m.LoadFile(file.name);
      m.Create("CutChild");
      // Clears the cogs of this round so that they do not pile up from one to the next.
      m.DestroyAll();
    }
    // The intact text goes back before the other file is damaged, so only one of the two is broken
    // at a time.
    Write(file.name, file.text);
  }
  // Whatever survived, the intact files still work.
  m.LoadFile("cut.xml");
  Cog* c = m.Create("CutChild");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(ProbeOf(c)->Text, "whole");
}

TEST(ArchetypeCache, FileArchetypesNamingEachOtherMakeNoCog) {
  CleanCogs clean;
  CogManager& m = CogManager::Instance();
  // Each archetype names the other as its base and neither is a composition, so following the
  // names would never reach one. Allocate has to give up with null.
  m.RegisterArchetype("RingA", new FileArchetype("RingB", "a.xml"));
  m.RegisterArchetype("RingB", new FileArchetype("RingA", "b.xml"));
  EXPECT_EQ(m.Allocate("RingA"), nullptr);
  EXPECT_EQ(m.GetCogCount(), 0u);
}

// A cog file whose cog, as it starts, makes a cog of a file it names (as a level names its
// objects): a file that names itself, directly or around a ring, makes one cog and is refused.
TEST(CompositionLoad, ACogFileMadeWhileItsOwnCogStartsIsRefused) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // file, the file its cog makes
    // The cogs expected in all. In the ring of two, a makes b and b asks for a again: two cogs and
    // one refusal. With "names another file", b names nothing, so there are two cogs and no
    // refusal.
    uint32_t cogs;
    int refused;
  } cases[] = {
      {"names itself", {{"a.xml", "a.xml"}}, 1, 1},
      {"names itself in another case", {{"a.xml", "A.xml"}}, 1, 1},
      {"a ring of two", {{"a.xml", "b.xml"}, {"b.xml", "a.xml"}}, 2, 1},
      {"names another file", {{"a.xml", "b.xml"}, {"b.xml", ""}}, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    CogManager& m = CogManager::Instance();
    Write("lamp.xml", CompositionText("Lamp", "", {9}));
    m.LoadFile("lamp.xml");
    // The probe's text doubles as the name of the file its cog will make.
    for (const auto& [file, inner] : c.files) WriteCogFile(file, "Lamp", 1, inner);
    // Set only after the files are written, so that the cogs used for writing cannot set it off.
    // An empty text ends the chain.
    Probe::onAttach = [](Probe& p) {
      if (!p.Text.empty()) CogManager::Instance().Create(p.Text);
    };
    LogSpy log;
    // Only the inner request is refused; the cog that made it is still created.
    ASSERT_NE(m.Create("a.xml"), nullptr);
    EXPECT_EQ(m.GetCogCount(), c.cogs);
    int refused = 0;
    for (const auto& l : log.Lines())
      refused += l.message.find("while its own cog starts: refused") != std::string::npos;
    EXPECT_EQ(refused, c.refused);
    // Once started, the file makes cogs again.
    Probe::onAttach = nullptr;
    // With the hook gone the file makes a cog as usual, so the refusal lasts only while its own
    // cog is starting.
    EXPECT_NE(m.Create("a.xml"), nullptr);
  }
}
