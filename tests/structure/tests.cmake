# The source tree's layer order, checked over every file.
drev_test(test_structure DIR ${CMAKE_CURRENT_LIST_DIR})
