# Included from tests/, so the folder is this file's own, not the current source folder.
drev_test(test_input DIR ${CMAKE_CURRENT_LIST_DIR} DEPS drev_input)
