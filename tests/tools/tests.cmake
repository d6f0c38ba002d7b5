# The generators and the content check: the built art against its contract, read back through
# the engine's loaders; the check's code-name list against the sources, and the program on the
# built data.
drev_test(test_tools DIR ${CMAKE_CURRENT_LIST_DIR} DEPS drev_game drev_graphics drev_art)
target_compile_definitions(test_tools PRIVATE DREV_CHECK_GAME_DATA="$<TARGET_FILE:CheckGameData>" DREV_CMAKE="${CMAKE_COMMAND}")
add_dependencies(test_tools CheckGameData data)
# The contact sheets, drawn by the real renderer under Xvfb.
drev_test(test_tools_gl DIR ${CMAKE_CURRENT_LIST_DIR} GL DEPS drev_graphics drev_art)
if(TARGET test_tools_gl)
  target_compile_definitions(test_tools_gl PRIVATE DREV_CONTACT_SHEET="$<TARGET_FILE:ContactSheet>")
  if(DREV_E2E_MESA_DRIVER)
    target_compile_definitions(test_tools_gl PRIVATE DREV_E2E_KEEP_LOADED="${DREV_E2E_MESA_DRIVER}")
  endif()
  add_dependencies(test_tools_gl ContactSheet data)
endif()
