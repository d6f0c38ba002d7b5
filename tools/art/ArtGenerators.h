#pragma once
// The real generators of the contract's rows, found by file name. A row without one is
// written as a stand-in.
#include <string_view>

#include "platform/gfx/ImageFile.h"
#include "tools/art/ArtModel.h"

namespace drevtools::art {

using ModelBuilder = ArtModel (*)(const ModelSpec&);
using PictureBuilder = plat::Image (*)(const PictureSpec&);

// The real generator of a row, or null while the row has only its stand-in.
ModelBuilder FindBuilder(const ModelSpec& row);
PictureBuilder FindPicture(const PictureSpec& pic);

// The row's model as the build writes it: its real generator's, else the stand-in.
ArtModel BuildModel(const ModelSpec& row);
// The row's picture likewise.
plat::Image BuildPicture(const PictureSpec& pic);

// The generators, by what they make.
ArtModel BuildTower(const ModelSpec& row);
ArtModel BuildHand(const ModelSpec& row);
plat::Image PaintHandAtlas(const PictureSpec& pic);
ArtModel BuildWall(const ModelSpec& row);
ArtModel BuildChunk(const ModelSpec& row);
plat::Image PaintTowerAtlas(const PictureSpec& pic);
plat::Image PaintWallAtlas(const PictureSpec& pic);

// A picture that is plainly a placeholder: the row's colour, a gradient and a frame.
plat::Image StandInPicture(const PictureSpec& pic);

}  // namespace drevtools::art
