# The engine core, one folder per layer.
drev_test(test_drev DIR ${CMAKE_CURRENT_LIST_DIR} DEPS drev_core)
