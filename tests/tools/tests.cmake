# The content check: its code-name list against the sources, and the program on the built data.
drev_test(test_tools DIR ${CMAKE_CURRENT_LIST_DIR} DEPS drev_game)
target_compile_definitions(test_tools PRIVATE DREV_CHECK_GAME_DATA="$<TARGET_FILE:CheckGameData>")
add_dependencies(test_tools CheckGameData data)
