#pragma once
// The parsed form of one of our effect files (the stand-in for a D3DX .fx file): parameters
// with types, initial values, a shared mark and, for textures, sampler states; GLSL code
// blocks; techniques of passes whose state assignments use the device's state names. The
// syntax is described in platform/gfx/EFFECTS.md.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "GfxTypes.h"

namespace plat {

enum class ParamType { Float, Float2, Float3, Float4, Float4x4, Int, Bool, Texture, TextureCube };

// Floats one element of a type holds (0 for textures).
unsigned ParamTypeFloats(ParamType type);
// The GLSL type that declares a parameter of a type.
const char* ParamTypeGlsl(ParamType type);

struct ParamDecl {
  std::string name;
  ParamType type = ParamType::Float;
  unsigned arraySize = 0;  // 0: not an array
  bool shared = false;
  std::vector<float> initial;  // as many values as were given
  std::vector<std::pair<SamplerState, uint32_t>> samplerStates;
  int line = 0;
};

struct CodeBlock {
  enum Stage { Common, Vertex, Fragment } stage = Common;
  std::string name;  // empty for common blocks
  std::string code;
  int line = 0;  // line of the first code line
};

struct PassDecl {
  std::string name;
  std::string vertexShader, pixelShader;
  std::vector<std::pair<RenderState, uint32_t>> states;
  int line = 0;
};

struct TechniqueDecl {
  std::string name;
  std::vector<PassDecl> passes;
};

struct EffectSource {
  std::vector<ParamDecl> params;
  std::vector<CodeBlock> code;
  std::vector<TechniqueDecl> techniques;
};

// Parses effect text. On failure returns false and an error "name(line): message".
bool ParseEffect(const std::string& text, const std::string& name, EffectSource* out, std::string* error);

// The render state of an effect state name (for example "AlphaBlendEnable"); false if unknown.
bool RenderStateByName(const std::string& name, RenderState* out);
// A value for a state written as a word or number (for example "SrcAlpha", "CCW", "true", 0.5).
bool StateValueByName(RenderState state, const std::string& word, uint32_t* out);

}  // namespace plat
