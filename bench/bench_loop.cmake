# The engine starts in a temporary folder made from the shipped configuration and scripts.
target_compile_definitions(bench_loop PRIVATE DREV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
