# The audio drev on OpenAL Soft's null output, in a temporary folder.
target_link_libraries(bench_audio PRIVATE drev_audio)
