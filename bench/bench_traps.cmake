# Thirty traps on the arena with the whole headless game (physics, recording graphics, logic).
target_link_libraries(bench_traps PRIVATE drev_game drev_audio drev_physics drev_graphics)
target_compile_definitions(bench_traps PRIVATE DREV_DATA_DIR="${DREV_DATA_DIR}")
add_dependencies(bench_traps data)
target_sources(bench_traps PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/HeadlessGame.cpp)
