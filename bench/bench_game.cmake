# The whole game on OpenGL in a hidden main window (physics, sound on the null output, the GUI, the logic drev), started
# in the built data folder.
target_link_libraries(bench_game PRIVATE drev_game drev_physics drev_graphics drev_gui drev_audio)
target_compile_definitions(bench_game PRIVATE DREV_DATA_DIR="${DREV_DATA_DIR}")
add_dependencies(bench_game data)
