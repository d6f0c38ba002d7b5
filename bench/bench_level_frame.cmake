# The test terrain level on OpenGL in a hidden main window with physics, started in the built data folder.
target_link_libraries(bench_level_frame PRIVATE drev_graphics drev_physics)
target_compile_definitions(bench_level_frame PRIVATE DREV_DATA_DIR="${DREV_DATA_DIR}")
add_dependencies(bench_level_frame data)
