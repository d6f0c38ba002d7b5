# A HUD-sized screen of widgets on OpenGL: the GUI library in a hidden main window.
target_link_libraries(bench_gui PRIVATE drev_gui)
target_compile_definitions(bench_gui PRIVATE DREV_DATA_DIR="${DREV_DATA_DIR}")
add_dependencies(bench_gui data)
