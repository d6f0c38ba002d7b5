#pragma once
// Stands in for Direct3D 9 vertex declarations and flexible vertex formats. Every element lies
// in stream 0; each usage has one fixed attribute location, so any shader reads any layout.
#include <cstdint>
#include <vector>

#include "GfxTypes.h"

namespace plat {

enum class DeclType { Float1, Float2, Float3, Float4, D3DColor, UByte4 };
enum class DeclUsage { Position, Normal, TexCoord, Tangent, Binormal, BlendWeight, BlendIndices, Color, PositionT };

struct VertexElement {
  uint16_t offset = 0;
  DeclType type = DeclType::Float3;
  DeclUsage usage = DeclUsage::Position;
  uint8_t usageIndex = 0;
};

// Attribute locations by usage.
constexpr int kLocPosition = 0, kLocNormal = 1, kLocTexCoord0 = 2, kLocTangent = 3, kLocBinormal = 4,
              kLocBlendWeight = 5, kLocBlendIndices = 6, kLocColor0 = 7, kLocTexCoord1 = 8;
constexpr int kMaxAttributes = 9;

// Bytes an element of a type occupies.
unsigned DeclTypeSize(DeclType type);
// Attribute location of an element; -1 for usages no shader reads.
int AttributeLocation(const VertexElement& e);

// An immutable vertex layout.
class VertexDecl {
 public:
  explicit VertexDecl(std::vector<VertexElement> elements);
  const std::vector<VertexElement>& Elements() const { return mElements; }
  // Bytes from the first element to the end of the last one.
  unsigned Stride() const { return mStride; }
  bool Has(DeclUsage usage) const;
  bool operator==(const VertexDecl& o) const;

 private:
  std::vector<VertexElement> mElements;
  unsigned mStride = 0;
};

// Number of engine vertex formats.
constexpr int kStandardDeclCount = 8;
// Elements of engine vertex format 0..7; empty for any other index.
std::vector<VertexElement> StandardDeclElements(int index);
// The layout a flexible vertex format stands for (position, colour, one texture coordinate).
std::vector<VertexElement> FvfElements(uint32_t fvf);

}  // namespace plat
