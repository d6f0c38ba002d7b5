# Binary assets made by the generators at build time, into the build's data folder.
add_custom_command(OUTPUT ${DREV_DATA_DIR}/ZorblinLoading.bmp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DREV_DATA_DIR}
  COMMAND MakeSplash ${DREV_DATA_DIR}/ZorblinLoading.bmp
  DEPENDS MakeSplash
  VERBATIM)
list(APPEND generated ${DREV_DATA_DIR}/ZorblinLoading.bmp)
# The fixed textures of the graphics (white image, blob shadow, console backdrop, HUD bar).
target_link_libraries(MakeGraphicsData PRIVATE drev_platform_gfx)
add_custom_command(OUTPUT ${DREV_DATA_DIR}/Textures/White.bmp ${DREV_DATA_DIR}/Textures/ShadowDot.dds
    ${DREV_DATA_DIR}/Textures/ConsoleBack.png ${DREV_DATA_DIR}/Textures/NewBar.png
    ${DREV_DATA_DIR}/Textures/BarEdge.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DREV_DATA_DIR}/Textures
  COMMAND MakeGraphicsData ${DREV_DATA_DIR}
  DEPENDS MakeGraphicsData
  VERBATIM)
list(APPEND generated ${DREV_DATA_DIR}/Textures/White.bmp ${DREV_DATA_DIR}/Textures/ShadowDot.dds
  ${DREV_DATA_DIR}/Textures/ConsoleBack.png ${DREV_DATA_DIR}/Textures/NewBar.png
  ${DREV_DATA_DIR}/Textures/BarEdge.png)
# The overlay font: glyph texture and width file rendered from DejaVu Sans.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FONT_STB REQUIRED IMPORTED_TARGET stb)
target_link_libraries(MakeFonts PRIVATE drev_platform_gfx PkgConfig::FONT_STB)
add_custom_command(OUTPUT ${DREV_DATA_DIR}/Fonts/DejaVuSans.png ${DREV_DATA_DIR}/Fonts/DejaVuSans.dat
  COMMAND MakeFonts ${DREV_DATA_DIR}
  DEPENDS MakeFonts
  VERBATIM)
list(APPEND generated ${DREV_DATA_DIR}/Fonts/DejaVuSans.png ${DREV_DATA_DIR}/Fonts/DejaVuSans.dat)
# The fixed models: the unit quad of blob shadows and effects, the model component's default mesh.
add_custom_command(OUTPUT ${DREV_DATA_DIR}/Models/Plane.dmf ${DREV_DATA_DIR}/Models/SevenTex.3ds
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DREV_DATA_DIR}/Models
  COMMAND MakeModels ${DREV_DATA_DIR}
  DEPENDS MakeModels ${CMAKE_CURRENT_SOURCE_DIR}/DmfWriter.h ${CMAKE_CURRENT_SOURCE_DIR}/ThreeDsWriter.h
  VERBATIM)
list(APPEND generated ${DREV_DATA_DIR}/Models/Plane.dmf ${DREV_DATA_DIR}/Models/SevenTex.3ds)
# The terrain: ground layers, the test level's height image and the decal textures, then the
# information texture made by the terrain texture generator from the level's shaped heights.
add_custom_command(OUTPUT ${DREV_DATA_DIR}/Textures/Terrain/Dirt.png ${DREV_DATA_DIR}/Textures/Terrain/Grass.png
    ${DREV_DATA_DIR}/Textures/Terrain/Rock.png ${DREV_DATA_DIR}/Textures/Terrain/Height1.png
    ${DREV_DATA_DIR}/Textures/Blast0.dds ${DREV_DATA_DIR}/Textures/Blast2.dds ${DREV_DATA_DIR}/Textures/Cracked.dds
  COMMAND MakeTerrainData ${DREV_DATA_DIR}
  DEPENDS MakeTerrainData
  VERBATIM)
list(APPEND generated ${DREV_DATA_DIR}/Textures/Terrain/Dirt.png ${DREV_DATA_DIR}/Textures/Terrain/Grass.png
  ${DREV_DATA_DIR}/Textures/Terrain/Rock.png ${DREV_DATA_DIR}/Textures/Terrain/Height1.png
  ${DREV_DATA_DIR}/Textures/Blast0.dds ${DREV_DATA_DIR}/Textures/Blast2.dds ${DREV_DATA_DIR}/Textures/Cracked.dds)
