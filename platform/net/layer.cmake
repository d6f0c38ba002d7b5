# The socket layer: stands in for Winsock 2 on POSIX sockets.
drev_library(drev_platform_net DIR ${CMAKE_CURRENT_SOURCE_DIR}/net DEPS drev_platform_sys Threads::Threads)
