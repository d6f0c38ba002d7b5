drev_library(drev_platform_input DIR ${CMAKE_CURRENT_SOURCE_DIR}/input DEPS drev_platform_sys PkgConfig::SDL2)
