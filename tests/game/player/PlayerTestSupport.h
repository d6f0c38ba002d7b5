#pragma once
// Test traps of the player tests: definitions added to the data controller and archetypes of a
// Positional, a Model and a TileComp, so placement is tested apart from the real trap kinds.
#include <string>

#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "game/core/DataController.h"

namespace gametest {

inline void AddTestTrap(DREV::DataController& data, const std::string& name, int cost, int width, int depth,
                        bool orient = false, int variations = -1, char key = 'M') {
  DREV::TrapInfo t;
  t.trapKey = key;
  t.creditCost = cost;
  t.widthTileSize = width;
  t.depthTileSize = depth;
  t.MustOrient = orient;
  t.numVariations = variations;
  t.trapModelFile = "Models/UnitCube.dmf";
  t.trapImageFile = "Textures/TrapIcons/Axe.png";
  t.trapDescription = "A test trap";
  data.trapInfoMap[name] = t;
  data.trapOrder.push_back(name);
  DREV::CogManager& cm = DREV::CogManager::Instance();
  auto make = [&](const std::string& archetype) {
    if (cm.FindArchetype(archetype)) return;
    auto* c = new DREV::CogComposer;
    c->SetName(archetype);
    c->SetGroupName("traps");
    for (uint32_t id : {DREV::COMP_POSITIONAL, DREV::COMP_MODEL, DREV::COMP_TILECOMP})
      c->AddComponent(id, cm.FindFactory(id));
    cm.RegisterArchetype(archetype, c);
  };
  if (variations > 1) {
    for (int v = 1; v <= variations; ++v) make(name + std::to_string(v));
  } else {
    make(name);
  }
}

}  // namespace gametest
