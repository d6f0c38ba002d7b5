# The virtual-call reference lives in its own translation unit, out of the optimiser's sight.
target_sources(bench_cogs PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/CallReference.cpp)
