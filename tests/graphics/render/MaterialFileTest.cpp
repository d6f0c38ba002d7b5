// Material files: every field written and read back, absent fields at their defaults, missing
// files, and the textures a material holds.
#include "../support/GraphicsFixture.h"
#include "DREV/stream/XMLWriter.h"
#include "graphics/render/Material.h"
#include "graphics/render/Texture.h"

using namespace drevtest;
using DREV::Color;
using DREV::Material;
using DREV::Vector3;

namespace {

// Writes material XML to files named by config.File, loads them through the material manager and
// compares the fields, texture handles and reference counts that come out. SetUp makes the images
// before it starts the graphics drev, and Write wraps a body in the stream and material elements.
// A test then passes the file name to GetMaterials().Get and releases what it got. The drev,
// config and reports are shared fixture state: a test whose loads are meant to complain clears
// reports itself, while the others end by requiring it to be empty.
class MaterialFileTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // 2u << i gives squares of 2, 4 and 8 pixels for t0, t1 and t2, so a width alone tells which
    // image a handle loaded.
    for (int i = 0; i < 3; ++i)
      WriteImage(config.File("t" + std::to_string(i) + ".png"), 2u << i, 2u << i, {90, 90, 90, 90});
    Start();
  }
  // A material file of the given body inside its root.
  std::string Write(const std::string& name, const std::string& body) {
    std::string file = config.File(name);
    WriteFile(file,
              "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\">\n<material>\n" + body + "</material>\n</Stream>\n");
    return file;
  }
  // Find adds no reference: in the last test the count of 3 is made up of the manager and two
  // handles. The pointer must therefore not be released. The cast is unchecked.
  DREV::Texture* Cached(const std::string& name) { return static_cast<DREV::Texture*>(drev->GetTextures().Find(name)); }
};

}  // namespace

