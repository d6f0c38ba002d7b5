# Binary assets made by the generators at build time, into the build's data folder.
add_custom_command(OUTPUT ${DREV_DATA_DIR}/ZorblinLoading.bmp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DREV_DATA_DIR}
  COMMAND MakeSplash ${DREV_DATA_DIR}/ZorblinLoading.bmp
  DEPENDS MakeSplash
  VERBATIM)
list(APPEND generated ${DREV_DATA_DIR}/ZorblinLoading.bmp)
