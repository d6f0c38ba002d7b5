# The audio drev on the recording sound system, and real OpenAL Soft output into a wave file
# (each test process points OpenAL Soft at its own alsoft.conf before any device opens).
drev_test(test_audio DIR ${CMAKE_CURRENT_LIST_DIR} DEPS drev_audio)
# The real program under Xvfb with OpenAL Soft writing a wave file.
drev_test(test_audio_e2e DIR ${CMAKE_CURRENT_LIST_DIR}/e2e PROGRAM DEPS drev_platform_sound)
# The shipped data is read from the built data folder.
add_dependencies(test_audio data)
