// Parser of our effect files.
#include "EffectSource.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace plat {

// Turns the text of an effect file into an EffectSource and maps state names and words to device
// values. ParseEffect clears the output and runs a Parser, which pulls one token at a time from
// its Lexer and appends finished parameters, code blocks and techniques to the output. A pass
// state goes through RenderStateByName first, since the state decides how StateValueByName reads
// the value. The shader names of passes are checked after the last token, so a technique may stand
// before its shaders. Parsing stops at the first error, whose message carries the given name and a
// line.
unsigned ParamTypeFloats(ParamType t) {
  switch (t) {
    case ParamType::Float: return 1;
    case ParamType::Float2: return 2;
    case ParamType::Float3: return 3;
    case ParamType::Float4: return 4;
    case ParamType::Float4x4: return 16;
    case ParamType::Int: return 1;
    case ParamType::Bool: return 1;
    case ParamType::Texture:
    case ParamType::TextureCube: return 0;
  }
  return 0;
}

// A new parameter type needs a case here and in ParamTypeFloats, and a row in the type table of
// Param before a file can use it. The return after the switch is reached only by a value outside
// the enumerators.
const char* ParamTypeGlsl(ParamType t) {
  switch (t) {
    case ParamType::Float: return "float";
    case ParamType::Float2: return "vec2";
    case ParamType::Float3: return "vec3";
    case ParamType::Float4: return "vec4";
    case ParamType::Float4x4: return "mat4";
    case ParamType::Int: return "int";
    case ParamType::Bool: return "bool";
    case ParamType::Texture: return "sampler2D";
    case ParamType::TextureCube: return "samplerCube";
  }
  return "float";
}

