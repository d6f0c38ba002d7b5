/*
 * Turns the method list into compiled effects and answers lookups by name or index. Load drops the
 * old set, reads and checks the records, then compiles them in file order. A record's position
 * becomes its table index, the number that render items carry and the queue sorts by, so the
 * file's order decides the drawing order. mOwned holds the methods; mTable and mNames are plain
 * pointers to them that are valid until Release.
 */
#include "graphics/render/ShaderControl.h"

#include <cstdlib>

#include "DREV/console/Console.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"
#include "platform/window/ErrorBox.h"

namespace DREV {

namespace {

void SerializeShader(Stream& s, ShaderRecord& r) {
  SerializeLeaf(s, "Name", r.Name);
  SerializeLeaf(s, "FileName", r.FileName);
  SerializeLeaf(s, "Stages", r.Stages);
  SerializeLeaf(s, "Advanced", r.Advanced);
  SerializeLeaf(s, "SpecialFX", r.SpecialFX);
}

// Does not return, so Load gets to its return false only when another handler, or an empty one, is
// set.
void DefaultCompileFailure(const std::string& errors) {
  Console::Instance().Log("Fx Compile Error: " + errors, LOG_ERROR);
  plat::ShowErrorBox(nullptr, "Fx Compile Error", errors);
  Console::Instance().CloseLog();
  std::exit(1);
}

}  // namespace

const std::vector<std::string>& ShaderControl::RequiredMethods() {
  static const std::vector<std::string> names = {"Basic",      "Quad",   "Trans", "Post",   "Shadow",
                                                 "SkinShadow", "Cube",   "Sky",   "Clouds", "BumpReflect",
                                                 "Water",      "NWater", "Terra", "Decal"};
  return names;
}

ShaderControl::ShaderControl() : mOnCompileFailure(DefaultCompileFailure) {}
// Release is called explicitly because mPool is declared after mOwned and would otherwise be
// destroyed before the effects created with it.
ShaderControl::~ShaderControl() { Release(); }

bool ShaderControl::ReadFile(const std::string& fileName) {
  // Cleared before the file is opened, so an unreadable file leaves an empty list and not the
  // previous one.
  mRecords.clear();
  XMLLoader loader(fileName);
  if (!loader.IsValid()) return false;
  if (loader.StartElement("ShaderControl", nullptr, false, 1, this)) {
    if (loader.StartElement("list", "Methods", false, 1, &mRecords)) {
      SerializeRecordList(loader, mRecords, 1, SerializeShader);
      loader.EndElement("list", false);
    }
    loader.EndElement("ShaderControl", false);
  }
  loader.Close();
  CheckRecords();
  return true;
}

void ShaderControl::CheckRecords() {
  Console& c = Console::Instance();
  // Cutting comes first, so a required method beyond the limit is reported below as undeclared.
  // With 32 records the last two are dropped.
  if (mRecords.size() > size_t(kMaxMethods)) {
    c.Log("Methods.xml lists " + std::to_string(mRecords.size()) + " methods; only the first " +
              std::to_string(kMaxMethods) + " are loaded",
          LOG_ERROR);
    mRecords.resize(kMaxMethods);
  }
  // Stages are corrected before the order check, which knows only 0 and 1; a stage of 2 or -1
  // becomes 1.
  for (size_t i = 0; i < mRecords.size(); ++i) {
    ShaderRecord& r = mRecords[i];
    if (r.Stages != 0 && r.Stages != 1) {
      c.Log("Methods.xml: method " + r.Name + " has stage " + std::to_string(r.Stages) + "; stage 1 is used",
            LOG_ERROR);
      r.Stages = 1;
    }
  }
  // Drawing stops a stage at the first item of a later stage, so stage-1 methods come last.
  bool seenLater = false;
  std::string firstLater;
  // Only reports, without reordering: stages 0, 1, 0 log the third record against the second.
  for (const ShaderRecord& r : mRecords) {
    if (r.Stages == 1 && !seenLater) {
      seenLater = true;
      firstLater = r.Name;
    } else if (r.Stages == 0 && seenLater) {
      c.Log("Methods.xml: stage 0 method " + r.Name + " comes after stage 1 method " + firstLater +
                " and would not be drawn in its stage",
            LOG_ERROR);
    }
  }
  for (const std::string& need : RequiredMethods()) {
    bool found = false;
    for (const ShaderRecord& r : mRecords) found = found || r.Name == need;
    if (!found) c.Log("Methods.xml does not declare the method " + need, LOG_ERROR);
  }
}

bool ShaderControl::Load(plat::GfxDevice& device, const std::string& fileName, bool pixelShader20) {
  Release();
  ReadFile(fileName);
  mPool = std::make_unique<plat::EffectPool>();
  // The table has its full size from the start, so indexes without a method read as null.
  mTable.assign(kMaxMethods, nullptr);
  for (size_t i = 0; i < mRecords.size(); ++i) {
    const ShaderRecord& r = mRecords[i];
    std::string errors;
    std::unique_ptr<plat::Effect> fx = plat::Effect::CreateFromFile(device, r.FileName, mPool.get(), &errors);
    if (!fx) {
      if (mOnCompileFailure) mOnCompileFailure(errors);
      return false;
    }
    auto m = std::make_unique<ShaderMethod>(std::move(fx), r.Name, uint16_t(i), uint8_t(r.Stages), r.Advanced);
    m->GetHandles(pixelShader20);
    // With a duplicate name the later record wins the lookup by name, while the earlier one is
    // still reachable by index.
    mNames[r.Name] = m.get();
    mTable[i] = m.get();
    // The move comes last because it empties m, whose raw pointer the two lines above need.
    mOwned.push_back(std::move(m));
  }
  return true;
}

void ShaderControl::Release() {
  // The plain pointers go first, then the methods, and the pool last because the effects were
  // created with it.
  mNames.clear();
  mTable.clear();
  mOwned.clear();
  mPool.reset();
}

void ShaderControl::OnLostDevice() {
  for (auto& m : mOwned) m->GetEffect()->OnLostDevice();
}

void ShaderControl::OnResetDevice() {
  for (auto& m : mOwned) m->GetEffect()->OnResetDevice();
}

void ShaderControl::ForgetTexture(const plat::BaseTexture* texture) {
  // Null would match slots that are already empty.
  if (!texture) return;
  for (auto& m : mOwned) m->ForgetTexture(texture);
}

ShaderMethod* ShaderControl::GetMethod(const std::string& name) const {
  auto it = mNames.find(name);
  return it == mNames.end() ? nullptr : it->second;
}

ShaderMethod* ShaderControl::GetMethod(int index) const {
  // The sign is tested before the cast, which would turn a negative index into a huge one. Callers
  // such as the queue rely on null for an index without a method.
  return index >= 0 && size_t(index) < mTable.size() ? mTable[size_t(index)] : nullptr;
}

}  // namespace DREV
