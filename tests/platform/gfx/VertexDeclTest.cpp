// The engine's eight vertex formats and the fixed-pipeline layouts.
#include <gtest/gtest.h>

#include "platform/gfx/VertexDecl.h"

using namespace plat;

// Vertex layouts are built from numbered standard formats and from FVF flags, then checked for
// record size, attribute location and element order. Buffers and shaders depend on these numbers,
// so a changed size or location breaks the drawing code that uses them.
TEST(VertexDecl, EngineFormatsHaveTheirRecordSizes) {
  const unsigned sizes[kStandardDeclCount] = {56, 52, 24, 24, 32, 20, 24, 44};
  for (int i = 0; i < kStandardDeclCount; ++i) {
    VertexDecl d(StandardDeclElements(i));
    EXPECT_EQ(d.Stride(), sizes[i]) << "format " << i;
  }
  EXPECT_TRUE(StandardDeclElements(8).empty());
  EXPECT_TRUE(StandardDeclElements(-1).empty());
  EXPECT_EQ(VertexDecl(StandardDeclElements(3)), VertexDecl(StandardDeclElements(6)));
}

TEST(VertexDecl, UsagesHaveFixedLocations) {
  struct {
    DeclUsage usage;
    uint8_t index;
    int location;
  } cases[] = {{DeclUsage::Position, 0, 0},     {DeclUsage::Normal, 0, 1},   {DeclUsage::TexCoord, 0, 2},
               {DeclUsage::Tangent, 0, 3},      {DeclUsage::Binormal, 0, 4}, {DeclUsage::BlendWeight, 0, 5},
               {DeclUsage::BlendIndices, 0, 6}, {DeclUsage::Color, 0, 7},    {DeclUsage::PositionT, 0, 0},
               {DeclUsage::TexCoord, 1, 8},     {DeclUsage::Color, 1, -1}};
  // Position and PositionT share location 0. A second TexCoord gets 8, but a second Color has no
  // location and gives -1.
  for (const auto& c : cases) {
    VertexElement e{0, DeclType::Float3, c.usage, c.index};
    EXPECT_EQ(AttributeLocation(e), c.location) << int(c.usage) << "/" << int(c.index);
  }
}

TEST(VertexDecl, FvfLayouts) {
  EXPECT_EQ(VertexDecl(FvfElements(FVF_XYZ | FVF_DIFFUSE)).Stride(), 16u);
  EXPECT_EQ(VertexDecl(FvfElements(FVF_XYZ | FVF_DIFFUSE | FVF_TEX1)).Stride(), 24u);
  VertexDecl screen(FvfElements(FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1));
  // Four position floats take 16 bytes, the packed colour 4 and one texture coordinate pair 8, so
  // the colour starts at offset 16.
  EXPECT_EQ(screen.Stride(), 28u);
  EXPECT_TRUE(screen.Has(DeclUsage::PositionT));
  EXPECT_EQ(screen.Elements()[1].offset, 16);
  EXPECT_EQ(screen.Elements()[1].type, DeclType::D3DColor);
}