TEST_F(MaterialFileTest, EveryFieldIsWrittenAndReadBackInOrder) {
  std::string file = config.File("full.xml");
  {
    // A loaded material is the source: its fields are set and written through the serializer.
    Material* src = drev->GetMaterials().Get(Write("blank.xml", ""));
    // Only the names are set, because the names are what the texture elements carry. The widths
    // checked further down come from loading the written file.
    src->Diffuse.name = config.File("t0.png");
    src->Normal.name = config.File("t1.png");
    src->Effect.name = config.File("t2.png");
    src->AmbientColor = Color{0.1f, 0.2f, 0.3f, 0.4f};
    src->DiffuseColor = Color{0.5f, 0.25f, 0.125f, 1};
    src->SpecularColor = Color{2, 3, 4, 0.5f};
    src->Power = 12.5f;
    src->Params = Vector3{1, -2, 0.75f};
    DREV::XMLWriter w(file);
    if (w.StartElement("material", nullptr, false, 1, src)) {
      DREV::SerializeMaterial(w, *src);
      w.EndElement("material", false);
    }
    // The writer is closed before ReadFile opens the same file, so the text read is the finished
    // document.
    w.Close();
    src->Release();
  }
  const std::string text = ReadFile(file);
  const char* tags[] = {"<texture name=\"Diffuse\">",    "<texture name=\"Normal\">",
                        "<texture name=\"Effect\">",     "<color name=\"AmbientColor\">",
                        "<color name=\"DiffuseColor\">", "<color name=\"SpecularColor\">",
                        "<real name=\"Power\">",         "<vector name=\"Params\">"};
  // Each search starts at the previous match, so finding all eight tags proves their order as well
  // as their presence.
  size_t at = 0;
  for (const char* tag : tags) {
    size_t found = text.find(tag, at);
    ASSERT_NE(found, std::string::npos) << tag << "\n" << text;
    at = found;
  }
  // full.xml is a new name to the manager, so this Get has to parse the file and cannot hand back
  // the object loaded from blank.xml.
  Material* m = drev->GetMaterials().Get(file);
  EXPECT_EQ(m->Diffuse.GetName(), config.File("t0.png"));
  EXPECT_EQ(m->Normal.GetName(), config.File("t1.png"));
  EXPECT_EQ(m->Effect.GetName(), config.File("t2.png"));
  EXPECT_EQ(m->Diffuse.GetWidth(), 2u);
  EXPECT_EQ(m->Normal.GetWidth(), 4u);
  EXPECT_EQ(m->Effect.GetWidth(), 8u);
  EXPECT_EQ(m->AmbientColor, (Color{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(m->DiffuseColor, (Color{0.5f, 0.25f, 0.125f, 1}));
  EXPECT_EQ(m->SpecularColor, (Color{2, 3, 4, 0.5f}));
  EXPECT_EQ(m->Power, 12.5f);
  EXPECT_EQ(m->Params, (Vector3{1, -2, 0.75f}));
  // Each texture is logged the first time it loads.
  EXPECT_TRUE(Logged("Loading Texture " + config.File("t2.png")));
  m->Release();
  // The streamed operand is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(MaterialFileTest, OnlyADiffuseTextureLeavesTheRestAtDefaults) {
  Material* m = drev->GetMaterials().Get(
      Write("diffuse.xml", "<texture name=\"Diffuse\">" + config.File("t1.png") + "</texture>\n"));
  EXPECT_NE(m->Diffuse.GetD3DTexture(), nullptr);
  for (const Color& c : {m->AmbientColor, m->DiffuseColor, m->SpecularColor}) EXPECT_EQ(c, (Color{1, 1, 1, 1}));
  EXPECT_EQ(m->Power, 0.0f);
  EXPECT_EQ(m->Params, (Vector3{0, 0, 0}));
  EXPECT_TRUE(m->Normal.GetName().empty());
  EXPECT_TRUE(m->Effect.GetName().empty());
  // Binding the empty ones clears their stages.
  m->Diffuse.Bind(Device(), 1);
  // Stages 1 and 2 are filled with the diffuse image first. Otherwise the null checks below would
  // pass on stages that had never been set.
  m->Diffuse.Bind(Device(), 2);
  m->Normal.Bind(Device(), 1);
  m->Effect.Bind(Device(), 2);
  EXPECT_EQ(Device().GetTexture(1), nullptr);
  EXPECT_EQ(Device().GetTexture(2), nullptr);
  m->Release();
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(MaterialFileTest, MissingFileOrRootLeavesTheDefaults) {
  struct Case {
    const char* name;
    const char* text;  // null: no file
  } cases[] = {{"absent.xml", nullptr},
               {"noroot.xml", "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\">\n<other/>\n</Stream>\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = config.File(c.name);
    // absent.xml is never written, so Get meets a missing file. noroot.xml is well formed but has
    // no material element.
    if (c.text) WriteFile(file, c.text);
    reports.clear();
    Material* m = drev->GetMaterials().Get(file);
    // Get returns an object even when nothing could be read, so a caller sees default values and
    // not a null pointer.
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(reports.empty());  // the stream loader says what it could not read
    EXPECT_EQ(m->DiffuseColor, (Color{1, 1, 1, 1}));
    EXPECT_EQ(m->Power, 0.0f);
    EXPECT_EQ(m->Diffuse.GetTexture(), nullptr);
    m->Release();
  }
  reports.clear();
}

TEST_F(MaterialFileTest, MaterialHoldsOneReferenceOfEachTextureUntilItGoes) {
  std::string file =
      Write("held.xml", "<texture name=\"Diffuse\">" + config.File("t0.png") + "</texture>\n<texture name=\"Normal\">" +
                            config.File("t0.png") + "</texture>\n");
  Material* a = drev->GetMaterials().Get(file);
  Material* b = drev->GetMaterials().Get(file);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->GetRefCount(), 3);  // the manager and two holders
  DREV::Texture* t = Cached(config.File("t0.png"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetRefCount(), 3);  // the manager, Diffuse and Normal
  // Two releases take the count from 3 to 1. That last reference is the manager's, which makes the
  // material one that FreeUnused may drop.
  a->Release();
  b->Release();
  drev->GetMaterials().FreeUnused();
  EXPECT_EQ(drev->GetMaterials().GetCount(), 0u);
  // The material gave back both of its references, 3 - 2 = 1. The manager's own reference is what
  // keeps t valid to read here.
  EXPECT_EQ(t->GetRefCount(), 1);
  EXPECT_TRUE(reports.empty()) << reports.front();
}
