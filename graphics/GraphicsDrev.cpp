#include "graphics/GraphicsDrev.h"

namespace DREV {

namespace {
GraphicsDrev* gInstance = nullptr;
}

GraphicsDrev::GraphicsDrev() { gInstance = this; }

GraphicsDrev::~GraphicsDrev() {
  if (gInstance == this) gInstance = nullptr;
}

GraphicsDrev* GraphicsDrev::Instance() { return gInstance; }

void GraphicsDrev::Init() {}
void GraphicsDrev::Shutdown() {}
void GraphicsDrev::RegisterTypes() {}
void GraphicsDrev::Update() {}
void GraphicsDrev::Reset() {}
std::string GraphicsDrev::GetDescription() { return "Graphics Drev"; }
std::string GraphicsDrev::GetName() { return "Graphics"; }

}  // namespace DREV
