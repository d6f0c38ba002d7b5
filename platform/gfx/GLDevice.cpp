// The OpenGL backend: context, back buffer, state translation, the fixed pipeline program,
// drawing, copies, capture and presentation.
#include "GLDevice.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "DrawCapture.h"
#include "GLProgram.h"
#include "GLResources.h"
#include "ImageFile.h"

namespace plat {

namespace {

// The built-in program of the fixed pipeline: unlit colour x texture of stage 0, optional
// texture transform, pre-transformed screen vertices, point sizes with distance scaling.
const char* kFixedVertex = R"(
uniform mat4 drev_WVP;
uniform mat4 drev_WV;
uniform mat4 drev_TexMatrix;
uniform int drev_TexTransform;
uniform int drev_Pretransformed;
uniform vec4 drev_Viewport;
uniform int drev_PointScale;
uniform vec4 drev_Point;
uniform vec2 drev_PointClamp;
out vec4 vColor;
out vec2 vTex;
void main() {
  if (drev_Pretransformed != 0) {
    float w = inPosition.w != 0.0 ? 1.0 / inPosition.w : 1.0;
    vec2 ndc = vec2((inPosition.x - drev_Viewport.x) / drev_Viewport.z * 2.0 - 1.0,
                    1.0 - (inPosition.y - drev_Viewport.y) / drev_Viewport.w * 2.0);
    gl_Position = vec4(ndc * w, inPosition.z * w, w);
  } else {
    gl_Position = drev_WVP * vec4(inPosition.xyz, 1.0);
  }
  vColor = inColor0;
  vTex = drev_TexTransform != 0 ? (drev_TexMatrix * vec4(inTexCoord0, 1.0, 0.0)).xy : inTexCoord0;
  float size = drev_Point.x;
  if (drev_PointScale != 0 && drev_Pretransformed == 0) {
    float d = length((drev_WV * vec4(inPosition.xyz, 1.0)).xyz);
    float q = drev_Point.y + drev_Point.z * d + drev_Point.w * d * d;
    size = q > 0.0 ? drev_Viewport.w * size * sqrt(1.0 / q) : drev_PointClamp.y;
  }
  gl_PointSize = clamp(size, drev_PointClamp.x, drev_PointClamp.y);
}
)";

// Colour and alpha are combined separately: with colour op 4 and alpha op 2 the result is texture
// times vertex colour with the alpha of the texture alone. An op other than 2 and 4 gives the
// vertex colour. With point sprites on, the texture coordinate comes from the position inside the
// point, since a point has only one vertex to carry vTex.
const char* kFixedFragment = R"(
uniform sampler2D drev_Tex0;
uniform int drev_HasTex;
uniform int drev_ColorOp;
uniform int drev_AlphaOp;
uniform int drev_PointSprite;
in vec4 vColor;
in vec2 vTex;
vec4 Combine(int op, vec4 t, vec4 d) {
  if (op == 2) return t;
  if (op == 4) return t * d;
  return d;
}
void main() {
  // Without a texture the stage passes the vertex colour through.
  if (drev_HasTex == 0) {
    outColor = vColor;
    return;
  }
  vec2 uv = drev_PointSprite != 0 ? gl_PointCoord : vTex;
  vec4 t = texture(drev_Tex0, uv);
  outColor = vec4(Combine(drev_ColorOp, t, vColor).rgb, Combine(drev_AlphaOp, t, vColor).a);
}
)";

GLenum Mode(PrimitiveType t) {
  switch (t) {
    case PrimitiveType::PointList: return GL_POINTS;
    case PrimitiveType::LineList: return GL_LINES;
    case PrimitiveType::LineStrip: return GL_LINE_STRIP;
    case PrimitiveType::TriangleList: return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan: return GL_TRIANGLE_FAN;
  }
  return GL_TRIANGLES;
}

// A value without a case becomes GL_ONE, as BLEND_ONE does.
GLenum BlendFactor(uint32_t v) {
  switch (v) {
    case BLEND_ZERO: return GL_ZERO;
    case BLEND_ONE: return GL_ONE;
    case BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRCALPHA: return GL_SRC_ALPHA;
    case BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DESTALPHA: return GL_DST_ALPHA;
    case BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DESTCOLOR: return GL_DST_COLOR;
    case BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
  }
}

