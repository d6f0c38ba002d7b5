// Vertex layouts: the engine's eight formats and the fixed-pipeline FVF layouts.
#include "VertexDecl.h"

namespace plat {

unsigned DeclTypeSize(DeclType type) {
  switch (type) {
    case DeclType::Float1: return 4;
    case DeclType::Float2: return 8;
    case DeclType::Float3: return 12;
    case DeclType::Float4: return 16;
    case DeclType::D3DColor: return 4;
    case DeclType::UByte4: return 4;
  }
  return 0;
}

int AttributeLocation(const VertexElement& e) {
  switch (e.usage) {
    case DeclUsage::Position:
    case DeclUsage::PositionT: return kLocPosition;
    case DeclUsage::Normal: return kLocNormal;
    case DeclUsage::TexCoord: return e.usageIndex == 0 ? kLocTexCoord0 : (e.usageIndex == 1 ? kLocTexCoord1 : -1);
    case DeclUsage::Tangent: return kLocTangent;
    case DeclUsage::Binormal: return kLocBinormal;
    case DeclUsage::BlendWeight: return kLocBlendWeight;
    case DeclUsage::BlendIndices: return kLocBlendIndices;
    case DeclUsage::Color: return e.usageIndex == 0 ? kLocColor0 : -1;
  }
  return -1;
}

VertexDecl::VertexDecl(std::vector<VertexElement> elements) : mElements(std::move(elements)) {
  for (const VertexElement& e : mElements) {
    unsigned end = e.offset + DeclTypeSize(e.type);
    if (end > mStride) mStride = end;
  }
}

bool VertexDecl::Has(DeclUsage usage) const {
  for (const VertexElement& e : mElements)
    if (e.usage == usage) return true;
  return false;
}

bool VertexDecl::operator==(const VertexDecl& o) const {
  if (mElements.size() != o.mElements.size()) return false;
  for (size_t i = 0; i < mElements.size(); ++i) {
    const VertexElement &a = mElements[i], &b = o.mElements[i];
    if (a.offset != b.offset || a.type != b.type || a.usage != b.usage || a.usageIndex != b.usageIndex) return false;
  }
  return true;
}

std::vector<VertexElement> StandardDeclElements(int index) {
  using T = DeclType;
  using U = DeclUsage;
  switch (index) {
    case 0:
      return {{0, T::Float3, U::Position, 0},
              {12, T::Float3, U::Normal, 0},
              {24, T::Float2, U::TexCoord, 0},
              {32, T::Float3, U::Tangent, 0},
              {44, T::Float3, U::Binormal, 0}};
    case 1:
      return {{0, T::Float3, U::Position, 0},
              {12, T::Float3, U::Normal, 0},
              {24, T::Float2, U::TexCoord, 0},
              {32, T::Float4, U::BlendWeight, 0},
              {48, T::UByte4, U::BlendIndices, 0}};
    case 2: return {{0, T::Float3, U::Position, 0}, {12, T::Float3, U::Normal, 0}};
    case 3:
    case 6: return {{0, T::Float3, U::Position, 0}, {12, T::D3DColor, U::Color, 0}, {16, T::Float2, U::TexCoord, 0}};
    case 4: return {{0, T::Float3, U::Position, 0}, {12, T::Float3, U::Normal, 0}, {24, T::Float2, U::TexCoord, 0}};
    case 5: return {{0, T::Float3, U::Position, 0}, {12, T::Float2, U::TexCoord, 0}};
    case 7:
      return {{0, T::Float3, U::Position, 0},
              {12, T::Float3, U::Normal, 0},
              {24, T::Float4, U::BlendWeight, 0},
              {40, T::UByte4, U::BlendIndices, 0}};
    default: return {};
  }
}

std::vector<VertexElement> FvfElements(uint32_t fvf) {
  std::vector<VertexElement> out;
  uint16_t offset = 0;
  if (fvf & FVF_XYZRHW) {
    out.push_back({offset, DeclType::Float4, DeclUsage::PositionT, 0});
    offset += 16;
  } else if (fvf & FVF_XYZ) {
    out.push_back({offset, DeclType::Float3, DeclUsage::Position, 0});
    offset += 12;
  }
  if (fvf & FVF_DIFFUSE) {
    out.push_back({offset, DeclType::D3DColor, DeclUsage::Color, 0});
    offset += 4;
  }
  if (fvf & FVF_TEX1) out.push_back({offset, DeclType::Float2, DeclUsage::TexCoord, 0});
  return out;
}

}  // namespace plat
