#pragma once
// The real generators of the contract's rows, found by file name. A row without one is
// written as a stand-in.
#include <string_view>

#include "platform/gfx/ImageFile.h"
#include "tools/art/ArtModel.h"

namespace drevtools::art {

using ModelBuilder = ArtModel (*)(const ModelRow&);
using PictureBuilder = plat::Image (*)(const PictureRow&);

// The real generator of a row, or null while the row has only its stand-in.
ModelBuilder FindBuilder(const ModelRow& row);
PictureBuilder FindPicture(const PictureRow& pic);

// The row's model as the build writes it: its real generator's, else the stand-in.
ArtModel BuildModel(const ModelRow& row);
// The row's picture likewise.
plat::Image BuildPicture(const PictureRow& pic);

// The generators, by what they make.
ArtModel BuildTower(const ModelRow& row);
ArtModel BuildHand(const ModelRow& row);
ModelBuilder TrapBuilder(std::string_view file);
ModelBuilder PropBuilder(const ModelRow& row);
plat::Image PaintPropAtlas(const PictureRow& pic);
plat::Image PaintDoodadAtlas(const PictureRow& pic);
plat::Image PaintGlow(const PictureRow& pic);
plat::Image PaintMist(const PictureRow& pic);
plat::Image PaintTrapIcon(const PictureRow& pic);
plat::Image PaintStatusIcon(const PictureRow& pic);
plat::Image PaintTrapAtlas(const PictureRow& pic);
plat::Image PaintHandAtlas(const PictureRow& pic);
ArtModel BuildWall(const ModelRow& row);
ArtModel BuildChunk(const ModelRow& row);
plat::Image PaintTowerAtlas(const PictureRow& pic);
plat::Image PaintWallAtlas(const PictureRow& pic);

// A picture that is plainly a placeholder: the row's colour, a gradient and a frame.
plat::Image StandInPicture(const PictureRow& pic);

}  // namespace drevtools::art