target_link_libraries(MakeTerrainData PRIVATE drev_platform_gfx)
target_link_libraries(MakeInfoMap PRIVATE drev_graphics)
add_custom_command(OUTPUT ${DREV_DATA_DIR}/Textures/Terrain/Info1.bmp ${DREV_DATA_DIR}/Textures/Terrain/Shaped1.png
  COMMAND MakeInfoMap ${DREV_DATA_DIR} Data/InfoMap.xml Textures/Terrain/Height1.png 257 257 40
  DEPENDS MakeInfoMap ${DREV_DATA_DIR}/Textures/Terrain/Height1.png ${DREV_DATA_DIR}/Data/InfoMap.xml
    ${DREV_DATA_DIR}/Data/MapGeneration.xml
  VERBATIM)
list(APPEND generated ${DREV_DATA_DIR}/Textures/Terrain/Info1.bmp ${DREV_DATA_DIR}/Textures/Terrain/Shaped1.png)
# The sky, beams and particles: the dome mesh, a point cloud, the star cube map, the
# clouds, the beam strips and the particle textures.
target_link_libraries(MakeSkyData PRIVATE drev_platform_gfx)
set(sky_outputs ${DREV_DATA_DIR}/Models/skydome.dmf
  ${DREV_DATA_DIR}/Models/Effects/SpherePoints.dmf
  ${DREV_DATA_DIR}/Textures/stars.dds ${DREV_DATA_DIR}/Textures/cloudsbump.dds ${DREV_DATA_DIR}/Textures/stars.bmp
  ${DREV_DATA_DIR}/Textures/BlueGlow.dds ${DREV_DATA_DIR}/Textures/LaserBlast.dds
  ${DREV_DATA_DIR}/Textures/RedBeam.dds ${DREV_DATA_DIR}/Textures/spike.dds
  ${DREV_DATA_DIR}/Textures/Particles/Spark.png ${DREV_DATA_DIR}/Textures/Particles/Star.png
  ${DREV_DATA_DIR}/Textures/Particles/Smoke.png ${DREV_DATA_DIR}/Textures/Particles/Fire.png
  ${DREV_DATA_DIR}/Textures/Particles/Dust.png ${DREV_DATA_DIR}/Textures/Particles/Glow.png
  ${DREV_DATA_DIR}/Textures/Particles/Mist.png)
add_custom_command(OUTPUT ${sky_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DREV_DATA_DIR}/Models/Effects ${DREV_DATA_DIR}/Textures/Particles
  COMMAND MakeSkyData ${DREV_DATA_DIR}
  DEPENDS MakeSkyData ${CMAKE_CURRENT_SOURCE_DIR}/DmfWriter.h
  VERBATIM)
list(APPEND generated ${sky_outputs})
# The GUI's pictures, and a second font (bold, for in-scene text) from the bold face.
target_link_libraries(MakeGuiData PRIVATE drev_platform_gfx)
set(gui_pictures Frame256 Frame128 Panel256 ToolBar Button Check Slider Progress Combo Sweep MapIcons Icons Cursor MenuBack)
set(gui_outputs ${DREV_DATA_DIR}/Textures/LifeBackFill.png ${DREV_DATA_DIR}/Textures/RadarBack.png)
foreach(p ${gui_pictures})
  list(APPEND gui_outputs ${DREV_DATA_DIR}/Textures/Gui/${p}.png)
endforeach()
add_custom_command(OUTPUT ${gui_outputs}
  COMMAND MakeGuiData ${DREV_DATA_DIR}
  DEPENDS MakeGuiData
  VERBATIM)
list(APPEND generated ${gui_outputs})
add_custom_command(OUTPUT ${DREV_DATA_DIR}/Fonts/DejaVuSansBold.png ${DREV_DATA_DIR}/Fonts/DejaVuSansBold.dat
  COMMAND MakeFonts ${DREV_DATA_DIR} /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf DejaVuSansBold
  DEPENDS MakeFonts
  VERBATIM)