namespace {

// One row of the table that RenderStateByName searches.
struct NamedState {
  const char* name;
  RenderState state;
};
// Some spellings differ from the enumerators, for example CCW_StencilFunc and PointSize_Min with
// their underscores. A render state without a row here is an unknown state to the parser, even
// when the device supports it.
const NamedState kStates[] = {
    {"ZEnable", RenderState::ZEnable},
    {"ZWriteEnable", RenderState::ZWriteEnable},
    {"ZFunc", RenderState::ZFunc},
    {"AlphaBlendEnable", RenderState::AlphaBlendEnable},
    {"SrcBlend", RenderState::SrcBlend},
    {"DestBlend", RenderState::DestBlend},
    {"BlendOp", RenderState::BlendOp},
    {"AlphaTestEnable", RenderState::AlphaTestEnable},
    {"AlphaRef", RenderState::AlphaRef},
    {"AlphaFunc", RenderState::AlphaFunc},
    {"CullMode", RenderState::CullMode},
    {"FillMode", RenderState::FillMode},
    {"StencilEnable", RenderState::StencilEnable},
    {"StencilFunc", RenderState::StencilFunc},
    {"StencilRef", RenderState::StencilRef},
    {"StencilMask", RenderState::StencilMask},
    {"StencilWriteMask", RenderState::StencilWriteMask},
    {"StencilFail", RenderState::StencilFail},
    {"StencilZFail", RenderState::StencilZFail},
    {"StencilPass", RenderState::StencilPass},
    {"TwoSidedStencilMode", RenderState::TwoSidedStencilMode},
    {"CCW_StencilFunc", RenderState::CCWStencilFunc},
    {"CCW_StencilFail", RenderState::CCWStencilFail},
    {"CCW_StencilZFail", RenderState::CCWStencilZFail},
    {"CCW_StencilPass", RenderState::CCWStencilPass},
    {"DepthBias", RenderState::DepthBias},
    {"SlopeScaleDepthBias", RenderState::SlopeScaleDepthBias},
    {"ColorWriteEnable", RenderState::ColorWriteEnable},
    {"PointSpriteEnable", RenderState::PointSpriteEnable},
    {"PointScaleEnable", RenderState::PointScaleEnable},
    {"PointSize", RenderState::PointSize},
    {"PointSize_Min", RenderState::PointSizeMin},
    {"PointSize_Max", RenderState::PointSizeMax},
    {"PointScale_A", RenderState::PointScaleA},
    {"PointScale_B", RenderState::PointScaleB},
    {"PointScale_C", RenderState::PointScaleC},
    {"TextureFactor", RenderState::TextureFactor},
};

// How the value of a state is written in a file. The kind picks the word table in
// StateValueByName, or for Float the storage as float bits.
enum class ValueKind { Bool, Blend, Cmp, Cull, Fill, StencilOp, BlendOp, Int, Float };

// States without a case fall to Bool, which suits switches such as ZEnable. A new state that takes
// words or fractions needs a case here: as Bool it would reject 0.5, because only whole numbers
// pass for kinds other than Float.
ValueKind KindOf(RenderState s) {
  switch (s) {
    case RenderState::SrcBlend:
    case RenderState::DestBlend: return ValueKind::Blend;
    case RenderState::ZFunc:
    case RenderState::AlphaFunc:
    case RenderState::StencilFunc:
    case RenderState::CCWStencilFunc: return ValueKind::Cmp;
    case RenderState::CullMode: return ValueKind::Cull;
    case RenderState::FillMode: return ValueKind::Fill;
    case RenderState::StencilFail:
    case RenderState::StencilZFail:
    case RenderState::StencilPass:
    case RenderState::CCWStencilFail:
    case RenderState::CCWStencilZFail:
    case RenderState::CCWStencilPass: return ValueKind::StencilOp;
    case RenderState::BlendOp: return ValueKind::BlendOp;
    case RenderState::AlphaRef:
    case RenderState::StencilRef:
    case RenderState::StencilMask:
    case RenderState::StencilWriteMask:
    case RenderState::ColorWriteEnable:
    case RenderState::TextureFactor: return ValueKind::Int;
    case RenderState::DepthBias:
    case RenderState::SlopeScaleDepthBias:
    case RenderState::PointSize:
    case RenderState::PointSizeMin:
    case RenderState::PointSizeMax:
    case RenderState::PointScaleA:
    case RenderState::PointScaleB:
    case RenderState::PointScaleC: return ValueKind::Float;
    default: return ValueKind::Bool;
  }
}

// A word of the effect syntax and the device constant it stands for. Lookup scans a table of these
// from the start and takes the first match.
struct Word {
  const char* name;
  uint32_t value;
};
const Word kBlend[] = {{"Zero", BLEND_ZERO},           {"One", BLEND_ONE},
                       {"SrcColor", BLEND_SRCCOLOR},   {"InvSrcColor", BLEND_INVSRCCOLOR},
                       {"SrcAlpha", BLEND_SRCALPHA},   {"InvSrcAlpha", BLEND_INVSRCALPHA},
                       {"DestAlpha", BLEND_DESTALPHA}, {"InvDestAlpha", BLEND_INVDESTALPHA},
                       {"DestColor", BLEND_DESTCOLOR}, {"InvDestColor", BLEND_INVDESTCOLOR}};
const Word kCmp[] = {{"Never", CMP_NEVER},
                     {"Less", CMP_LESS},
                     {"Equal", CMP_EQUAL},
                     {"LessEqual", CMP_LESSEQUAL},
                     {"Greater", CMP_GREATER},
                     {"NotEqual", CMP_NOTEQUAL},
                     {"GreaterEqual", CMP_GREATEREQUAL},
                     {"Always", CMP_ALWAYS}};
const Word kCull[] = {{"None", CULL_NONE}, {"CW", CULL_CW}, {"CCW", CULL_CCW}};
const Word kFill[] = {{"Point", FILL_POINT}, {"Wireframe", FILL_WIREFRAME}, {"Solid", FILL_SOLID}};
const Word kStencilOp[] = {{"Keep", STENCILOP_KEEP},       {"Zero", STENCILOP_ZERO},
                           {"Replace", STENCILOP_REPLACE}, {"IncrSat", STENCILOP_INCRSAT},
                           {"DecrSat", STENCILOP_DECRSAT}, {"Invert", STENCILOP_INVERT},
                           {"Incr", STENCILOP_INCR},       {"Decr", STENCILOP_DECR}};
const Word kBlendOp[] = {{"Add", BLENDOP_ADD},
                         {"Subtract", BLENDOP_SUBTRACT},
                         {"RevSubtract", BLENDOP_REVSUBTRACT},
                         {"Min", BLENDOP_MIN},
                         {"Max", BLENDOP_MAX}};
// Only the all-lower and all-upper spellings match, not "True". Int states use this table too, so
// "AlphaRef = true" stores 1. Initial values of parameters do not use it; Value takes just the
// lower-case words.
const Word kBool[] = {{"true", 1}, {"false", 0}, {"TRUE", 1}, {"FALSE", 0}};
const Word kAddress[] = {{"Wrap", ADDRESS_WRAP}, {"Mirror", ADDRESS_MIRROR}, {"Clamp", ADDRESS_CLAMP}};
// Anisotropic has the value of Linear, so the two words cannot be told apart once parsed.
const Word kFilter[] = {
    {"None", FILTER_NONE}, {"Point", FILTER_POINT}, {"Linear", FILTER_LINEAR}, {"Anisotropic", FILTER_LINEAR}};

// The row count is deduced from the array, so a table can grow without a separate length to keep
// in step. *out is left untouched when no row matches.
template <size_t N>
bool Lookup(const Word (&table)[N], const std::string& w, uint32_t* out) {
  for (const Word& e : table)
    if (w == e.name) {
      *out = e.value;
      return true;
    }
  return false;
}

// The whole string must be used up for a number to count. For "1.5f" strtod stops at the f, which
// is stepped over, and the end is reached, giving 1.5; "1.5x" stops at the x and fails. Hex goes
// through strtoul instead, where f is a digit, so "0x1f" is 31.
bool ParseNumber(const std::string& s, double* out) {
  if (s.empty()) return false;
  const char* b = s.c_str();
  char* end = nullptr;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    *out = double(std::strtoul(b, &end, 16));
  } else {
    *out = std::strtod(b, &end);
    if (end && *end == 'f') ++end;
  }
  return end && *end == '\0' && end != b;
}

