#pragma once
// The graphics drev on the recording device in the built data folder, with model cogs made
// from two small compositions, a camera at the origin looking down -z, and every listed cog
// marked in view each frame (as the quad tree marks the cells the camera sees).
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "GraphicsFixture.h"
#include "graphics/model/Model.h"
#include "graphics/model/SkinModel.h"
#include "graphics/scene/Camera.h"

namespace drevtest {

inline const char* const kBlocks = "Models/Samples/Blocks.dmf";
inline const char* const kTurret = "Models/Samples/Turret.dmf";
inline const char* const kWalker = "Models/Samples/Walker.dmf";
inline const char* const kRed = "Materials/Samples/Red.xml";
inline const char* const kGreen = "Materials/Samples/Green.xml";
inline const char* const kBlue = "Materials/Samples/Blue.xml";
inline const char* const kWalkerMat = "Materials/Samples/Walker.xml";

// Registers a composition of a Positional and one more component class (once a name).
inline void RegisterComposition(const std::string& name, uint32_t compID, DREV::ComponentFactory* factory) {
  DREV::CogManager& cm = DREV::CogManager::Instance();
  if (cm.FindArchetype(name)) return;
  auto* composer = new DREV::CogComposer;
  composer->SetName(name);
  composer->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
  composer->AddComponent(compID, factory);
  cm.RegisterArchetype(name, composer);
}

class SceneTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    Start();
    DREV::CogManager::Instance().DestroyAll();
    RegisterComposition("ModelCog", DREV::COMP_MODEL, &DREV::ModelFactory::Instance());
    RegisterComposition("SkinCog", DREV::COMP_SKINMODEL, &DREV::SkinModelFactory::Instance());
    camera = std::make_unique<DREV::Camera>();
    camera->OnAttach();
    camera->UpVector = DREV::Vector3{0, 1, 0};
    camera->SetView(DREV::Vector3{}, DREV::Vector3{0, 0, -1}, camera->UpVector);
    camera->Update();
    drev->SetSceneUpdate([this](float, DREV::RenderQueue&) {
      if (markInView)
        for (DREV::Positional* p : positionals) p->InView = true;
    });
  }
  void TearDown() override {
    DREV::CogManager::Instance().DestroyAll();
    camera.reset();
    GraphicsTest::TearDown();
  }

  DREV::Cog* MakeCog(const std::string& composition, const DREV::Vector3& at) {
    DREV::Cog* cog = DREV::CogManager::Instance().Create(composition);
    EXPECT_NE(cog, nullptr);
    if (!cog) return nullptr;
    auto* p = static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL));
    p->Position = at;
    positionals.push_back(p);
    return cog;
  }
  // A model of the mesh with these materials and method, at a point, loaded.
  DREV::Model* AddModel(const std::string& mesh, std::vector<std::string> materials, const std::string& method,
                        const DREV::Vector3& at, int shadowType = 0, float scale = 1.0f) {
    DREV::Cog* cog = MakeCog("ModelCog", at);
    if (!cog) return nullptr;
    auto* m = static_cast<DREV::Model*>(cog->GetComponent(DREV::COMP_MODEL));
    m->ModelFileName = mesh;
    m->Materials = std::move(materials);
    m->shader = method;
    m->ShadowType = shadowType;
    m->Scale = scale;
    m->LoadModel();
    return m;
  }
  // A skinned model whose mesh, skeleton and animations come from one file.
  DREV::SkinModel* AddSkin(const std::string& file, const std::string& material, const std::string& method,
                           const DREV::Vector3& at, int shadowType = 0) {
    DREV::Cog* cog = MakeCog("SkinCog", at);
    if (!cog) return nullptr;
    auto* m = static_cast<DREV::SkinModel*>(cog->GetComponent(DREV::COMP_SKINMODEL));
    m->FileMaterial = material;
    m->shader = method;
    m->ShadowType = shadowType;
    m->SetModel(file);
    return m;
  }
  static DREV::Positional& PositionalOf(DREV::Component& c) { return *c.GetPositional(); }
  // One frame of the drev; the recording device's calls are those of this frame.
  void Frame() {
    Device().ClearCalls();
    drev->Update();
  }
  // The calls of the frame between the start of one profile section and the next.
  std::vector<std::string> Section(const std::string& name) const {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& c : const_cast<SceneTest*>(this)->Device().Calls()) {
      if (c.rfind("BeginEvent ", 0) == 0 || c == "EndEvent") {
        in = c == "BeginEvent " + name;
        continue;
      }
      if (in) out.push_back(c);
    }
    return out;
  }
  static int Count(const std::vector<std::string>& calls, const std::string& prefix) {
    int n = 0;
    for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }

  std::unique_ptr<DREV::Camera> camera;
  std::vector<DREV::Positional*> positionals;
  bool markInView = true;
};

}  // namespace drevtest
