# Values from outside with declared ranges: every damaged field and command argument the review
# found accepted without a word, through the real readers and commands.
drev_test(test_checked DIR ${CMAKE_CURRENT_LIST_DIR} DEPS drev_gui drev_audio drev_physics drev_network)
if(TARGET test_checked)
  add_dependencies(test_checked data)
endif()