// --- lexer ---
struct Token {
  // For Code the text is everything between the marks, taken raw: the lexer does not look for
  // comments or tokens inside it.
  enum Kind { End, Ident, Number, Punct, Code } kind = End;
  std::string text;
  int line = 0;
};

// Cuts the text on demand, one token per call of Next, with p as the read position and line raised
// for each newline passed. It keeps a reference to the text, not a copy, so the string must
// outlive the lexer.
class Lexer {
 public:
  Lexer(const std::string& t) : s(t) {}
  // Space is skipped first, so tok->line is the line where the token starts and not where the
  // previous one ended. False means a lexical error with *err filled. The end of the text is a
  // success with kind End, and further calls give End again.
  bool Next(Token* tok, std::string* err) {
    SkipSpace();
    tok->line = line;
    tok->text.clear();
    // SkipSpace has no result to fail with, so it leaves this flag. The test must come before the
    // one for the end of the text: an unclosed comment has moved p to the end and would otherwise
    // pass as a normal End.
    if (openComment) {
      *err = "comment without its closing */";
      return false;
    }
    if (p >= s.size()) {
      tok->kind = Token::End;
      return true;
    }
    char c = s[p];
    if (c == '%' && p + 1 < s.size() && s[p + 1] == '{') {
      p += 2;
      // Code starts on the line after the opening mark when the mark ends its line.
      size_t q = p;
      while (q < s.size() && (s[q] == ' ' || s[q] == '\t' || s[q] == '\r')) ++q;
      if (q < s.size() && s[q] == '\n') {
        p = q + 1;
        ++line;
      }
      tok->line = line;
      size_t close = s.find("%}", p);
      if (close == std::string::npos) {
        *err = "code block without its closing %}";
        return false;
      }
      tok->kind = Token::Code;
      tok->text = s.substr(p, close - p);
      // The jump to the closing mark bypasses SkipSpace, so the newlines of the block are counted
      // here. Without this, tokens after the block would report line numbers that are too small.
      for (char ch : tok->text)
        if (ch == '\n') ++line;
      p = close + 2;
      return true;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t b = p;
      while (p < s.size() && (std::isalnum(static_cast<unsigned char>(s[p])) || s[p] == '_')) ++p;
      tok->kind = Token::Ident;
      tok->text = s.substr(b, p - b);
      return true;
    }
    // Takes all letters, digits and dots that follow and leaves the judgement of the form to
    // ParseNumber. A sign inside continues the number only after e or E: "1e-3" is one token,
    // while "1-3" gives "1" and then "-3".
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
      size_t b = p;
      ++p;
      while (p < s.size() && (std::isalnum(static_cast<unsigned char>(s[p])) || s[p] == '.' ||
                              ((s[p] == '-' || s[p] == '+') && (s[p - 1] == 'e' || s[p - 1] == 'E'))))
        ++p;
      tok->kind = Token::Number;
      tok->text = s.substr(b, p - b);
      return true;
    }
    if (std::strchr("{}[];=,", c)) {
      tok->kind = Token::Punct;
      tok->text = std::string(1, c);
      ++p;
      return true;
    }
    *err = std::string("unexpected character '") + c + "'";
    return false;
  }
  int line = 1;

 private:
  bool openComment = false;
  // Loops because blanks and comments can alternate, and returns when neither stands at p. A //
  // comment stops in front of its newline, which the blank loop then passes and counts once.
  void SkipSpace() {
    for (;;) {
      while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) {
        if (s[p] == '\n') ++line;
        ++p;
      }
      if (p + 1 < s.size() && s[p] == '/' && s[p + 1] == '/') {
        while (p < s.size() && s[p] != '\n') ++p;
        continue;
      }
      if (p + 1 < s.size() && s[p] == '/' && s[p + 1] == '*') {
        size_t e = s.find("*/", p + 2);
        if (e == std::string::npos) openComment = true;
        size_t stop = e == std::string::npos ? s.size() : e + 2;
        for (size_t i = p; i < stop; ++i)
          if (s[i] == '\n') ++line;
        p = stop;
        continue;
      }
      return;
    }
  }
  const std::string& s;
  size_t p = 0;
};

