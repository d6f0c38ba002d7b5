# The HUD on the arena with the whole headless game (recording graphics with the GUI, logic).
target_link_libraries(bench_player PRIVATE drev_game drev_audio drev_physics drev_graphics drev_gui)
target_compile_definitions(bench_player PRIVATE DREV_DATA_DIR="${DREV_DATA_DIR}")
add_dependencies(bench_player data)
target_sources(bench_player PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/HeadlessGame.cpp)
