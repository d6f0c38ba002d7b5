// GLSL program building with the device prelude, and deferred uniform upload.
#include "GLProgram.h"

#include <cstring>

namespace plat {

namespace {

// Wraps a caller's GLSL in a device prelude and epilogue, links it into a program, and keeps
// uniform values on the CPU until they are needed. The prelude renames the caller's main by macro,
// so that the epilogue can supply the real main and add work after it. Location turns a name into
// the slot that SetUniform stores under, and Flush binds the program and sends the stored values
// that changed. Building, name lookup, flushing and destruction call GL and need the context
// current.
const char* kVertexPrelude =
    "#version 330 core\n"
    "layout(location = 0) in vec4 inPosition;\n"
    "layout(location = 1) in vec3 inNormal;\n"
    "layout(location = 2) in vec2 inTexCoord0;\n"
    "layout(location = 3) in vec3 inTangent;\n"
    "layout(location = 4) in vec3 inBinormal;\n"
    "layout(location = 5) in vec4 inBlendWeight;\n"
    "layout(location = 6) in vec4 inBlendIndices;\n"
    "layout(location = 7) in vec4 inColor0;\n"
    "layout(location = 8) in vec2 inTexCoord1;\n"
    "#define main drev_user_main\n";

const char* kFragmentPrelude =
    "#version 330 core\n"
    "layout(location = 0) out vec4 outColor;\n"
    "uniform int drev_AlphaFunc;\n"
    "uniform float drev_AlphaRef;\n"
    "#define main drev_user_main\n";

// Alpha test in the shader, as core GL has none. Alpha is rounded to 0..255 before comparing, so
// drev_AlphaRef must use that scale: 0.5 gives floor(127.5 + 0.5) = 128, which passes function 7
// with reference 128. Function 1 matches no branch and discards every fragment; values outside
// 1..7 skip the test.
const char* kFragmentEpilogue =
    "\n#undef main\n"
    "void main() {\n"
    "  drev_user_main();\n"
    "  if (drev_AlphaFunc >= 1 && drev_AlphaFunc <= 7) {\n"
    "    float a = floor(clamp(outColor.a, 0.0, 1.0) * 255.0 + 0.5);\n"
    "    bool keep = false;\n"
    "    if (drev_AlphaFunc == 2) keep = a < drev_AlphaRef;\n"
    "    else if (drev_AlphaFunc == 3) keep = a == drev_AlphaRef;\n"
    "    else if (drev_AlphaFunc == 4) keep = a <= drev_AlphaRef;\n"
    "    else if (drev_AlphaFunc == 5) keep = a > drev_AlphaRef;\n"
    "    else if (drev_AlphaFunc == 6) keep = a != drev_AlphaRef;\n"
    "    else if (drev_AlphaFunc == 7) keep = a >= drev_AlphaRef;\n"
    "    if (!keep) discard;\n"
    "  }\n"
    "}\n";

// With remap, z becomes 2z - w, so after the divide depth 0 lands on -1 and depth 1 on 1; for z =
// 1, w = 2 the result is 0, the middle of both ranges.
std::string VertexEpilogue(bool remap) {
  std::string s = "\n#undef main\nvoid main() {\n  drev_user_main();\n";
  if (remap) s += "  gl_Position.y = -gl_Position.y;\n  gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n";
  return s + "}\n";
}

// Returns 0 on failure. The message is appended to the log, so errors from both stages can collect
// there.
GLuint CompileStage(GLenum kind, const std::string& src, std::string* log) {
  GLuint sh = glCreateShader(kind);
  const char* text = src.c_str();
  glShaderSource(sh, 1, &text, nullptr);
  glCompileShader(sh);
  GLint ok = 0;
  glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(sh, GL_INFO_LOG_LENGTH, &len);
    std::string info(len > 0 ? size_t(len) : 0, '\0');
    if (len > 0) glGetShaderInfoLog(sh, len, nullptr, info.data());
    if (log) *log += std::string(kind == GL_VERTEX_SHADER ? "vertex shader:\n" : "fragment shader:\n") + info.c_str();
    glDeleteShader(sh);
    return 0;
  }
  return sh;
}

// Bool takes 4 bytes because Flush uploads it as GLint, so callers must pass 32-bit integers, not
// C++ bool.
size_t TypeBytes(UniformType t) {
  switch (t) {
    case UniformType::Float: return 4;
    case UniformType::Float2: return 8;
    case UniformType::Float3: return 12;
    case UniformType::Float4: return 16;
    case UniformType::Float4x4: return 64;
    case UniformType::Int:
    case UniformType::Bool:
    case UniformType::Sampler: return 4;
  }
  return 4;
}

}  // namespace

