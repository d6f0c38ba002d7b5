# The game core: rules, tiles, level files, registration, camera and steering.
drev_test(test_game DIR ${CMAKE_CURRENT_LIST_DIR} DEPS drev_game drev_audio)
