# The art: every model, picture and material of the contract (tools/art/ArtContract.h), made by
# MakeArt at build time. It runs again only when one of its sources changes.
find_package(meshoptimizer REQUIRED)
file(GLOB art_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/art/*.cpp)
file(GLOB art_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/art/*.h)
list(FILTER art_srcs EXCLUDE REGEX "/(MakeArt|ContactSheet)\\.cpp$")
# The generators as a library, so that the tests rebuild what the files should hold.
add_library(drev_art STATIC ${art_srcs})
target_include_directories(drev_art PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(drev_art PUBLIC drev_core drev_platform_gfx PRIVATE meshoptimizer::meshoptimizer)
add_executable(MakeArt ${CMAKE_CURRENT_SOURCE_DIR}/art/MakeArt.cpp)
target_link_libraries(MakeArt PRIVATE drev_art)
add_custom_command(OUTPUT ${DREV_DATA_DIR}/Models/Art.txt
  COMMAND MakeArt ${DREV_DATA_DIR}
  DEPENDS MakeArt ${art_headers} ${CMAKE_CURRENT_SOURCE_DIR}/DmfWriter.h ${CMAKE_CURRENT_SOURCE_DIR}/ModelShapes.h
  VERBATIM)
list(APPEND generated ${DREV_DATA_DIR}/Models/Art.txt)
# The contact sheets: every contract model drawn by the engine's renderer (needs a display).
pkg_check_modules(ART_STB REQUIRED IMPORTED_TARGET stb)
add_executable(ContactSheet ${CMAKE_CURRENT_SOURCE_DIR}/art/ContactSheet.cpp)
target_link_libraries(ContactSheet PRIVATE drev_graphics drev_art PkgConfig::ART_STB)