std::unique_ptr<GLProgram> GLProgram::Build(const std::string& vb, const std::string& fb, bool remapClip,
                                            std::shared_ptr<GLContextHolder> context,
                                            std::shared_ptr<ResourceCounter> counter, std::string* log) {
  std::string vs = std::string(kVertexPrelude) + "#line 1\n" + vb + VertexEpilogue(remapClip);
  std::string fs = std::string(kFragmentPrelude) + "#line 1\n" + fb + kFragmentEpilogue;
  GLuint v = CompileStage(GL_VERTEX_SHADER, vs, log);
  GLuint f = CompileStage(GL_FRAGMENT_SHADER, fs, log);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return nullptr;
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, v);
  glAttachShader(prog, f);
  glLinkProgram(prog);
  // Attached shaders are only marked for deletion here; GL frees them along with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
    std::string info(len > 0 ? size_t(len) : 0, '\0');
    if (len > 0) glGetProgramInfoLog(prog, len, nullptr, info.data());
    if (log) *log += std::string("link:\n") + info.c_str();
    glDeleteProgram(prog);
    return nullptr;
  }
  auto p = std::make_unique<GLProgram>(std::move(counter));
  p->mCtx = std::move(context);
  p->mId = prog;
  p->alphaFuncLoc = glGetUniformLocation(prog, "drev_AlphaFunc");
  p->alphaRefLoc = glGetUniformLocation(prog, "drev_AlphaRef");
  return p;
}

GLProgram::~GLProgram() {
  if (mId) glDeleteProgram(mId);
}

// Misses are cached too, as -1, which SetUniform ignores.
int GLProgram::Location(const std::string& name) const {
  auto it = mLocations.find(name);
  if (it != mLocations.end()) return it->second;
  int loc = glGetUniformLocation(mId, name.c_str());
  mLocations[name] = loc;
  return loc;
}

void GLProgram::SetUniform(int location, UniformType type, const void* data, int count) {
  if (location < 0 || !data || count <= 0) return;
  size_t n = TypeBytes(type) * size_t(count);
  Pending& p = mValues[location];
  // Type and count are compared first, so the stored bytes are known to be n long before memcmp
  // reads them.
  if (!p.bytes.empty() && p.type == type && p.count == count && std::memcmp(p.bytes.data(), data, n) == 0) return;
  p.type = type;
  p.count = count;
  p.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
  p.dirty = true;
  mDirty = true;
}

// Includes values already uploaded, since Flush clears only the dirty marks and keeps the bytes.
void GLProgram::GetValues(std::vector<UniformValue>& out) const {
  out.clear();
  for (const auto& [loc, p] : mValues) out.push_back(UniformValue{loc, p.type, p.count, p.bytes});
}

void GLProgram::Flush() {
  // Binds even when nothing changed, because glUniform calls and draws act on the current program.
  glUseProgram(mId);
  if (!mDirty) return;
  for (auto& [loc, p] : mValues) {
    if (!p.dirty) continue;
    p.dirty = false;
    const void* d = p.bytes.data();
    switch (p.type) {
      case UniformType::Float: glUniform1fv(loc, p.count, static_cast<const GLfloat*>(d)); break;
      case UniformType::Float2: glUniform2fv(loc, p.count, static_cast<const GLfloat*>(d)); break;
      case UniformType::Float3: glUniform3fv(loc, p.count, static_cast<const GLfloat*>(d)); break;
      case UniformType::Float4: glUniform4fv(loc, p.count, static_cast<const GLfloat*>(d)); break;
      // Row-major matrices go up as they are; shaders use them as M * v.
      case UniformType::Float4x4: glUniformMatrix4fv(loc, p.count, GL_FALSE, static_cast<const GLfloat*>(d)); break;
      case UniformType::Int:
      case UniformType::Bool:
      case UniformType::Sampler: glUniform1iv(loc, p.count, static_cast<const GLint*>(d)); break;
    }
  }
  mDirty = false;
}

}  // namespace plat
