/*
 * Builds cog files as text and turns them into live cogs for the tests of effects and particles.
 * The free functions nest: small elements go into a component element, components go into a whole
 * cog file, and Make writes that text to disk and has the cog manager create a cog from it. SetUp
 * must have registered the component factories before Make is called, because Make looks them up
 * to build an archetype. The cog manager and the particle pool are shared by all tests, so SetUp
 * clears them before a test and TearDown destroys the cogs after it.
 */
#pragma once
// A graphics drev on the recording device with the graphics factories registered, an active
// camera, and effect and particle cogs made from cog files written by the tests.
#include <string>
#include <vector>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "GraphicsFixture.h"
#include "graphics/particles/LoadReport.h"
#include "graphics/particles/ParticlePool.h"
#include "graphics/scene/Camera.h"

namespace drevtest {

// to_string writes six decimals, so 0.5 becomes 0.500000 and anything finer than that is lost.
inline std::string Vec(const char* name, float x, float y, float z) {
  return "<vector name=\"" + std::string(name) + "\"><real name=\"x\">" + std::to_string(x) +
         "</real><real name=\"y\">" + std::to_string(y) + "</real><real name=\"z\">" + std::to_string(z) +
         "</real></vector>";
}

// The size attribute is taken from the list itself, so it agrees with the entries. File names go
// in as they are and must need no XML escaping.
inline std::string FileList(const char* name, const std::vector<std::string>& files) {
  std::string s =
      "<list name=\"" + std::string(name) + "\" size=\"" + std::to_string(files.size()) + "\" type=\"file\">";
  for (const std::string& f : files) s += "<file>" + f + "</file>";
  return s + "</list>";
}

// A cog file holding a Positional at a position and the given component elements.
inline std::string CogFile(const std::string& id, const std::string& components, float x = 0, float y = 0,
                           float z = 0) {
  // The components must be complete comp elements, as they are pasted in after the Positional.
  // That one stands still, is unrotated and has CompID 1, so the others need different numbers.
  return "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\"><cog CogID=\"" + id +
         "\"><string name=\"cogname\"></string><comp name=\"Positional\" CompID=\"1\">" + Vec("Position", x, y, z) +
         Vec("Velocity", 0, 0, 0) +
         "<quat name=\"Orientation\"><real name=\"x\">0</real><real name=\"y\">0</real><real name=\"z\">0</real>"
         "<real name=\"w\">1</real></quat><uint name=\"BoundingType\" type=\"BoundingType\">0</uint>"
         "<bool name=\"Visible\">true</bool></comp>" +
         components + "</cog></Stream>\n";
}

// An Effect element: TTL, Transform, sprites and texts as written, emitters and systems.
inline std::string EffectComp(float ttl, const std::vector<std::string>& emitters,
                              const std::vector<std::string>& systems, const std::string& sprites = "",
                              const std::string& fonts = "", bool transform = false) {
  auto list = [](const char* name, const char* type, const std::string& body, int n) {
    return "<list name=\"" + std::string(name) + "\" size=\"" + std::to_string(n) + "\" type=\"" + type + "\">" + body +
           "</list>";
  };
  // Counts opening tags so that a list's size matches the elements the caller wrote. The brackets
  // are part of the search, so closing tags, longer names and tags with attributes are not
  // counted: two sprites written as plain EffectSprite elements give 2.
  auto count = [](const std::string& body, const char* tag) {
    int n = 0;
    for (size_t p = body.find(std::string("<") + tag + ">"); p != std::string::npos;
         p = body.find(std::string("<") + tag + ">", p + 1))
      ++n;
    return n;
  };
  // The CompID of 12 written here is the text by which Make recognises an effect.
  return "<comp name=\"Effect\" CompID=\"12\"><real name=\"TTL\">" + std::to_string(ttl) +
         "</real><real name=\"Rate\">1</real><bool name=\"Transform\">" + (transform ? "true" : "false") +
         "</bool><file name=\"ModelFile\"></file>" +
         list("EffectSprites", "EffectSprite", sprites, count(sprites, "EffectSprite")) +
         list("FontEffects", "FontEffect", fonts, count(fonts, "FontEffect")) +
         "<list name=\"LocalLights\" size=\"0\" type=\"LocalLight\"></list>" + FileList("EmitterFiles", emitters) +
         FileList("SystemFiles", systems) + "<file name=\"AnimationFile\"></file></comp>";
}

class EffectTestBase : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    DREV::CogManager::Instance().DestroyAll();
    DREV::ParticlePool::ResetAll();
    DREV::ClearBadFileReports();
    Start();
    DREV::CogManager::Instance().RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    drev->RegisterTypes();
    camera.OnAttach();
    camera.UpVector = DREV::Vector3{0, 1, 0};
    // The view is from the origin along -z with y up, so things placed at negative z are in front
    // of the camera.
    camera.SetView(DREV::Vector3{0, 0, 0}, DREV::Vector3{0, 0, -1}, camera.UpVector);
    camera.Update();
  }
  void TearDown() override {
    // Cogs go first, while the graphics they were made with still stand. The camera is then unset,
    // so the base class tears down without a pointer to it.
    DREV::CogManager::Instance().DestroyAll();
    drev->SetActiveCamera(nullptr);
    GraphicsTest::TearDown();
  }
  // The archetype of the id (a Positional and the named components) and a cog of the file.
  DREV::Cog* Make(const std::string& id, const std::string& text, std::vector<uint32_t> compIDs = {}) {
    DREV::CogManager& cm = DREV::CogManager::Instance();
    // Without explicit IDs the components are read off the text. The quotes are part of the
    // search, so CompID 12 is not mistaken for a longer number that begins with it.
    if (compIDs.empty()) {
      if (text.find("CompID=\"12\"") != std::string::npos) compIDs.push_back(DREV::COMP_EFFECT);
      if (text.find("CompID=\"3\"") != std::string::npos) compIDs.push_back(DREV::COMP_PARTICLECOMP);
    }
    // An archetype is built once for each id. A second call with the same id reuses the first
    // one's components, even when its text holds others, but the file is written anew.
    if (!cm.FindArchetype(id)) {
      auto* composer = new DREV::CogComposer;
      composer->SetName(id);
      composer->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
      for (uint32_t c : compIDs) composer->AddComponent(c, cm.FindFactory(c));
      cm.RegisterArchetype(id, composer);
    }
    const std::string file = config.File(id + ".xml");
    WriteFile(file, text);
    return DREV::CogManager::Instance().Create(file);
  }
  // Whether the cog is queued to go at the end of the turn.
  static bool Queued(DREV::Cog* cog) { return cog && DREV::CogManager::Instance().GetQueuedCount() > 0; }

  DREV::Camera camera;
};

}  // namespace drevtest
