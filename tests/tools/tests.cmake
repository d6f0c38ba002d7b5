# The generators: the built art against its contract, read back through the engine's loaders.
drev_test(test_tools DIR ${CMAKE_CURRENT_LIST_DIR} DEPS drev_graphics drev_art)
if(TARGET test_tools)
  add_dependencies(test_tools data)
endif()
