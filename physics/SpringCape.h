#pragma once
// Cloth, a chain or a lattice of point masses hanging from its cog: nodes joined by distance
// constraints, moved by Verlet integration under gravity, some pinned to the cog. The physics
// drev runs it once per step and its springs are drawn as debug lines.
#include <cstdint>
#include <vector>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Vector3.h"

namespace DREV {

struct CapeNode {
  Vector3 position;
  Vector3 previous;  // for a pinned node: its fixed offset in the cog's frame
  float mass = 0;
  Vector3 rest;  // the position at creation, in the cog's frame
  bool pinned = false;
};

struct CapeSpring {
  uint32_t a = 0, b = 0;  // node indices
  float rest = 0;
};

class SpringCape : public Component {
 public:
  // Leaves the cape list.
  ~SpringCape() override;
  void Serialize(Stream& stream) override;
  // Builds the nodes and springs and joins the cape list.
  void OnAttach() override;
  std::string GetTypeName() const override { return "SpringCape"; }
  int GetCompID() const override { return COMP_SPRINGCAPE; }

  // Builds the grid for Dimension, NumNodes and SideLength, in the cog's frame.
  void Build();
  // Pulls the nodes of every spring toward its rest length.
  void Relax();
  void Integrate(float dt);
  // Hands every spring to the graphics drev's debug-line list.
  void Draw();
  // How many times Relax walks the springs: from the speed of the cog the cape's follower
  // follows, 1 to 10.
  int RelaxIterations() const;

  const std::vector<CapeNode>& GetNodes() const { return mNodes; }
  std::vector<CapeNode>& GetNodes() { return mNodes; }
  const std::vector<CapeSpring>& GetSprings() const { return mSprings; }

  bool UseContraints = false;
  bool CrossStitch = false;
  float CapeMass = 1.0f;
  float SpringConstant = 0.1f;   // kept for the file; the simulation does not use it
  float SpringToNatural = 0;     // kept for the file
  float DampeningForce = 0.75f;  // kept for the file
  int32_t Dimension = 2;
  int32_t NumNodes = 4;
  float SideLength = 2.0f;

 private:
  void AddSpring(uint32_t a, uint32_t b, float scale);

  std::vector<CapeSpring> mSprings;
  std::vector<CapeNode> mNodes;
};

class SpringCapeFactory : public TypedComponentFactory<SpringCape> {
 public:
  static SpringCapeFactory& Instance();
};

}  // namespace DREV
