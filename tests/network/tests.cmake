# The network drev, its sockets, components and the LAN session, on loopback only.
drev_test(test_network DIR ${CMAKE_CURRENT_LIST_DIR} DEPS drev_network)
