# The graphics library: tests on the recording device without a display, and a few GL frames
# under Xvfb. Both read the built data folder (effects, Methods.xml, generated textures).
drev_test(test_graphics DIR ${CMAKE_CURRENT_LIST_DIR}/unit DEPS drev_graphics)
drev_test(test_graphics_gl DIR ${CMAKE_CURRENT_LIST_DIR}/gl DEPS drev_graphics LABELS gl)
foreach(t test_graphics test_graphics_gl)
  if(TARGET ${t})
    add_dependencies(${t} data)
  endif()
endforeach()
