// The XML loader stays valid only while every tag it reads is the one expected; the loaders of
// files built on it then refuse a damaged file instead of half-using it.
#include <gtest/gtest.h>

#include "../StreamTestSupport.h"
#include "DREV/cog/CogFiles.h"
#include "DREV/stream/XMLLoader.h"

using namespace streamtest;

namespace {

// Opens the Stream element and leaves it open, so each body has to bring its own closing tag
// unless the lack of one is the damage being tested.
const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n";

// One body with the outcome expected after a full read, kept as data so that validity and the
// number of reports are checked together.
struct ValidityCase {
  const char* name;
  const char* body;  // after the head
  bool valid;        // after the whole record is read
  size_t reports;
};

}  // namespace

TEST(XMLLoaderValidity, AFailedTagLeavesTheStreamInvalid) {
  const ValidityCase cases[] = {
      {"matching file",
       "<serializable><real name=\"WorldCubeSize\">1024</real><int name=\"QuadTreeDepth\">5</int>"
       "</serializable></Stream>",
       true, 0},
      {"wrong start tag",
       "<serializable><int name=\"WorldCubeSize\">1024</int><int name=\"QuadTreeDepth\">5</int>"
       "</serializable></Stream>",
       false, 2},
      {"wrong end tag",
       "<serializable><real name=\"WorldCubeSize\">1024</int><int name=\"QuadTreeDepth\">5</int>"
       "</serializable></Stream>",
       false, 1},
      {"missing element", "<serializable><real name=\"WorldCubeSize\">1024</real></serializable></Stream>", false, 2},
      {"extra element",
       "<serializable><real name=\"WorldCubeSize\">1</real><int name=\"QuadTreeDepth\">5</int>"
       "<int name=\"Extra\">6</int></serializable></Stream>",
       false, 1},
      {"cut short", "<serializable><real name=\"WorldCubeSize\">10", false, 1},
      {"no elements at all", "", false, 1},
  };
  // Reports count failed tag checks, not damaged elements. A wrong start tag gives 2, since its
  // matching end tag is wrong for the loader as well. A missing element also gives 2: the parent's
  // end tag is met where int is expected, then the Stream end is met where the parent's end is
  // expected.
  for (const ValidityCase& c : cases) {
    SCOPED_TRACE(c.name);
    AssertRecorder rec;
    QTreeSettings q;
    DREV::XMLLoader l;
    l.OpenText(std::string(kHead) + c.body, "validity.xml");
    EXPECT_TRUE(l.IsValid());  // nothing has failed yet
    SerializeRoot(l, q, 8);
    EXPECT_EQ(l.IsValid(), c.valid);
    EXPECT_EQ(rec.reports.size(), c.reports);
  }
}

// Drives the loader by hand instead of through a record, so that validity can be looked at between
// two elements.
TEST(XMLLoaderValidity, StaysInvalidWhenLaterTagsMatchAndReopeningClearsIt) {
  AssertRecorder rec;
  DREV::XMLLoader l;
  l.OpenText(std::string(kHead) +
                 "<serializable><int name=\"WorldCubeSize\">7</int><int name=\"QuadTreeDepth\">5</int>"
                 "</serializable></Stream>",
             "first.xml");
  ASSERT_TRUE(l.StartElement("serializable", nullptr, false, 8, nullptr));
  float f = 0;
  // The file has int here, yet the call returns true: a wrong tag is reported and its content is
  // still read. That keeps the following elements in step.
  ASSERT_TRUE(l.StartElement("real", "WorldCubeSize", true, 0, &f));
  EXPECT_FALSE(l.IsValid());
  l.ValueFloat(f);
  l.EndElement("real", true);
  int32_t depth = 0;
  ASSERT_TRUE(l.StartElement("int", "QuadTreeDepth", true, 0, &depth));
  l.ValueInt(depth);
  l.EndElement("int", true);
  l.EndElement("serializable", false);
  // Reading went on in step, but the failure is not forgotten.
  EXPECT_EQ(f, 7);
  EXPECT_EQ(depth, 5);
  EXPECT_FALSE(l.IsValid());

  QTreeSettings q;
  // The same loader object is opened again, so the failure left by the first text must not reach
  // the second.
  l.OpenText(std::string(kHead) +
                 "<serializable><real name=\"WorldCubeSize\">2</real><int name=\"QuadTreeDepth\">3</int>"
                 "</serializable></Stream>",
             "second.xml");
  SerializeRoot(l, q, 8);
  EXPECT_TRUE(l.IsValid());
  EXPECT_EQ(q.QuadTreeDepth, 3);
}

TEST(XMLLoaderValidity, FileLoadersRefuseAWellNestedFileWithAWrongTag) {
  // Every element closes in order, so only the loader's tag check can find these.
  const std::string list = std::string(kHead) +
                           "\t<list size=\"2\" type=\"file\">\n\t\t<file>a.xml</file>\n"
                           "\t\t<@>b.xml</@>\n\t</list>\n</Stream>";
  const std::string composition =
      std::string(kHead) +
      "\t<FileComposition>\n\t\t<string name=\"CogName\">Zorb</string>\n\t\t<@ name=\"GroupName\">G</@>\n"
      "\t\t<list name=\"Components\" size=\"0\" type=\"CompID\">\n\t\t</list>\n"
      "\t\t<list name=\"Functions\" size=\"0\" type=\"Funcmapping\">\n\t\t</list>\n"
      "\t\t<list name=\"UpdateList\" size=\"0\" type=\"func\">\n\t\t</list>\n"
      "\t\t<list name=\"Archetypes\" size=\"0\" type=\"Archetype\">\n\t\t</list>\n"
      "\t</FileComposition>\n</Stream>";
  // The loaders under test take different result types, so each is wrapped in a lambda without
  // captures that fits one plain function pointer.
  struct Case {
    const char* name;
    const std::string* text;
    const char* goodTag;
    bool (*load)(const std::string& path);
  };
  const Case cases[] = {
      {"list", &list, "file",
       [](const std::string& p) {
         std::vector<std::string> files;
         return DREV::LoadFileList(p, files);
       }},
      {"composition", &composition, "string",
       [](const std::string& p) {
         DREV::CompositionRecord r;
         return DREV::LoadFileComposition(p, r);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The right tag runs first as a control. It shows the text is otherwise accepted, so a refusal
    // with uint can only come from the tag.
    for (const char* tag : {c.goodTag, "uint"}) {
      std::string text = *c.text;
      // Replaces the mark in the start tag and in the end tag alike, which keeps the element well
      // nested. The loop ends because neither tag contains the mark itself.
      for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, tag);
      std::string path = TempFile(std::string(c.name) + ".xml");
      WriteBytes(path, text);
      AssertRecorder rec;
      // This compares pointers, not text. It holds for the first round because the list copies the
      // very pointer stored in the case, while the uint literal is a different string.
      EXPECT_EQ(c.load(path), tag == c.goodTag) << tag;
      EXPECT_EQ(rec.reports.empty(), tag == c.goodTag) << tag;
    }
  }
}