// GL ignores the blend factors for GL_MIN and GL_MAX, so SrcBlend and DestBlend have no effect
// with those two.
GLenum BlendEquation(uint32_t v) {
  switch (v) {
    case BLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case BLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case BLENDOP_MIN: return GL_MIN;
    case BLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// CMP_ALWAYS has no case of its own; it shares the default with unknown values, which therefore
// let everything pass.
GLenum Compare(uint32_t v) {
  switch (v) {
    case CMP_NEVER: return GL_NEVER;
    case CMP_LESS: return GL_LESS;
    case CMP_EQUAL: return GL_EQUAL;
    case CMP_LESSEQUAL: return GL_LEQUAL;
    case CMP_GREATER: return GL_GREATER;
    case CMP_NOTEQUAL: return GL_NOTEQUAL;
    case CMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// The names cross over: GL_INCR clamps and GL_INCR_WRAP wraps. In 8 bits, 255 stays 255 with
// STENCILOP_INCRSAT and becomes 0 with STENCILOP_INCR. Unknown values keep the stencil as it is.
GLenum StencilOp(uint32_t v) {
  switch (v) {
    case STENCILOP_ZERO: return GL_ZERO;
    case STENCILOP_REPLACE: return GL_REPLACE;
    case STENCILOP_INCRSAT: return GL_INCR;
    case STENCILOP_DECRSAT: return GL_DECR;
    case STENCILOP_INVERT: return GL_INVERT;
    case STENCILOP_INCR: return GL_INCR_WRAP;
    case STENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

GLint Address(uint32_t v) {
  switch (v) {
    case ADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case ADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

// GL folds the minifying filter and the mipmap filter into one value: linear with point mipmaps
// gives GL_LINEAR_MIPMAP_NEAREST. Any other mip value selects a filter that samples the base level
// alone.
GLint MinFilter(uint32_t min, uint32_t mip) {
  bool lin = min == FILTER_LINEAR;
  if (mip == FILTER_POINT) return lin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (mip == FILTER_LINEAR) return lin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  return lin ? GL_LINEAR : GL_NEAREST;
}

// Swaps red and blue and keeps green and alpha: the bytes 10, 20, 30, 40 become 30, 20, 10, 40.
// The length is expected to be a multiple of 4, which the callers check through the image size.
std::vector<uint8_t> ToBgra(const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> out(rgba.size());
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    out[i] = rgba[i + 2];
    out[i + 1] = rgba[i + 1];
    out[i + 2] = rgba[i];
    out[i + 3] = rgba[i + 3];
  }
  return out;
}

// Counts the levels down to 1 x 1 by halving the longer side, rounding down: 256 x 64 gives 9
// levels, 5 x 3 gives 3 (5, 2, 1).
unsigned FullChain(unsigned w, unsigned h) {
  unsigned n = 1;
  for (unsigned e = std::max(w, h); e > 1; e >>= 1) ++n;
  return n;
}

}  // namespace

// The GL objects of the device and a record of what was last sent to GL. The helpers before a draw
// compare against that record and skip calls that would change nothing, so code that alters GL
// state behind it must mark the matching part invalid.
struct GLDevice::Impl {
  SDL_Window* window = nullptr;
  std::shared_ptr<GLContextHolder> ctx;
  GLuint vao = 0;
  // backFbo is drawn into and has resolveFbo beside it only when multisampled. Otherwise
  // resolveFbo stays 0 and reads come straight from backFbo.
  GLuint backFbo = 0, backColor = 0, backDepth = 0;
  GLuint resolveFbo = 0, resolveColor = 0;
  unsigned samples = 0;
  GLint maxSamples = 0;
  GLuint samplers[kMaxTextureStages] = {};
  // The last values written to each sampler object; an entry counts only while its samplerValid
  // flag is set.
  uint32_t samplerState[kMaxTextureStages][kSamplerStateCount] = {};
  bool samplerValid[kMaxTextureStages] = {};
  GLuint upVbo = 0, upIbo = 0;
  // Immediate draws stream through these two buffers as rings: each draw writes after the last
  // with an unsynchronised map, and a full ring is orphaned and starts again at 0, so no draw
  // allocates a new buffer store or waits for the GPU.
  size_t upVboPos = 0, upIboPos = 0;
  // False until the store has its full ring size, and again after a large draw has replaced it
  // with a store of another size. WriteRing allocates the ring when it finds the flag false.
  bool upVboSized = false, upIboSized = false;
  std::unique_ptr<GLProgram> fixed;
  int locWVP = -1, locWV = -1, locTexMatrix = -1, locTexTransform = -1, locPre = -1, locViewport = -1,
      locPointScale = -1, locPoint = -1, locPointClamp = -1, locTex0 = -1, locHasTex = -1, locColorOp = -1,
      locAlphaOp = -1, locPointSprite = -1;
  // The raw device values behind the current GL state, compared as a block before a draw. They
  // count only while rsValid is set.
  uint32_t appliedRS[kRenderStateCount] = {};
  bool rsValid = false;
  // What is bound now, to skip rebinding the same thing draw after draw.
  GLuint bound2D[kMaxTextureStages] = {}, boundCube[kMaxTextureStages] = {};
  // The deletion count of the context when the bindings were recorded. GL may give the name of a
  // deleted texture to a new one, so equal names prove nothing once the count has moved. The
  // starting value differs from a fresh count, so the first draw binds everything.
  uint64_t textureEpoch = ~0ull;
  // The arguments of the last attribute setup. They are reused only while bufferEpoch matches the
  // buffer deletions of the context, for the same reason as with textures.
  VertexDecl attribLayout{{}};
  GLuint attribVbo = 0;
  unsigned attribOffset = 0, attribStride = 0;
  uint64_t bufferEpoch = ~0ull;
  // Makes the next draw send states, textures, samplers and attributes again, whatever the record
  // holds.
  void InvalidateBindings() {
    rsValid = false;
    textureEpoch = bufferEpoch = ~0ull;
    for (bool& v : samplerValid) v = false;
  }
  GLenum cwFront = GL_CCW;  // the GL winding that the device's clockwise maps to
  bool debugGroups = false;
  int debugDepth = 0;

  // Works on a partly built set as well, because GL ignores the name 0 in these deletes. Setting
  // the names back to 0 lets it run again without deleting names that may have been given out
  // anew.
  void DestroyBackBuffer() {
    GLuint fbos[2] = {backFbo, resolveFbo};
    GLuint rbs[3] = {backColor, backDepth, resolveColor};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(3, rbs);
    backFbo = backColor = backDepth = resolveFbo = resolveColor = 0;
  }

  // The old buffers go first, so after a false result the device has no back buffer and the names
  // are 0. error may be null. On success framebuffer 0 is bound, and a draw binds its own target
  // again.
  bool MakeBackBuffer(unsigned w, unsigned h, unsigned s, std::string* error) {
    DestroyBackBuffer();
    if (int(s) > maxSamples) {
      if (error) *error = "the GL implementation offers fewer samples than asked for";
      return false;
    }
    samples = s;
    glGenFramebuffers(1, &backFbo);
    glGenRenderbuffers(1, &backColor);
    glGenRenderbuffers(1, &backDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, backColor);
    // With 0 samples this gives ordinary storage, so one path serves both cases. Colour and depth
    // must get the same sample count, or the framebuffer is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(s), GL_RGBA8, GLsizei(w), GLsizei(h));
    glBindRenderbuffer(GL_RENDERBUFFER, backDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(s), GL_DEPTH24_STENCIL8, GLsizei(w), GLsizei(h));
    glBindFramebuffer(GL_FRAMEBUFFER, backFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, backDepth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // A multisampled buffer cannot be read with glReadPixels or scaled by a blit, so a second,
    // single-sample colour buffer of the same size receives the resolved image. It needs no depth,
    // since only colour is resolved.
    if (ok && s > 0) {
      glGenFramebuffers(1, &resolveFbo);
      glGenRenderbuffers(1, &resolveColor);
      glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(w), GLsizei(h));
      glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
      ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
      DestroyBackBuffer();
      if (error) *error = "the back buffer framebuffer is incomplete";
    }
    return ok;
  }
};

GLDevice::GLDevice(const PresentParams& params, const DeviceCaps& caps)
    : GfxDevice(params, caps), mImpl(std::make_unique<Impl>()) {}

// Also runs when Create gives up halfway; names that are still 0 are ignored by GL. The members of
// Impl, and with them this reference to the context, are released after this body, so the deletes
// come before it.
GLDevice::~GLDevice() {
  Impl& m = *mImpl;
  if (!m.ctx) return;
  m.fixed.reset();
  m.DestroyBackBuffer();
  glDeleteSamplers(kMaxTextureStages, m.samplers);
  GLuint bufs[2] = {m.upVbo, m.upIbo};
  glDeleteBuffers(2, bufs);
  glDeleteVertexArrays(1, &m.vao);
}

std::unique_ptr<GLDevice> GLDevice::Create(SDL_Window* window, const PresentParams& params, std::string* error,
                                           const GLDeviceOptions& options) {
  if (!window) {
    if (error) *error = "no window";
    return nullptr;
  }
  // SDL reads these attributes when the context is created, so they must be set before
  // SDL_GL_CreateContext.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    if (error) *error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  auto holder = std::make_shared<GLContextHolder>();
  holder->context = context;
  // The version queries below and the GL calls after them need a current context.
  SDL_GL_MakeCurrent(window, context);
  if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
    if (error) *error = "OpenGL 3.3 is not available";
    return nullptr;
  }
  // The device starts with default caps; the real limits are filled in below, once GL can be
  // asked.
  std::unique_ptr<GLDevice> d(new GLDevice(params, DeviceCaps{}));
  Impl& m = *d->mImpl;
  m.window = window;
  m.ctx = holder;
  bool clip = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
  // Decides for the life of the device who adapts clip space: GL itself, or the shaders, which are
  // then built with the remap flag. The winding chosen below and each call of GLProgram::Build
  // must follow the same choice.
  d->mClipControl = clip && !options.forceClipRemap;
  if (d->mClipControl) glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  // Clip control's upper-left origin also reverses GL's facing; the shader remap does not.
  m.cwFront = d->mClipControl ? GL_CW : GL_CCW;
  m.debugGroups = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug");
  glGetIntegerv(GL_MAX_SAMPLES, &m.maxSamples);
  GLint maxTex = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
  DeviceCaps& caps = d->MutableCaps();
  caps.maxTextureWidth = caps.maxTextureHeight = unsigned(std::min(maxTex, 8192));
  GLfloat pointRange[2] = {1.0f, 64.0f};
  glGetFloatv(GL_POINT_SIZE_RANGE, pointRange);
  // Prepare limits the largest point size to this value before it reaches the shader.
  caps.maxPointSize = pointRange[1];

  glGenVertexArrays(1, &m.vao);
  // A core profile context has no default vertex array, so attribute setup and draws need this one
  // bound.
  glBindVertexArray(m.vao);
  glGenSamplers(kMaxTextureStages, m.samplers);
  // Sampler objects stay bound to their units from here on. ApplyTextures only changes their
  // parameters, and these override the ones stored in the textures.
  for (int s = 0; s < kMaxTextureStages; ++s) glBindSampler(GLuint(s), m.samplers[s]);
  glGenBuffers(1, &m.upVbo);
  glGenBuffers(1, &m.upIbo);
  // Without this GL ignores the gl_PointSize that the vertex shader writes.
  glEnable(GL_PROGRAM_POINT_SIZE);
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  // The rows of our targets run top first, so the lowest window y is the top of the picture. A
  // lower-left origin therefore puts texture coordinate 0 at the top edge of a point sprite.
  glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

  std::string log;
  // The fixed program is built once with the device. Its uniform locations are looked up a single
  // time below and kept, so draws do not search by name.
  m.fixed = GLProgram::Build(kFixedVertex, kFixedFragment, !d->mClipControl, m.ctx, nullptr, &log);
  if (!m.fixed) {
    if (error) *error = "the fixed pipeline program does not build:\n" + log;
    return nullptr;
  }
  GLProgram& f = *m.fixed;
  m.locWVP = f.Location("drev_WVP");
  m.locWV = f.Location("drev_WV");
  m.locTexMatrix = f.Location("drev_TexMatrix");
  m.locTexTransform = f.Location("drev_TexTransform");
  m.locPre = f.Location("drev_Pretransformed");
  m.locViewport = f.Location("drev_Viewport");
  m.locPointScale = f.Location("drev_PointScale");
  m.locPoint = f.Location("drev_Point");
  m.locPointClamp = f.Location("drev_PointClamp");
  m.locTex0 = f.Location("drev_Tex0");
  m.locHasTex = f.Location("drev_HasTex");
  m.locColorOp = f.Location("drev_ColorOp");
  m.locAlphaOp = f.Location("drev_AlphaOp");
  m.locPointSprite = f.Location("drev_PointSprite");

  if (!m.MakeBackBuffer(params.backBufferWidth, params.backBufferHeight, params.SampleCount(), error)) return nullptr;
  d->SetBackBufferSize(params.backBufferWidth, params.backBufferHeight);
  d->ResetStates();
  SDL_GL_SetSwapInterval(params.vsync ? 1 : 0);
  return d;
}

// On failure the recorded size and the swap interval keep their old values, and the error text of
// MakeBackBuffer is dropped. The invalidation makes the first draw after a reset send its whole
// state again.
bool GLDevice::ResetBackend(const PresentParams& p) {
  Impl& m = *mImpl;
  if (!m.MakeBackBuffer(p.backBufferWidth, p.backBufferHeight, p.SampleCount(), nullptr)) return false;
  SetBackBufferSize(p.backBufferWidth, p.backBufferHeight);
  SDL_GL_SetSwapInterval(p.vsync ? 1 : 0);
  m.InvalidateBindings();
  return true;
}

// Framebuffer that draws into a surface.
static GLuint DrawFbo(GLDevice::Impl& m, Surface* s) {
  // The back buffer has no owner texture to ask, so it must be handled first.
  if (s->IsBackBuffer()) return m.backFbo;
  return static_cast<GLTexture*>(s->OwnerTexture())->Framebuffer();
}

// Framebuffer to read a surface from; a multisampled back buffer is resolved first.
static GLuint ReadFbo(GLDevice::Impl& m, Surface* s) {
  if (!s->IsBackBuffer()) return static_cast<GLTexture*>(s->OwnerTexture())->Framebuffer();
  // Without multisampling the buffer can be read directly, and no copy is made.
  if (m.samples == 0) return m.backFbo;
  GLint w = GLint(s->Width()), h = GLint(s->Height());
  // The scissor test also cuts blits, so it must be off for the whole image to be resolved. Source
  // and destination rectangles are equal because GL does not scale while resolving. Both
  // framebuffer bindings change here, so callers bind theirs after this call.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.backFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m.resolveFbo);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  return m.resolveFbo;
}

// Clears only inside the viewport, and only the buffers named in flags. The capture is told before
// the target is checked, so a clear that returns false for want of a target is recorded too.
bool GLDevice::Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) {
  Impl& m = *mImpl;
  if (GetCapture()) GetCapture()->OnClear(*this, flags, color, z, stencil);
  Surface* rt = GetRenderTarget(0);
  if (!rt) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, DrawFbo(m, rt));
  const Viewport& vp = GetViewport();
  // glClear ignores the viewport but obeys the scissor box, so the viewport rectangle is set as
  // scissor. Our rows run top first, so y needs no flip.
  glEnable(GL_SCISSOR_TEST);
  glScissor(vp.x, vp.y, vp.width, vp.height);
  GLbitfield bits = 0;
  if (flags & CLEAR_TARGET) {
    // glClear also obeys the write masks, so each mask is opened for the buffer it guards; a draw
    // with ZWriteEnable off would otherwise keep depth from being cleared.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The colour word holds alpha, red, green and blue from the high byte down: 0xFF336699 clears
    // to 0.2, 0.4, 0.6 with alpha 1.
    glClearColor(((color >> 16) & 255) / 255.0f, ((color >> 8) & 255) / 255.0f, (color & 255) / 255.0f,
                 ((color >> 24) & 255) / 255.0f);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & CLEAR_ZBUFFER) {
    glDepthMask(GL_TRUE);
    glClearDepth(z);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & CLEAR_STENCIL) {
    glStencilMask(0xFF);
    glClearStencil(GLint(stencil & 0xFF));
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  if (bits) glClear(bits);
  glDisable(GL_SCISSOR_TEST);
  // The masks set above no longer match the recorded states, so the next draw must apply them all
  // again.
  m.rsValid = false;
  return true;
}

std::unique_ptr<VertexBuffer> GLDevice::CreateVertexBuffer(unsigned length, uint32_t usage, GfxPool pool) {
  if (length == 0) return nullptr;
  return std::make_unique<GLVertexBuffer>(Counter(), mImpl->ctx, length, usage, pool);
}

std::unique_ptr<IndexBuffer> GLDevice::CreateIndexBuffer(unsigned length, uint32_t usage, GfxFormat format,
                                                         GfxPool pool) {
  if (length == 0 || (format != GfxFormat::Index16 && format != GfxFormat::Index32)) return nullptr;
  return std::make_unique<GLIndexBuffer>(Counter(), mImpl->ctx, length, usage, format, pool);
}

// Null for an empty size, a side above the caps, a render target outside the default pool, or a
// render target asked for with more than one level.
std::unique_ptr<Texture> GLDevice::CreateTexture(unsigned w, unsigned h, unsigned levels, uint32_t usage,
                                                 GfxPool pool) {
  if (w == 0 || h == 0 || w > Caps().maxTextureWidth || h > Caps().maxTextureHeight) return nullptr;
  if ((usage & USAGE_RENDERTARGET) && (pool != GfxPool::Default || levels > 1)) return nullptr;
  unsigned full = FullChain(w, h);
  // 0 asks for the full chain, and a larger count than the size allows is cut to it: 20 levels for
  // 256 x 256 become 9.
  if (levels == 0 || levels > full) levels = full;
  return std::make_unique<GLTexture>(Counter(), mImpl->ctx, w, h, levels, usage, pool, nullptr);
}

// The byte count must be exactly width * height * 4, as the upload reads that much from the
// pointer. The product is formed in size_t so that it does not overflow in unsigned. The bytes are
// turned to BGRA first.
std::unique_ptr<Texture> GLDevice::CreateTextureFromImage(const Image& image, bool fullChain) {
  if (image.width == 0 || image.height == 0 || image.width > Caps().maxTextureWidth ||
      image.height > Caps().maxTextureHeight || image.rgba.size() != size_t(image.width) * image.height * 4)
    return nullptr;
  std::vector<uint8_t> bgra = ToBgra(image.rgba);
  unsigned levels = fullChain ? FullChain(image.width, image.height) : 1;
  return std::make_unique<GLTexture>(Counter(), mImpl->ctx, image.width, image.height, levels, USAGE_NONE,
                                     GfxPool::Managed, bgra.data());
}

// faces must point to six images, all square and of the edge length of the first. One that differs
// fails the whole call before any GL object is made.
std::unique_ptr<CubeTexture> GLDevice::CreateCubeTextureFromImages(const Image* faces, bool fullChain) {
  if (!faces) return nullptr;
  unsigned e = faces[0].width;
  if (e == 0 || e > Caps().maxTextureWidth) return nullptr;
  std::vector<std::vector<uint8_t>> bgra;
  for (int i = 0; i < 6; ++i) {
    if (faces[i].width != e || faces[i].height != e || faces[i].rgba.size() != size_t(e) * e * 4) return nullptr;
    bgra.push_back(ToBgra(faces[i].rgba));
  }
  return std::make_unique<GLCubeTexture>(Counter(), mImpl->ctx, e, fullChain ? FullChain(e, e) : 1, bgra);
}

// The remap flag must match the one given to the fixed program, or effects would be drawn with a
// different clip space than the fixed pipeline.
std::unique_ptr<ShaderProgram> GLDevice::CreateProgram(const std::string& vs, const std::string& fs, std::string* log) {
  return GLProgram::Build(vs, fs, !mClipControl, mImpl->ctx, Counter(), log);
}

// Applies the device's sticky state to GL before a draw.
static void ApplyRenderStates(GLDevice::Impl& m, const GfxDevice& d) {
  uint32_t rs[kRenderStateCount];
  for (int i = 0; i < kRenderStateCount; ++i) rs[i] = d.GetRenderState(static_cast<RenderState>(i));
  // All states are compared as one block and sent together when any of them differs. A draw with
  // unchanged states thus makes no GL state call here.
  if (m.rsValid && std::memcmp(rs, m.appliedRS, sizeof rs) == 0) return;
  std::memcpy(m.appliedRS, rs, sizeof rs);
  m.rsValid = true;
  auto S = [&](RenderState s) { return rs[static_cast<int>(s)]; };
  if (S(RenderState::ZEnable))
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  // While ZEnable is off this mask has no effect: GL writes no depth when the depth test is
  // disabled.
  glDepthMask(S(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
  glDepthFunc(Compare(S(RenderState::ZFunc)));
  if (S(RenderState::AlphaBlendEnable))
    glEnable(GL_BLEND);
  else
    glDisable(GL_BLEND);
  glBlendFunc(BlendFactor(S(RenderState::SrcBlend)), BlendFactor(S(RenderState::DestBlend)));
  glBlendEquation(BlendEquation(S(RenderState::BlendOp)));
  // This makes the device's clockwise triangles GL's front faces, whichever clip path is in use.
  // So CULL_CW removes GL_FRONT below, and the plain stencil states apply to GL_FRONT and the CCW
  // ones to GL_BACK.
  glFrontFace(m.cwFront);
  switch (S(RenderState::CullMode)) {
    case CULL_CW:
      glEnable(GL_CULL_FACE);
      glCullFace(GL_FRONT);
      break;
    case CULL_CCW:
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      break;
    default: glDisable(GL_CULL_FACE); break;
  }
  uint32_t fill = S(RenderState::FillMode);
  glPolygonMode(GL_FRONT_AND_BACK, fill == FILL_POINT ? GL_POINT : fill == FILL_WIREFRAME ? GL_LINE : GL_FILL);
  if (S(RenderState::StencilEnable))
    glEnable(GL_STENCIL_TEST);
  else
    glDisable(GL_STENCIL_TEST);
  GLint ref = GLint(S(RenderState::StencilRef) & 0xFF);
  GLuint mask = S(RenderState::StencilMask);
  bool twoSided = S(RenderState::TwoSidedStencilMode) != 0;
  glStencilFuncSeparate(GL_FRONT, Compare(S(RenderState::StencilFunc)), ref, mask);
  glStencilOpSeparate(GL_FRONT, StencilOp(S(RenderState::StencilFail)), StencilOp(S(RenderState::StencilZFail)),
                      StencilOp(S(RenderState::StencilPass)));
  // Without two-sided mode the back faces must get the same settings as the front; otherwise they
  // would keep the CCW values of an earlier draw. Reference and mask are shared by both sides in
  // either mode.
  if (twoSided) {
    glStencilFuncSeparate(GL_BACK, Compare(S(RenderState::CCWStencilFunc)), ref, mask);
    glStencilOpSeparate(GL_BACK, StencilOp(S(RenderState::CCWStencilFail)), StencilOp(S(RenderState::CCWStencilZFail)),
                        StencilOp(S(RenderState::CCWStencilPass)));
  } else {
    glStencilFuncSeparate(GL_BACK, Compare(S(RenderState::StencilFunc)), ref, mask);
    glStencilOpSeparate(GL_BACK, StencilOp(S(RenderState::StencilFail)), StencilOp(S(RenderState::StencilZFail)),
                        StencilOp(S(RenderState::StencilPass)));
  }
  glStencilMask(S(RenderState::StencilWriteMask));
  // Both states hold the bits of a float in their 32-bit word, so they are turned back and not
  // converted by value.
  float bias = BitsFloat(S(RenderState::DepthBias)), slope = BitsFloat(S(RenderState::SlopeScaleDepthBias));
  if (bias != 0.0f || slope != 0.0f) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_POLYGON_OFFSET_LINE);
    glEnable(GL_POLYGON_OFFSET_POINT);
    // Depth bias is in depth units; GL counts steps of the 24-bit depth buffer.
    glPolygonOffset(slope, bias * 16777215.0f);
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
    glDisable(GL_POLYGON_OFFSET_POINT);
  }
  // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha: the value 7 writes colour and leaves
  // the alpha of the target alone.
  uint32_t cw = S(RenderState::ColorWriteEnable);
  glColorMask((cw & 1) != 0, (cw & 2) != 0, (cw & 4) != 0, (cw & 8) != 0);
}

// Brings each stage's texture and sampler parameters in line with the device, touching only stages
// that changed.
static void ApplyTextures(GLDevice::Impl& m, const GfxDevice& d) {
  if (m.textureEpoch != m.ctx->textureDeletions) {
    m.textureEpoch = m.ctx->textureDeletions;
    // A value that GL does not hand out as a texture name, so each stage compares unequal and is
    // bound again, also where nothing is wanted.
    for (int s = 0; s < kMaxTextureStages; ++s) m.bound2D[s] = m.boundCube[s] = ~0u;
  }
  for (int s = 0; s < kMaxTextureStages; ++s) {
    BaseTexture* t = d.GetTexture(s);
    // A unit has separate bindings for 2D and cube textures. Both are set together, with 0 for the
    // one not wanted, so a stage that changes from 2D to cube does not hold on to its old texture.
    GLuint want2D = 0, wantCube = 0;
    if (t && t->IsCube())
      wantCube = static_cast<GLCubeTexture*>(t)->Id();
    else if (t)
      want2D = static_cast<GLTexture*>(t)->Id();
    if (want2D != m.bound2D[s] || wantCube != m.boundCube[s]) {
      glActiveTexture(GL_TEXTURE0 + s);
      glBindTexture(GL_TEXTURE_2D, want2D);
      glBindTexture(GL_TEXTURE_CUBE_MAP, wantCube);
      m.bound2D[s] = want2D;
      m.boundCube[s] = wantCube;
    }
    uint32_t st[kSamplerStateCount];
    for (int i = 0; i < kSamplerStateCount; ++i) st[i] = d.GetSamplerState(s, static_cast<SamplerState>(i));
    if (!m.samplerValid[s] || std::memcmp(st, m.samplerState[s], sizeof st) != 0) {
      std::memcpy(m.samplerState[s], st, sizeof st);
      m.samplerValid[s] = true;
      GLuint sm = m.samplers[s];
      glSamplerParameteri(sm, GL_TEXTURE_WRAP_S, Address(st[int(SamplerState::AddressU)]));
      glSamplerParameteri(sm, GL_TEXTURE_WRAP_T, Address(st[int(SamplerState::AddressV)]));
      glSamplerParameteri(sm, GL_TEXTURE_WRAP_R, Address(st[int(SamplerState::AddressW)]));
      glSamplerParameteri(sm, GL_TEXTURE_MAG_FILTER,
                          st[int(SamplerState::MagFilter)] == FILTER_LINEAR ? GL_LINEAR : GL_NEAREST);
      glSamplerParameteri(sm, GL_TEXTURE_MIN_FILTER,
                          MinFilter(st[int(SamplerState::MinFilter)], st[int(SamplerState::MipFilter)]));
    }
  }
}

// Returns at once when buffer, offset, stride and layout equal the last call and no buffer was
// deleted since. The vertex array object still holds the same pointers then.
static void SetupAttributes(GLDevice::Impl& m, const VertexDecl& layout, GLuint vbo, unsigned offset, unsigned stride) {
  if (m.bufferEpoch == m.ctx->bufferDeletions && m.attribVbo == vbo && m.attribOffset == offset &&
      m.attribStride == stride && m.attribLayout == layout)
    return;
  m.bufferEpoch = m.ctx->bufferDeletions;
  m.attribVbo = vbo;
  m.attribOffset = offset;
  m.attribStride = stride;
  m.attribLayout = layout;
  // glVertexAttribPointer records the buffer bound at the time of the call, so this binding must
  // come before the loop.
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  bool used[kMaxAttributes] = {};
  for (const VertexElement& e : layout.Elements()) {
    int loc = AttributeLocation(e);
    // An element without a location is left out, and when two elements map to the same location
    // the first one wins.
    if (loc < 0 || used[loc]) continue;
    used[loc] = true;
    // With a buffer bound, GL takes this pointer as a byte offset: a stream offset of 64 and an
    // element at 12 give byte 76.
    const void* at = reinterpret_cast<const void*>(uintptr_t(offset + e.offset));
    glEnableVertexAttribArray(GLuint(loc));
    switch (e.type) {
      case DeclType::Float1: glVertexAttribPointer(GLuint(loc), 1, GL_FLOAT, GL_FALSE, GLsizei(stride), at); break;
      case DeclType::Float2: glVertexAttribPointer(GLuint(loc), 2, GL_FLOAT, GL_FALSE, GLsizei(stride), at); break;
      case DeclType::Float3: glVertexAttribPointer(GLuint(loc), 3, GL_FLOAT, GL_FALSE, GLsizei(stride), at); break;
      case DeclType::Float4: glVertexAttribPointer(GLuint(loc), 4, GL_FLOAT, GL_FALSE, GLsizei(stride), at); break;
      // A packed colour word is B, G, R, A in memory.
      case DeclType::D3DColor:
        glVertexAttribPointer(GLuint(loc), GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), at);
        break;
      case DeclType::UByte4:
        // Not normalised, so a byte of 255 reaches the shader as 255.0, unlike a colour, where it
        // becomes 1.0.
        glVertexAttribPointer(GLuint(loc), 4, GL_UNSIGNED_BYTE, GL_FALSE, GLsizei(stride), at);
        break;
    }
  }
  // Arrays left enabled by an earlier layout would still be read, so unused locations are turned
  // off and given a constant value.
  for (int loc = 0; loc < kMaxAttributes; ++loc) {
    if (used[loc]) continue;
    glDisableVertexAttribArray(GLuint(loc));
    // A missing colour reads as opaque white, like the fixed pipeline's default diffuse.
    if (loc == kLocColor0)
      glVertexAttrib4f(GLuint(loc), 1.0f, 1.0f, 1.0f, 1.0f);
    else
      glVertexAttrib4f(GLuint(loc), 0.0f, 0.0f, 0.0f, 1.0f);
  }
}

// Everything a draw needs bound: target, viewport, states, textures, program and its values.
static void Prepare(GLDevice::Impl& m, GfxDevice& d) {
  // The vertex array object comes first because the attribute setup and the index buffer binding
  // that follow a Prepare are stored in it. Render target 0 must be set, since DrawFbo uses the
  // surface without a check.
  glBindVertexArray(m.vao);
  Surface* rt = d.GetRenderTarget(0);
  glBindFramebuffer(GL_FRAMEBUFFER, DrawFbo(m, rt));
  const Viewport& vp = d.GetViewport();
  glViewport(vp.x, vp.y, vp.width, vp.height);
  glDepthRange(vp.minZ, vp.maxZ);
  ApplyRenderStates(m, d);
  ApplyTextures(m, d);
  // A program set on the device replaces the fixed pipeline. The block below then does not run,
  // and the device's transforms and stage states do not reach that program from here.
  GLProgram* prog = d.GetProgram() ? static_cast<GLProgram*>(d.GetProgram()) : m.fixed.get();
  // The core profile has no alpha test, so function and reference go to each program as uniforms.
  // The reference is limited to 0 to 255 by the mask.
  int alphaFunc = d.GetRenderState(RenderState::AlphaTestEnable) ? int(d.GetRenderState(RenderState::AlphaFunc)) : 8;
  float alphaRef = float(d.GetRenderState(RenderState::AlphaRef) & 0xFF);
  prog->SetUniform(prog->alphaFuncLoc, UniformType::Int, &alphaFunc, 1);
  prog->SetUniform(prog->alphaRefLoc, UniformType::Float, &alphaRef, 1);
  if (prog == m.fixed.get()) {
    const VertexDecl* layout = d.CurrentLayout();
    // World times view is kept apart from the full product because the shader needs both: the full
    // one for the position, this one for the distance from the eye that scales points.
    Mat4 wv = Multiply(d.GetTransform(TransformState::World), d.GetTransform(TransformState::View));
    Mat4 wvp = Multiply(wv, d.GetTransform(TransformState::Projection));
    prog->SetUniform(m.locWVP, UniformType::Float4x4, wvp.m, 1);
    prog->SetUniform(m.locWV, UniformType::Float4x4, wv.m, 1);
    prog->SetUniform(m.locTexMatrix, UniformType::Float4x4, d.GetTransform(TransformState::Texture0).m, 1);
    int texTransform = d.GetTextureStageState(0, StageState::TextureTransformFlags) != TTF_DISABLE;
    prog->SetUniform(m.locTexTransform, UniformType::Int, &texTransform, 1);
    int pre = layout && layout->Has(DeclUsage::PositionT);
    prog->SetUniform(m.locPre, UniformType::Int, &pre, 1);
    // Used to turn screen positions into clip space: in a viewport of 800 x 600 at 0, 0 the point
    // 400, 150 becomes x = 400 / 800 * 2 - 1 = 0 and y = 1 - 150 / 600 * 2 = 0.5.
    float viewport[4] = {float(vp.x), float(vp.y), float(vp.width), float(vp.height)};
    prog->SetUniform(m.locViewport, UniformType::Float4, viewport, 1);
    int scale = d.GetRenderState(RenderState::PointScaleEnable) != 0;
    prog->SetUniform(m.locPointScale, UniformType::Int, &scale, 1);
    // Size and the three distance factors in one vector. With scaling on, size 0.1, factors 0, 0,
    // 1, distance 10 and a viewport 600 high, the shader gets 600 * 0.1 * sqrt(1 / 100) = 6 pixels
    // before clamping.
    float point[4] = {
        BitsFloat(d.GetRenderState(RenderState::PointSize)), BitsFloat(d.GetRenderState(RenderState::PointScaleA)),
        BitsFloat(d.GetRenderState(RenderState::PointScaleB)), BitsFloat(d.GetRenderState(RenderState::PointScaleC))};
    prog->SetUniform(m.locPoint, UniformType::Float4, point, 1);
    float clampRange[2] = {BitsFloat(d.GetRenderState(RenderState::PointSizeMin)),
                           std::min(BitsFloat(d.GetRenderState(RenderState::PointSizeMax)), d.Caps().maxPointSize)};
    prog->SetUniform(m.locPointClamp, UniformType::Float2, clampRange, 1);
    int unit = 0;
    prog->SetUniform(m.locTex0, UniformType::Sampler, &unit, 1);
    BaseTexture* t0 = d.GetTexture(0);
    // The fixed program samples a 2D texture only, so a cube texture on stage 0 counts as none and
    // the vertex colour is used.
    int hasTex = t0 && !t0->IsCube();
    prog->SetUniform(m.locHasTex, UniformType::Int, &hasTex, 1);
    int colorOp = int(d.GetTextureStageState(0, StageState::ColorOp));
    int alphaOp = int(d.GetTextureStageState(0, StageState::AlphaOp));
    prog->SetUniform(m.locColorOp, UniformType::Int, &colorOp, 1);
    prog->SetUniform(m.locAlphaOp, UniformType::Int, &alphaOp, 1);
    int sprite = d.GetRenderState(RenderState::PointSpriteEnable) != 0;
    prog->SetUniform(m.locPointSprite, UniformType::Int, &sprite, 1);
  }
  prog->Flush();
}

// Draws from the buffers set on the device. Layout and stream source are used without a check, and
// so are the indices when indexCount is not 0. A count of 0 means a draw without indices, which
// uses startVertex and ignores baseVertex.
bool GLDevice::DrawBackend(PrimitiveType type, unsigned vertexCount, unsigned startVertex, int baseVertex,
                           unsigned indexCount, unsigned startIndex) {
  Impl& m = *mImpl;
  Prepare(m, *this);
  SetupAttributes(m, *CurrentLayout(), static_cast<GLVertexBuffer*>(GetStreamSource())->Id(), StreamOffset(),
                  StreamStride());
  if (indexCount) {
    IndexBuffer* ib = GetIndices();
    // The index buffer binding belongs to the vertex array object that Prepare bound, so it must
    // follow Prepare.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLIndexBuffer*>(ib)->Id());
    GLenum t = ib->Format() == GfxFormat::Index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // GL wants the start as a byte offset: start index 6 with 16-bit indices is byte 12.
    // baseVertex is added to each index after it is read.
    glDrawElementsBaseVertex(Mode(type), GLsizei(indexCount), t,
                             reinterpret_cast<const void*>(uintptr_t(startIndex) * ib->IndexSize()), baseVertex);
  } else {
    glDrawArrays(Mode(type), GLint(startVertex), GLsizei(vertexCount));
  }
  return true;
}

namespace {

constexpr size_t kUpVertexRing = size_t(4) << 20;
constexpr size_t kUpIndexRing = size_t(1) << 20;
// The largest size_t, which lies beyond both rings and so cannot be mistaken for a position.
constexpr size_t kNoRoom = ~size_t(0);

// Writes bytes into the ring bound to target at the next multiple of align; answers where, or
// kNoRoom when they do not fit the ring at all (the caller then gives them a store of their own).
size_t WriteRing(GLenum target, size_t capacity, size_t& pos, bool& sized, const void* data, size_t bytes,
                 size_t align) {
  if (bytes > capacity) return kNoRoom;
  // Rounds pos up to a multiple of align, which need not be a power of two but must not be 0: pos
  // 100 with align 24 gives 123 / 24 = 5, so 120.
  size_t at = (pos + align - 1) / align * align;
  // A block that would cross the end is not split. At position 4194000 of the 4194304-byte vertex
  // ring, 960 bytes do not fit, so the store is orphaned, the block goes to 0 and pos becomes 960.
  // Draws already issued keep reading the old store.
  if (!sized || at + bytes > capacity) {
    glBufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    sized = true;
    at = 0;
  }
  // Mapping without synchronisation is possible because this range has not been written since the
  // store was last orphaned, so no pending draw reads it.
  void* p = glMapBufferRange(target, GLintptr(at), GLsizeiptr(bytes),
                             GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
  if (!p) {
    sized = false;  // orphan on the next draw
    return kNoRoom;
  }
  std::memcpy(p, data, bytes);
  glUnmapBuffer(target);
  pos = at + bytes;
  return at;
}

}  // namespace

// Draws from memory of the caller by copying it into the two rings. The data is copied before the
// call returns, so the caller may reuse its arrays at once. vertexCount must be at least 1 and
// stride must not be 0, as both enter the arithmetic below.
bool GLDevice::DrawUPBackend(PrimitiveType type, unsigned vertexCount, const void* vertices, unsigned stride,
                             unsigned indexCount, const void* indices, GfxFormat indexFormat) {
  Impl& m = *mImpl;
  Prepare(m, *this);
  const VertexDecl& layout = *CurrentLayout();
  // The last vertex counts with the size of its layout and not the full stride, so nothing is read
  // behind the caller's array: 3 vertices with stride 32 and a layout of 20 bytes take 2 * 32 + 20
  // = 84 bytes, not 96.
  size_t bytes = size_t(vertexCount - 1) * stride + layout.Stride();
  glBindBuffer(GL_ARRAY_BUFFER, m.upVbo);
  // Vertices go at a multiple of the stride, so the attributes stay bound at offset 0 and the
  // draw starts at a first vertex instead.
  size_t at = WriteRing(GL_ARRAY_BUFFER, kUpVertexRing, m.upVboPos, m.upVboSized, vertices, bytes, stride);
  GLint first = 0;
  if (at == kNoRoom) {
    // The buffer gets a store of just this size, filled from 0, so first stays 0. It is no longer
    // a ring, and clearing the flag makes the next draw allocate one again.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), vertices, GL_STREAM_DRAW);
    m.upVboSized = false;
  } else {
    // Exact, because the position is a multiple of the stride: byte 120 with stride 24 is vertex
    // 5.
    first = GLint(at / stride);
  }
  SetupAttributes(m, layout, m.upVbo, 0, stride);
  if (indexCount) {
    unsigned size = indexFormat == GfxFormat::Index32 ? 4 : 2;
    size_t ibytes = size_t(indexCount) * size;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.upIbo);
    size_t iat = WriteRing(GL_ELEMENT_ARRAY_BUFFER, kUpIndexRing, m.upIboPos, m.upIboSized, indices, ibytes, size);
    if (iat == kNoRoom) {
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ibytes), indices, GL_STREAM_DRAW);
      m.upIboSized = false;
      iat = 0;
    }
    // The caller's indices count from its own first vertex, so first is passed as base vertex:
    // index 0 reads vertex 5 when the block starts there. The indices themselves are copied
    // unchanged.
    glDrawElementsBaseVertex(Mode(type), GLsizei(indexCount), size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(uintptr_t(iat)), first);
  } else {
    glDrawArrays(Mode(type), first, GLsizei(vertexCount));
  }
  return true;
}

// Copies colour only. It fails when a surface is missing, both are the same, a rectangle does not
// resolve, or GL reports an error for the blit.
bool GLDevice::StretchRect(Surface* src, const GfxRect* srcRect, Surface* dst, const GfxRect* dstRect,
                           GfxFilter filter) {
  Impl& m = *mImpl;
  GfxRect s, d;
  if (!src || !dst || src == dst || !ResolveRect(src, srcRect, &s) || !ResolveRect(dst, dstRect, &d)) return false;
  // A multisampled back buffer can only be drawn into, never blitted into.
  if (dst->IsBackBuffer() && m.samples > 0) return false;
  // Errors left by earlier calls are drained first, so the check at the end speaks only of this
  // copy.
  while (glGetError() != GL_NO_ERROR) {}
  // Must come before the two bindings below, because resolving a multisampled source changes both
  // of them.
  GLuint readFbo = ReadFbo(m, src);
  GLuint drawFbo = DrawFbo(m, dst);
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo);
  // A copy without scaling uses nearest even when linear was asked for, so the pixels arrive
  // unchanged.
  bool same = s.Width() == d.Width() && s.Height() == d.Height();
  glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT,
                    (filter == FILTER_LINEAR && !same) ? GL_LINEAR : GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return glGetError() == GL_NO_ERROR;
}

