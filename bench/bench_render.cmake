# Frames on OpenGL: the graphics library in a hidden main window, started in the built data folder.
target_link_libraries(bench_render PRIVATE drev_graphics)
target_compile_definitions(bench_render PRIVATE DREV_DATA_DIR="${DREV_DATA_DIR}")
add_dependencies(bench_render data)
