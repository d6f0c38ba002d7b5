// Component descriptions, the mapped-function list and composer documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../CogTestSupport.h"
#include "DREV/cog/DocWriter.h"
#include "DREV/cog/Positional.h"
#include "common/TempDir.h"

using namespace DREV;
using namespace cogtest;

// Checks the text the cog manager writes about what is registered: an XML description of a
// component class, the list of mapped functions and the document of a single composer. The tests
// run an export inside a temporary working folder, then search the written files and the spied log
// for exact fragments, so spacing and escaping count. They share the one CogManager, which is why
// CleanCogs is built before anything is registered. TempDir has to come before InFolder, which
// takes its path.
TEST(CogManagerExport, OneFilePerComponentClassAndTheFunctionList) {
  CleanCogs clean;
  drevtest::TempDir dir;
  drevtest::InFolder in(dir.Path());
  std::filesystem::create_directory("Components");
  CogManager& m = CogManager::Instance();
  m.RegisterFactory(COMP_POSITIONAL, &PositionalFactory::Instance());
  m.RegisterFactory(kProbeID, &Probes());
  m.RegisterTestFunctions();
  LogSpy log;
  m.Export();
  EXPECT_TRUE(log.Has("Exporting...", LOG_GENERAL));
  EXPECT_TRUE(log.Has("Done", LOG_GENERAL));
  std::string probe = drevtest::ReadFile("Components/Probe.xml");
  // No cog is created in this test, so the values found in these files do not come from a living
  // cog.
  EXPECT_NE(probe.find("<comp name=\"Probe\" CompID=\"9\">"), std::string::npos) << probe;
  EXPECT_NE(probe.find("<int name=\"Value\">7</int>"), std::string::npos) << probe;
  std::string pos = drevtest::ReadFile("Components/Positional.xml");
  EXPECT_NE(pos.find("<uint name=\"BoundingType\" type=\"BoundingType\">0</uint>"), std::string::npos) << pos;
  EXPECT_NE(pos.find("<real name=\"w\">1</real>"), std::string::npos) << pos;
  std::string funcs = drevtest::ReadFile("FileFunctions.xml");
  // Name order; the list holds the mapped functions registered so far in this process.
  size_t autoFire = funcs.find("<string>AutoFire</string>");
  size_t death = funcs.find("<string>Death</string>");
  size_t testFunc = funcs.find("<string>TestFunc</string>");
  EXPECT_NE(funcs.find("type=\"string\""), std::string::npos) << funcs;
  ASSERT_NE(autoFire, std::string::npos);
  EXPECT_LT(autoFire, death);
  // If Death were missing, its position would be npos, the largest size_t, and this comparison
  // would fail.
  EXPECT_LT(death, testFunc);
}

TEST(CogManagerExport, ComposerDocumentListsFunctionsInNameOrder) {
  CleanCogs clean;
  // The name mixes characters XML must escape with characters that would act as a path, so one
  // composer serves both the text and the file name checks.
  auto* c = MakeComposer("Doc<&>\"Box/..\\x", {{COMP_POSITIONAL, &PositionalFactory::Instance()}});
  std::string text = ComposerDocText(*c);
  // Searching backwards from position 0 can match only at index 0, which makes this a test of the
  // beginning of the text.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" ?> \n<?xml-stylesheet type=\"text/xsl\" href=\"DocXSLT.xsl\" ?>\n", 0),
            0u);
  EXPECT_NE(
      text.find("<CogDoc name=\"Doc&lt;&amp;&gt;&quot;Box/..\\x\">\n<MappedData>\n</MappedData>\n<MappedFuncs>\n"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("<Func>\n<Name>GetDirection</Name>\n<Params> () </Params></Func>\n"), std::string::npos);
  EXPECT_NE(text.find("<Name>SetPosition</Name>\n<Params> (vector) </Params></Func>"), std::string::npos);
  EXPECT_LT(text.find("GetDirection"), text.find("ResetPosition"));
  // The closing tags with their newlines are 15 and 10 characters, hence 25.
  EXPECT_EQ(text.substr(text.size() - 25), "</MappedFuncs>\n</CogDoc>\n");
  // A signature packs one type into each byte, first parameter lowest: the string sits in bits 0
  // to 7 and the vector in bits 8 to 15.
  EXPECT_EQ(SignatureText(TYPE_STRING | TYPE_VECTOR << 8), "string,vector");
  EXPECT_EQ(SignatureText(TYPE_COLOR | TYPE_COLLISION << 8 | TYPE_INT << 16), "unknown,CollisionData,int");

  drevtest::TempDir dir;
  drevtest::InFolder in(dir.Path());
  std::filesystem::create_directory("AutoDoc");
  // The flag lives in the shared manager, so it is switched on for this one write and off again
  // before other tests run.
  CogManager::Instance().ExportDocs = true;
  c->WriteDoc();
  CogManager::Instance().ExportDocs = false;
  // The name becomes one file inside the folder, never a path out of it.
  std::vector<std::string> files;
  for (auto& e : std::filesystem::directory_iterator("AutoDoc")) files.push_back(e.path().filename().string());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0], "Doc_&__Box_.._x.xml");
  EXPECT_EQ(drevtest::ReadFile("AutoDoc/" + files[0]), text);
}

// "Done" means the files were written: a missing folder is made, and a folder that cannot be
// made (a file of that name is in the way) is reported, never followed by "Done".
TEST(CogManagerExport, DoneOnlyWhenTheFilesWereWritten) {
  struct Case {
    const char* what;
    bool fileInTheWay;
    bool done;
  } cases[] = {{"no Components folder", false, true}, {"a file named Components", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CleanCogs clean;
    drevtest::TempDir dir;
    drevtest::InFolder in(dir.Path());
    // The temporary stream closes at the end of this statement, so the file is in place before
    // Export runs.
    if (c.fileInTheWay) std::ofstream("Components") << "not a folder";
    CogManager& m = CogManager::Instance();
    m.RegisterFactory(kProbeID, &Probes());
    LogSpy log;
    m.Export();
    EXPECT_EQ(log.Has("Done", LOG_GENERAL), c.done);
    EXPECT_EQ(std::filesystem::exists("Components/Probe.xml"), c.done);
    // Just one factory is registered, so the count is 1. The function list lies outside the
    // Components folder and is written in both cases.
    EXPECT_EQ(log.Has("Export Failed: 1 files not written", LOG_ERROR), !c.done);
    EXPECT_TRUE(std::filesystem::exists("FileFunctions.xml"));
  }
}
