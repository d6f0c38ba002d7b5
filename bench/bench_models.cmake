# Skinned characters on OpenGL: the graphics library in a hidden main window, in the built data folder.
target_link_libraries(bench_models PRIVATE drev_graphics)
target_compile_definitions(bench_models PRIVATE DREV_DATA_DIR="${DREV_DATA_DIR}")
add_dependencies(bench_models data)
