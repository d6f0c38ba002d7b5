# The GUI: widgets, the GUI system and the widget component on the recording device without a
# display, and the demonstration window drawn by OpenGL under Xvfb.
drev_test(test_gui DIR ${CMAKE_CURRENT_LIST_DIR} DEPS drev_gui)
drev_test(test_gui_gl DIR ${CMAKE_CURRENT_LIST_DIR} GL DEPS drev_gui)
foreach(t test_gui test_gui_gl)
  if(TARGET ${t})
    add_dependencies(${t} data)
  endif()
endforeach()
# The real program under Xvfb, driven by the real mouse and keyboard through xdotool.
drev_test(test_gui_e2e DIR ${CMAKE_CURRENT_LIST_DIR}/e2e PROGRAM SERIAL)