// A recursive descent parser with one token of lookahead in tok. A rule starts with tok on its
// first token and leaves it on the token after its last. When something fails, the rule returns
// false with error already set, and its callers pass the false up.
class Parser {
 public:
  Parser(const std::string& text, const std::string& name) : lex(text), name(name) {}

  bool Run(EffectSource* out) {
    if (!Advance()) return false;
    while (tok.kind != Token::End) {
      if (tok.kind != Token::Ident) return Error("expected a declaration");
      // These words act as keywords only at the start of a declaration. Anything else, "shared"
      // included, goes to Param, which reports a word that is not a type.
      if (tok.text == "technique") {
        if (!Technique(out)) return false;
      } else if (tok.text == "common" || tok.text == "vertex" || tok.text == "fragment") {
        if (!Code(out)) return false;
      } else {
        if (!Param(out)) return false;
      }
    }
    return Check(*out);
  }
  std::string error;

 private:
  // Formats a lexer failure with the line the lexer has reached, so an unclosed comment is
  // reported at the end of the text and not where it opened.
  bool Advance() {
    std::string err;
    if (!lex.Next(&tok, &err)) {
      error = name + "(" + std::to_string(lex.line) + "): " + err;
      return false;
    }
    return true;
  }
  // The result is false in every case, so a rule can write "return Error(...)". The first message
  // is kept. The line comes from tok, the token not yet used, so a rule that has moved past the
  // faulty item sets tok.line back before it calls this.
  bool Error(const std::string& what) {
    if (error.empty()) error = name + "(" + std::to_string(tok.line) + "): " + what;
    return false;
  }
  bool Is(const char* punct) const { return tok.kind == Token::Punct && tok.text == punct; }
  bool Expect(const char* punct) {
    if (!Is(punct)) return Error(std::string("expected '") + punct + "'");
    return Advance();
  }
  bool Ident(std::string* out, const char* what) {
    if (tok.kind != Token::Ident) return Error(std::string("expected ") + what);
    *out = tok.text;
    return Advance();
  }

