#pragma once
// A list of points read from a dmf file, shared by file name through the "DistanceMaps"
// manager; particle emitters place particles on them.
#include <string>
#include <vector>

#include "DREV/asset/Asset.h"
#include "DREV/math/Vector3.h"

namespace DREV {

class DistanceMap : public Asset {
 public:
  static constexpr std::size_t kPointBytes = 12;

  DistanceMap() = default;
  // The file's point list; empty when the file has none or is bad.
  bool Load(std::string fileName);
  DistanceMap* AddRef() {
    Asset::AddRef();
    return this;
  }
  std::size_t GetByteSize() const override { return Points.size() * kPointBytes; }

  std::vector<Vector3> Points;

 protected:
  ~DistanceMap() override = default;
};

}  // namespace DREV
