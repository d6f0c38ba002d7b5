#pragma once
// The Zorblins' models, distance maps and skins.
#include <string_view>

#include "platform/gfx/ImageFile.h"
#include "tools/art/ArtModel.h"
#include "tools/art/Paint.h"
#include "tools/art/Rigs.h"
#include "tools/art/Sdf.h"

namespace drevtools::art {

// The kind's surface at rest, weighted to the shared rig.
SurfaceMesh ZorblinSurface(std::string_view kind);
ArtModel BuildZorblin(const ModelRow& row);
ArtModel BuildDistanceMap(const ModelRow& row);
// Textures/Zorblins/<Kind>.png, <Kind>Dumb.png, <Kind>Blind.png and Metallic.png.
plat::Image PaintZorblinSkin(const PictureRow& pic);
// Textures/Zorblins/<Kind>Art.png: the kind striking a pose.
plat::Image PaintZorblinArt(const PictureRow& pic);
// Textures/Zorblins/Icons.png: one 64-pixel cell a kind, at its zorblinIndex.
plat::Image PaintZorblinIcons(const PictureRow& pic);

}  // namespace drevtools::art