  // Reads the optional shared mark, the type, the name, then an array size, initial values and
  // sampler states, in that order. The declaration is built in a local and reaches out->params
  // only after the last check.
  bool Param(EffectSource* out) {
    ParamDecl d;
    d.line = tok.line;
    if (tok.text == "shared") {
      d.shared = true;
      if (!Advance()) return false;
    }
    std::string type;
    if (!Ident(&type, "a type")) return false;
    static const std::pair<const char*, ParamType> kTypes[] = {
        {"float", ParamType::Float},       {"float2", ParamType::Float2},
        {"float3", ParamType::Float3},     {"float4", ParamType::Float4},
        {"float4x4", ParamType::Float4x4}, {"int", ParamType::Int},
        {"bool", ParamType::Bool},         {"texture", ParamType::Texture},
        {"texture2D", ParamType::Texture}, {"textureCUBE", ParamType::TextureCube}};
    bool known = false;
    for (const auto& t : kTypes)
      if (type == t.first) {
        d.type = t.second;
        known = true;
      }
    // tok is already on the token after the type, which may be on a later line, so the line goes
    // back to the start of the declaration.
    if (!known) {
      tok.line = d.line;
      return Error("unknown parameter type '" + type + "'");
    }
    if (!Ident(&d.name, "a parameter name")) return false;
    if (d.name.compare(0, 5, "drev_") == 0 || d.name.compare(0, 3, "gl_") == 0)
      return Error("parameter names may not start with drev_ or gl_");
    bool texture = d.type == ParamType::Texture || d.type == ParamType::TextureCube;
    if (Is("[")) {
      if (!Advance()) return false;
      double n = 0;
      // Written so that NaN fails before it is converted.
      if (tok.kind != Token::Number || !ParseNumber(tok.text, &n) || !(n >= 1 && n <= 1024) || n != int(n))
        return Error("array size must be a whole number from 1 to 1024");
      if (texture) return Error("textures cannot be arrays");
      // The size is at least 1 here, so 0 stays free to mean "not an array": "float x[1]" and
      // "float x" remain distinct.
      d.arraySize = unsigned(n);
      if (!Advance() || !Expect("]")) return false;
    }
    if (Is("=")) {
      if (texture) return Error("textures take no initial value");
      if (!Advance()) return false;
      if (Is("{")) {
        if (!Advance()) return false;
        // The closing brace is tested before each value, so an empty list and a trailing comma, as
        // in "{1, 2,}", are accepted.
        while (!Is("}")) {
          float v;
          if (!Value(&v)) return false;
          d.initial.push_back(v);
          if (Is(",")) {
            if (!Advance()) return false;
          } else if (!Is("}")) {
            return Error("expected ',' or '}'");
          }
        }
        if (!Advance()) return false;
      } else {
        float v;
        if (!Value(&v)) return false;
        d.initial.push_back(v);
      }
      // "float4 c[2]" has room for 4 * 2 = 8 values. Fewer are accepted, and initial then holds
      // just the ones given.
      unsigned capacity = ParamTypeFloats(d.type) * (d.arraySize ? d.arraySize : 1);
      if (d.initial.size() > capacity) return Error("too many initial values for '" + d.name + "'");
    }
    if (Is("{")) {
      if (!texture) return Error("only textures take sampler states");
      if (!Advance()) return false;
      while (!Is("}")) {
        std::string state, value;
        int line = tok.line;
        if (!Ident(&state, "a sampler state") || !Expect("=")) return false;
        if (!Ident(&value, "a sampler state value")) return false;
        static const std::pair<const char*, SamplerState> kSamp[] = {
            {"AddressU", SamplerState::AddressU},   {"AddressV", SamplerState::AddressV},
            {"AddressW", SamplerState::AddressW},   {"MagFilter", SamplerState::MagFilter},
            {"MinFilter", SamplerState::MinFilter}, {"MipFilter", SamplerState::MipFilter}};
        bool found = false;
        for (const auto& s : kSamp) {
          if (state != s.first) continue;
          found = true;
          uint32_t v = 0;
          // The state decides which word table applies, so "AddressU = Linear" is an error
          // although Linear is a filter word.
          bool isAddress = s.second == SamplerState::AddressU || s.second == SamplerState::AddressV ||
                           s.second == SamplerState::AddressW;
          if (!(isAddress ? Lookup(kAddress, value, &v) : Lookup(kFilter, value, &v))) {
            tok.line = line;
            return Error("bad value '" + value + "' for " + state);
          }
          d.samplerStates.push_back({s.second, v});
        }
        if (!found) {
          tok.line = line;
          return Error("unknown sampler state '" + state + "'");
        }
        if (!Expect(";")) return false;
      }
      if (!Advance()) return false;
      // The semicolon is optional after a block of sampler states; a declaration without the block
      // must end with one.
      if (Is(";") && !Advance()) return false;
    } else if (!Expect(";")) {
      return false;
    }
    for (const ParamDecl& p : out->params)
      if (p.name == d.name) {
        tok.line = d.line;
        return Error("parameter '" + d.name + "' declared twice");
      }
    out->params.push_back(std::move(d));
    return true;
  }

