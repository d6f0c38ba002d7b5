# The sound layer: stands in for FMOD 3 on OpenAL Soft (mixing) and libsndfile (decoding).
drev_library(drev_platform_sound DIR ${CMAKE_CURRENT_SOURCE_DIR}/sound
  DEPS drev_platform_sys PkgConfig::OPENAL PkgConfig::SNDFILE Threads::Threads)
