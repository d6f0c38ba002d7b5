# The physics drev and its components, on a flat test terrain.
drev_test(test_physics DIR ${CMAKE_CURRENT_LIST_DIR} DEPS drev_physics)
