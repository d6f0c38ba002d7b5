#pragma once
// What the two model components share: the stream forms of their common fields, the debug
// bounds drawing, and the shared bone palette of the skinned draws.
#include <string>
#include <vector>

#include "DREV/math/Color.h"
#include "DREV/math/Matrix4.h"
#include "platform/gfx/GfxDevice.h"

namespace DREV {

class AnimationObj;
class Positional;
class ShaderMethod;
class Stream;

// A "real" leaf written with its editor range ("min", "max", "inc"), which readers ignore.
void SerializeRangedReal(Stream& s, const char* name, float& value, float lo, float hi, float inc);
// The "shader" leaf, written with the type "FileShader".
void SerializeShaderName(Stream& s, std::string& value);
// A list of file names.
void SerializeFileList(Stream& s, const char* name, std::vector<std::string>& files);
// AnimationActive, CurAnimation, CurTime, AnimationRate, LoopAnimation, FileAnimations.
void SerializeAnimationFields(Stream& s, AnimationObj& animation);
// The owner's bounds as a unit cube (box bounds) or unit sphere, tinted by color; nothing when
// the owner is not visible.
void DrawPositionalBounds(plat::GfxDevice& device, ShaderMethod& method, const Positional& p, const Color& color);

}  // namespace DREV