list(APPEND generated ${DREV_DATA_DIR}/Fonts/DejaVuSansBold.png ${DREV_DATA_DIR}/Fonts/DejaVuSansBold.dat)
# The debug-bounds meshes and the sample models of the model components: a multi-part static
# model, a rigid-part turret with its animations, a rigged walker with two animations.
add_custom_command(OUTPUT ${DREV_DATA_DIR}/Models/UnitCube.dmf ${DREV_DATA_DIR}/Models/UnitSphere.dmf
    ${DREV_DATA_DIR}/Models/Samples/Blocks.dmf ${DREV_DATA_DIR}/Models/Samples/Turret.dmf
    ${DREV_DATA_DIR}/Models/Samples/Walker.dmf
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DREV_DATA_DIR}/Models/Samples
  COMMAND MakeSampleModels ${DREV_DATA_DIR}
  DEPENDS MakeSampleModels ${CMAKE_CURRENT_SOURCE_DIR}/DmfWriter.h ${CMAKE_CURRENT_SOURCE_DIR}/ModelShapes.h
  VERBATIM)
list(APPEND generated ${DREV_DATA_DIR}/Models/UnitCube.dmf ${DREV_DATA_DIR}/Models/UnitSphere.dmf
  ${DREV_DATA_DIR}/Models/Samples/Blocks.dmf ${DREV_DATA_DIR}/Models/Samples/Turret.dmf
  ${DREV_DATA_DIR}/Models/Samples/Walker.dmf)
# The game's sounds and music, synthesised from a fixed seed.
target_link_libraries(MakeSounds PRIVATE drev_platform_sound)
add_custom_command(OUTPUT ${DREV_DATA_DIR}/Sounds/generated.txt
  COMMAND MakeSounds ${DREV_DATA_DIR}
  DEPENDS MakeSounds
  VERBATIM)
list(APPEND generated ${DREV_DATA_DIR}/Sounds/generated.txt)
# The small test level's tile flags; its level cog file is text data.
add_custom_command(OUTPUT ${DREV_DATA_DIR}/Data/Maps/TestLevel.bin
  COMMAND MakeTestLevel ${DREV_DATA_DIR}
  DEPENDS MakeTestLevel
  VERBATIM)
list(APPEND generated ${DREV_DATA_DIR}/Data/Maps/TestLevel.bin)
# The arena: its height image and tile flags, then its information texture from those heights.
target_link_libraries(MakeArena PRIVATE drev_platform_gfx)
add_custom_command(OUTPUT ${DREV_DATA_DIR}/Textures/Terrain/ArenaHeight.png ${DREV_DATA_DIR}/Data/Maps/Arena.bin
  COMMAND MakeArena ${DREV_DATA_DIR}
  DEPENDS MakeArena
  VERBATIM)
add_custom_command(OUTPUT ${DREV_DATA_DIR}/Textures/Terrain/ArenaInfo.bmp
  COMMAND MakeInfoMap ${DREV_DATA_DIR} Data/ArenaInfoMap.xml
  DEPENDS MakeInfoMap ${DREV_DATA_DIR}/Textures/Terrain/ArenaHeight.png ${DREV_DATA_DIR}/Data/ArenaInfoMap.xml
  VERBATIM)
list(APPEND generated ${DREV_DATA_DIR}/Textures/Terrain/ArenaHeight.png ${DREV_DATA_DIR}/Data/Maps/Arena.bin
  ${DREV_DATA_DIR}/Textures/Terrain/ArenaInfo.bmp)
# The game's levels: height images and binary lists, then each information texture from its heights.
target_link_libraries(MakeLevels PRIVATE drev_platform_gfx)
set(level_outputs)
foreach(n 1 2 3 4 5)
  list(APPEND level_outputs ${DREV_DATA_DIR}/Textures/Terrain/Level${n}Height.png ${DREV_DATA_DIR}/Data/Maps/Level${n}.bin)
endforeach()
add_custom_command(OUTPUT ${level_outputs}
  COMMAND MakeLevels ${DREV_DATA_DIR}
  DEPENDS MakeLevels
  VERBATIM)
list(APPEND generated ${level_outputs})
foreach(n 1 2 3 4 5)
  add_custom_command(OUTPUT ${DREV_DATA_DIR}/Textures/Terrain/Level${n}Info.bmp
    COMMAND MakeInfoMap ${DREV_DATA_DIR} Data/Level${n}InfoMap.xml
    DEPENDS MakeInfoMap ${DREV_DATA_DIR}/Textures/Terrain/Level${n}Height.png ${DREV_DATA_DIR}/Data/Level${n}InfoMap.xml
    VERBATIM)
  list(APPEND generated ${DREV_DATA_DIR}/Textures/Terrain/Level${n}Info.bmp)
endforeach()
# The game's art and its contract.
include(${CMAKE_CURRENT_SOURCE_DIR}/art/art.cmake)