  // true and false are taken for any type that has initial values and become 1 and 0, because
  // ParamDecl stores the values of ints and bools as floats too.
  bool Value(float* v) {
    double n = 0;
    if (tok.kind == Token::Ident && (tok.text == "true" || tok.text == "false")) {
      *v = tok.text == "true" ? 1.0f : 0.0f;
    } else if (tok.kind != Token::Number || !ParseNumber(tok.text, &n)) {
      return Error("expected a number");
    } else {
      *v = float(n);
    }
    return Advance();
  }

  // Common blocks carry no name and may appear repeatedly. Vertex and fragment blocks must have
  // names that are unique within their stage, so a vertex and a fragment shader may share one.
  bool Code(EffectSource* out) {
    CodeBlock b;
    b.stage = tok.text == "common" ? CodeBlock::Common : tok.text == "vertex" ? CodeBlock::Vertex : CodeBlock::Fragment;
    if (!Advance()) return false;
    if (b.stage != CodeBlock::Common && !Ident(&b.name, "a shader name")) return false;
    if (tok.kind != Token::Code) return Error("expected a code block in %{ ... %}");
    b.code = tok.text;
    b.line = tok.line;
    if (!Advance()) return false;
    for (const CodeBlock& o : out->code)
      if (b.stage != CodeBlock::Common && o.stage == b.stage && o.name == b.name)
        return Error("shader '" + b.name + "' defined twice");
    out->code.push_back(std::move(b));
    return true;
  }

  // Collects the passes in a local and adds the technique only after its closing brace. A render
  // state given twice in a pass is stored twice, in file order, while a second VertexShader or
  // PixelShader replaces the first.
  bool Technique(EffectSource* out) {
    TechniqueDecl t;
    if (!Advance() || !Ident(&t.name, "a technique name") || !Expect("{")) return false;
    while (!Is("}")) {
      if (tok.kind != Token::Ident || tok.text != "pass") return Error("expected 'pass' or '}'");
      PassDecl p;
      p.line = tok.line;
      if (!Advance() || !Ident(&p.name, "a pass name") || !Expect("{")) return false;
      while (!Is("}")) {
        std::string state;
        int line = tok.line;
        if (!Ident(&state, "a state name") || !Expect("=")) return false;
        if (tok.kind != Token::Ident && tok.kind != Token::Number) return Error("expected a state value");
        // Copied now because Advance overwrites tok.
        std::string value = tok.text;
        if (!Advance()) return false;
        if (state == "VertexShader") {
          p.vertexShader = value;
        } else if (state == "PixelShader") {
          p.pixelShader = value;
        } else {
          RenderState rs;
          uint32_t v = 0;
          // tok is already on the token after the value. With its line set back, the errors below
          // and a missing semicolon are reported on the line of the state.
          tok.line = line;
          if (!RenderStateByName(state, &rs)) return Error("unknown state '" + state + "'");
          if (!StateValueByName(rs, value, &v)) return Error("bad value '" + value + "' for " + state);
          p.states.push_back({rs, v});
        }
        if (!Expect(";")) return false;
      }
      if (!Advance()) return false;
      t.passes.push_back(std::move(p));
    }
    if (!Advance()) return false;
    for (const TechniqueDecl& o : out->techniques)
      if (o.name == t.name) return Error("technique '" + t.name + "' defined twice");
    out->techniques.push_back(std::move(t));
    return true;
  }

