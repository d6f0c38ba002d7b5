// Effect compilation (effect text to one program per pass) and the Begin/Pass/End cycle.
#include "Effect.h"

#include "platform/sys/PathResolver.h"

namespace plat {

struct Effect::Parameter {
  std::string name;
  bool shared = false;
  std::shared_ptr<ParamValue> value;
  std::vector<std::pair<SamplerState, uint32_t>> samplers;
  int unit = -1;  // texture unit of texture parameters
};

struct Effect::Technique {
  struct Pass {
    std::string name;
    std::vector<std::pair<RenderState, uint32_t>> states;
    std::unique_ptr<ShaderProgram> program;
    std::vector<int> locations;  // per parameter
  };
  std::string name;
  std::vector<Pass> passes;
};

namespace {

std::string StageSource(const EffectSource& src, const CodeBlock& stage) {
  std::string s;
  for (const ParamDecl& p : src.params) {
    s += "uniform ";
    s += ParamTypeGlsl(p.type);
    s += " " + p.name;
    if (p.arraySize) s += "[" + std::to_string(p.arraySize) + "]";
    s += ";\n";
  }
  for (const CodeBlock& b : src.code)
    if (b.stage == CodeBlock::Common) s += "#line " + std::to_string(b.line) + "\n" + b.code + "\n";
  s += "#line " + std::to_string(stage.line) + "\n" + stage.code + "\n";
  return s;
}

// An int or bool uniform from the float a value is kept in: NaN reads as 0 and values beyond
// the int range are held at its ends (a bare conversion of those is undefined).
int UniformInt(float f) {
  if (!(f == f)) return 0;
  if (f >= 2147483647.0f) return 2147483647;
  if (f <= -2147483648.0f) return -2147483647 - 1;
  return int(f);
}

const CodeBlock* FindCode(const EffectSource& src, CodeBlock::Stage stage, const std::string& name) {
  for (const CodeBlock& b : src.code)
    if (b.stage == stage && b.name == name) return &b;
  return nullptr;
}

}  // namespace

Effect::Effect(GfxDevice& device) : mDevice(device) {}
Effect::~Effect() = default;

std::unique_ptr<Effect> Effect::Create(GfxDevice& device, const std::string& text, const std::string& name,
                                       EffectPool* pool, std::string* errors) {
  EffectSource src;
  if (!ParseEffect(text, name, &src, errors)) return nullptr;
  std::unique_ptr<Effect> fx(new Effect(device));
  fx->mName = name;
  int units = 0;
  for (const ParamDecl& d : src.params) {
    auto p = std::make_unique<Parameter>();
    p->name = d.name;
    p->shared = d.shared;
    p->samplers = d.samplerStates;
    if (d.shared && pool) {
      p->value = pool->Acquire(d);
      if (!p->value) {
        if (errors)
          *errors = name + "(" + std::to_string(d.line) + "): shared parameter '" + d.name +
                    "' is declared elsewhere with another type";
        return nullptr;
      }
    } else {
      p->value = MakeParamValue(d);
    }
    if (d.type == ParamType::Texture || d.type == ParamType::TextureCube) {
      if (units >= kMaxTextureStages) {
        if (errors) *errors = name + "(" + std::to_string(d.line) + "): more than 8 textures";
        return nullptr;
      }
      p->unit = units++;
    }
    fx->mParams.push_back(std::move(p));
  }
  for (const TechniqueDecl& td : src.techniques) {
    auto t = std::make_unique<Technique>();
    t->name = td.name;
    for (const PassDecl& pd : td.passes) {
      Technique::Pass pass;
      pass.name = pd.name;
      pass.states = pd.states;
      const CodeBlock* vs = FindCode(src, CodeBlock::Vertex, pd.vertexShader);
      const CodeBlock* fs = FindCode(src, CodeBlock::Fragment, pd.pixelShader);
      std::string log;
      pass.program = device.CreateProgram(StageSource(src, *vs), StageSource(src, *fs), &log);
      if (!pass.program) {
        if (errors)
          *errors = name + ": technique " + td.name + ", pass " + pd.name + " (" + pd.vertexShader + ", " +
                    pd.pixelShader + ") does not compile:\n" + log;
        return nullptr;
      }
      for (const auto& p : fx->mParams) pass.locations.push_back(pass.program->Location(p->name));
      t->passes.push_back(std::move(pass));
    }
    fx->mTechniques.push_back(std::move(t));
  }
  if (!fx->mTechniques.empty()) fx->mCurrent = fx->mTechniques.front().get();
  return fx;
}

std::unique_ptr<Effect> Effect::CreateFromFile(GfxDevice& device, const std::string& path, EffectPool* pool,
                                               std::string* errors) {
  std::string text;
  if (!ReadDataFile(path, &text)) {
    if (errors) *errors = path + ": cannot open the effect file";
    return nullptr;
  }
  return Create(device, text, path, pool, errors);
}

Effect::ParamHandle Effect::GetParameterByName(const std::string& name) const {
  for (const auto& p : mParams)
    if (p->name == name) return p.get();
  return nullptr;
}

Effect::TechniqueHandle Effect::GetTechniqueByName(const std::string& name) const {
  for (const auto& t : mTechniques)
    if (t->name == name) return t.get();
  return nullptr;
}

bool Effect::SetTechnique(TechniqueHandle t) {
  // Between Begin and End the saved states belong to the current technique.
  if (!t || (mBegun && t != mCurrent)) return false;
  mCurrent = t;
  return true;
}

bool Effect::Store(ParamHandle p, const float* v, unsigned count, ParamType expect, bool anyFloat) {
  if (!p || !v) return false;
  ParamValue& val = *p->value;
  if (val.type == ParamType::Texture || val.type == ParamType::TextureCube) return false;
  if (!anyFloat && val.type != expect) return false;
  size_t n = count < val.data.size() ? count : val.data.size();
  for (size_t i = 0; i < n; ++i) val.data[i] = v[i];
  return true;
}

bool Effect::SetFloat(ParamHandle p, float v) { return Store(p, &v, 1, ParamType::Float, true); }
bool Effect::SetInt(ParamHandle p, int v) {
  float f = float(v);
  return Store(p, &f, 1, ParamType::Int, true);
}
bool Effect::SetBool(ParamHandle p, bool v) {
  float f = v ? 1.0f : 0.0f;
  return Store(p, &f, 1, ParamType::Bool, true);
}
bool Effect::SetVector(ParamHandle p, const float v[4]) { return Store(p, v, 4, ParamType::Float4, true); }
bool Effect::SetFloatArray(ParamHandle p, const float* v, unsigned count) {
  return Store(p, v, count, ParamType::Float, true);
}
bool Effect::SetMatrix(ParamHandle p, const Mat4& m) { return Store(p, m.m, 16, ParamType::Float4x4, false); }
bool Effect::SetMatrixArray(ParamHandle p, const Mat4* m, unsigned count) {
  if (!p || !m || p->value->type != ParamType::Float4x4) return false;
  return Store(p, m[0].m, count * 16, ParamType::Float4x4, false);
}

bool Effect::SetTexture(ParamHandle p, BaseTexture* texture) {
  if (!p) return false;
  ParamValue& val = *p->value;
  if (val.type != ParamType::Texture && val.type != ParamType::TextureCube) return false;
  val.texture = texture;
  return true;
}

const ParamValue* Effect::GetValue(ParamHandle p) const { return p ? p->value.get() : nullptr; }

unsigned Effect::PassCount() const { return mCurrent ? static_cast<unsigned>(mCurrent->passes.size()) : 0; }

bool Effect::Begin(unsigned* passes) {
  if (mBegun) return false;
  if (passes) *passes = PassCount();
  // Save what the passes will change.
  mSaved = std::make_unique<StateBlock>();
  if (mCurrent) {
    for (const auto& pass : mCurrent->passes)
      for (const auto& s : pass.states) {
        StateBlock::Entry e{StateBlock::Entry::Render};
        e.index = static_cast<int>(s.first);
        mSaved->Record(e);
      }
  }
  for (const auto& p : mParams) {
    if (p->unit < 0) continue;
    StateBlock::Entry t{StateBlock::Entry::Texture};
    t.stage = p->unit;
    mSaved->Record(t);
    for (const auto& s : p->samplers) {
      StateBlock::Entry e{StateBlock::Entry::Sampler};
      e.stage = p->unit;
      e.index = static_cast<int>(s.first);
      mSaved->Record(e);
    }
  }
  mSaved->Capture(mDevice);
  mBegun = true;
  mPass = -1;
  return true;
}

void Effect::Upload() {
  const Technique::Pass& pass = mCurrent->passes[mPass];
  for (size_t i = 0; i < mParams.size(); ++i) {
    const Parameter& p = *mParams[i];
    int loc = pass.locations[i];
    const ParamValue& v = *p.value;
    if (p.unit >= 0) {
      mDevice.SetTexture(p.unit, v.texture);
      for (const auto& s : p.samplers) mDevice.SetSamplerState(p.unit, s.first, s.second);
      if (loc >= 0) pass.program->SetUniform(loc, UniformType::Sampler, &p.unit, 1);
      continue;
    }
    if (loc < 0) continue;
    int count = v.arraySize ? int(v.arraySize) : 1;
    switch (v.type) {
      case ParamType::Int:
      case ParamType::Bool: {
        std::vector<int> ints;
        for (float f : v.data) ints.push_back(UniformInt(f));
        pass.program->SetUniform(loc, v.type == ParamType::Int ? UniformType::Int : UniformType::Bool, ints.data(),
                                 count);
        break;
      }
      case ParamType::Float: pass.program->SetUniform(loc, UniformType::Float, v.data.data(), count); break;
      case ParamType::Float2: pass.program->SetUniform(loc, UniformType::Float2, v.data.data(), count); break;
      case ParamType::Float3: pass.program->SetUniform(loc, UniformType::Float3, v.data.data(), count); break;
      case ParamType::Float4: pass.program->SetUniform(loc, UniformType::Float4, v.data.data(), count); break;
      case ParamType::Float4x4: pass.program->SetUniform(loc, UniformType::Float4x4, v.data.data(), count); break;
      default: break;
    }
  }
}

bool Effect::BeginPass(unsigned pass) {
  if (!mBegun || mPass >= 0 || !mCurrent || pass >= mCurrent->passes.size()) return false;
  mPass = static_cast<int>(pass);
  const Technique::Pass& p = mCurrent->passes[pass];
  for (const auto& s : p.states) mDevice.SetRenderState(s.first, s.second);
  mDevice.SetProgram(p.program.get());
  Upload();
  return true;
}

bool Effect::CommitChanges() {
  if (!mBegun || mPass < 0) return false;
  Upload();
  return true;
}

bool Effect::EndPass() {
  if (!mBegun || mPass < 0) return false;
  mPass = -1;
  return true;
}

bool Effect::End() {
  if (!mBegun) return false;
  if (mSaved) mSaved->Apply(mDevice);
  mSaved.reset();
  mDevice.SetProgram(nullptr);
  mBegun = false;
  mPass = -1;
  return true;
}

}  // namespace plat
