# Particles on OpenGL: the graphics library in a hidden main window, started in the built data folder.
target_link_libraries(bench_particles PRIVATE drev_graphics)
target_compile_definitions(bench_particles PRIVATE DREV_DATA_DIR="${DREV_DATA_DIR}")
add_dependencies(bench_particles data)