  // Vertex shader names are matched against vertex blocks and pixel shader names against fragment
  // blocks, so a name that exists only in the other stage counts as missing. Error takes its line
  // from tok, which is why tok.line is moved to each pass.
  bool Check(const EffectSource& src) {
    for (const TechniqueDecl& t : src.techniques)
      for (const PassDecl& p : t.passes) {
        tok.line = p.line;
        if (p.vertexShader.empty() || p.pixelShader.empty())
          return Error("pass '" + p.name + "' needs a VertexShader and a PixelShader");
        bool vs = false, ps = false;
        for (const CodeBlock& b : src.code) {
          if (b.stage == CodeBlock::Vertex && b.name == p.vertexShader) vs = true;
          if (b.stage == CodeBlock::Fragment && b.name == p.pixelShader) ps = true;
        }
        if (!vs) return Error("no vertex shader named '" + p.vertexShader + "'");
        if (!ps) return Error("no fragment shader named '" + p.pixelShader + "'");
      }
    return true;
  }

  Lexer lex;
  std::string name;
  Token tok;
};

}  // namespace

// The match is exact, case included. *out is left as it was when the name is unknown.
bool RenderStateByName(const std::string& name, RenderState* out) {
  for (const NamedState& s : kStates)
    if (name == s.name) {
      *out = s.state;
      return true;
    }
  return false;
}

// A number is tried before the words, so "ZEnable = 1" and "ZEnable = true" both store 1. Float
// states take numbers only and store the bits of the float: 0.5 becomes 0x3F000000, which the
// device reads back with BitsFloat.
bool StateValueByName(RenderState state, const std::string& word, uint32_t* out) {
  double n = 0;
  bool number = ParseNumber(word, &n);
  ValueKind kind = KindOf(state);
  if (kind == ValueKind::Float) {
    if (!number) return false;
    *out = FloatBits(float(n));
    return true;
  }
  if (number) {
    // The range is tested before the conversion, since converting a double outside the range of
    // uint32_t is undefined. 0xFFFFFFFF passes; -1 and 1.5 fail. Whether the number is a value the
    // state knows is not checked.
    if (!(n >= 0 && n <= 4294967295.0) || n != double(uint32_t(n))) return false;  // NaN fails too
    *out = uint32_t(n);
    return true;
  }
  switch (kind) {
    case ValueKind::Bool: return Lookup(kBool, word, out);
    case ValueKind::Blend: return Lookup(kBlend, word, out);
    case ValueKind::Cmp: return Lookup(kCmp, word, out);
    case ValueKind::Cull: return Lookup(kCull, word, out);
    case ValueKind::Fill: return Lookup(kFill, word, out);
    case ValueKind::StencilOp: return Lookup(kStencilOp, word, out);
    case ValueKind::BlendOp: return Lookup(kBlendOp, word, out);
    case ValueKind::Int: return Lookup(kBool, word, out);
    case ValueKind::Float: return false;
  }
  return false;
}

// Clearing the output first keeps declarations of an earlier parse from mixing in. After a failure
// it still holds what was read before the error, so use it only when the result is true. error may
// be null.
bool ParseEffect(const std::string& text, const std::string& name, EffectSource* out, std::string* error) {
  *out = EffectSource{};
  Parser p(text, name);
  if (!p.Run(out)) {
    if (error) *error = p.error;
    return false;
  }
  return true;
}

}  // namespace plat
