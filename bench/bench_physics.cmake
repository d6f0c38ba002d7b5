# The physics step links the physics module and reads the shipped settings.
target_link_libraries(bench_physics PRIVATE drev_physics)
target_compile_definitions(bench_physics PRIVATE DREV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
