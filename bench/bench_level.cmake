# The level load and tile queries link the game module.
target_link_libraries(bench_level PRIVATE drev_game)
