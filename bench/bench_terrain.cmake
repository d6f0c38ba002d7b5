# The test level's terrain on OpenGL in a hidden main window, started in the built data folder.
target_link_libraries(bench_terrain PRIVATE drev_graphics)
target_compile_definitions(bench_terrain PRIVATE DREV_DATA_DIR="${DREV_DATA_DIR}")
add_dependencies(bench_terrain data)
