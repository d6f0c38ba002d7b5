# The graphics device layer: stands in for Direct3D 9 and the parts of D3DX the engine uses.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
drev_library(drev_platform_gfx DIR ${CMAKE_CURRENT_SOURCE_DIR}/gfx
  DEPS drev_platform_sys PkgConfig::SDL2 PkgConfig::EPOXY PkgConfig::STB)
