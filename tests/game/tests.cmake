# The game core: rules, tiles, level files, registration, camera and steering.
drev_test(test_game DIR ${CMAKE_CURRENT_LIST_DIR} DEPS drev_game drev_audio)
# The real program under Xvfb, played with the real mouse and keys through xdotool.
drev_test(test_player_e2e DIR ${CMAKE_CURRENT_LIST_DIR}/player/e2e PROGRAM SERIAL DEPS drev_core)