// Fills rgba with width * height * 4 bytes, four per pixel in RGBA order, in the row order of our
// targets, top row first. The vector is resized before the later check, so its contents count only
// when the result is true.
bool GLDevice::ReadSurface(Surface* surface, std::vector<uint8_t>& rgba) {
  Impl& m = *mImpl;
  if (!surface) return false;
  rgba.resize(size_t(surface->Width()) * surface->Height() * 4);
  if (!surface->IsBackBuffer()) {
    // A texture surface is read as level 0 of its texture, with no framebuffer involved.
    BindScratchTexture(GL_TEXTURE_2D, static_cast<GLTexture*>(surface->OwnerTexture())->Id());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    BindScratchTexture(GL_TEXTURE_2D, 0);
    return true;
  }
  // Only the current back buffer of this device can be read, since ReadFbo uses the device's own
  // framebuffer and not one of the surface.
  if (surface != GetBackBuffer()) return false;
  GLuint fbo = ReadFbo(m, surface);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glReadPixels(0, 0, GLsizei(surface->Width()), GLsizei(surface->Height()), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

// Copies the back buffer to the window, scaled to fill it, and swaps. The result is Ok in every
// case; GL errors are not looked at here.
GfxResult GLDevice::PresentBackend() {
  Impl& m = *mImpl;
  Surface* back = GetBackBuffer();
  GLuint fbo = ReadFbo(m, back);
  int dw = 0, dh = 0;
  // The drawable size is in pixels and can differ from both the back buffer and the window size in
  // screen units, for example on high-density displays. It is asked for on each present, so a
  // resized window is filled without a reset.
  SDL_GL_GetDrawableSize(m.window, &dw, &dh);
  GLint w = GLint(back->Width()), h = GLint(back->Height());
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Our rows run top first; the window's run bottom first.
  glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, (w == dw && h == dh) ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  SDL_GL_SwapWindow(m.window);
  return GfxResult::Ok;
}

void GLDevice::BeginEvent(const std::string& name) {
  // Without support for debug groups both event calls do nothing, so callers need not ask for it.
  if (!mImpl->debugGroups) return;
  glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, -1, name.c_str());
  ++mImpl->debugDepth;
}

void GLDevice::EndEvent() {
  // An end without a begin is ignored, since popping GL's default group would raise a stack
  // underflow error.
  if (!mImpl->debugGroups || mImpl->debugDepth == 0) return;
  glPopDebugGroup();
  --mImpl->debugDepth;
}

}  // namespace plat
