# The arena world headless (physics, sound on the null output, graphics on the recording device, the logic drev) in the
# built data folder.
target_link_libraries(bench_zorblins PRIVATE drev_game drev_physics drev_graphics drev_audio)
target_compile_definitions(bench_zorblins PRIVATE DREV_DATA_DIR="${DREV_DATA_DIR}")
add_dependencies(bench_zorblins data)
