#pragma once
// A linked GLSL 330 program. Stage bodies are wrapped with our prelude: the vertex inputs at
// their fixed locations by usage, the fragment output, the alpha test done by discard (the
// device feeds drev_AlphaFunc / drev_AlphaRef), and, where clip control is missing, the remap
// of clip space to the device's conventions (y flipped, depth 0..1).
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "GLResources.h"
#include "GfxResources.h"

namespace plat {

class GLProgram : public ShaderProgram {
 public:
  // Null with the info log when a stage does not compile or the program does not link.
  // The program keeps the context alive so that it may outlive the device.
  static std::unique_ptr<GLProgram> Build(const std::string& vertexBody, const std::string& fragmentBody,
                                          bool remapClip, std::shared_ptr<GLContextHolder> context,
                                          std::shared_ptr<ResourceCounter> counter, std::string* log);
  explicit GLProgram(std::shared_ptr<ResourceCounter> counter) : ShaderProgram(std::move(counter)) {}
  ~GLProgram() override;
  int Location(const std::string& name) const override;
  void SetUniform(int location, UniformType type, const void* data, int count) override;
  void GetValues(std::vector<UniformValue>& out) const override;
  // Makes the program current and sends the values set since the last flush.
  void Flush();
  GLuint Id() const { return mId; }
  int alphaFuncLoc = -1, alphaRefLoc = -1;

 private:
  struct Pending {
    UniformType type;
    int count;
    std::vector<uint8_t> bytes;
    bool dirty;
  };
  std::shared_ptr<GLContextHolder> mCtx;
  GLuint mId = 0;
  mutable std::unordered_map<std::string, int> mLocations;
  std::unordered_map<int, Pending> mValues;
  bool mDirty = false;
};

}  // namespace plat
