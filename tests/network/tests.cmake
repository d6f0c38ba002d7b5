# The network drev, its sockets, components and the LAN session, on loopback only.
drev_test(test_network DIR ${CMAKE_CURRENT_LIST_DIR} DEPS drev_network)

# Two processes: a small program of the engine's libraries serves a session, another joins it.
add_executable(net_peer ${CMAKE_CURRENT_LIST_DIR}/e2e/NetPeer.cpp)
target_link_libraries(net_peer PRIVATE drev_network)
add_executable(test_network_e2e ${CMAKE_CURRENT_LIST_DIR}/e2e/TwoProcessTest.cpp ${CMAKE_CURRENT_LIST_DIR}/NetNamespace.cpp)
target_link_libraries(test_network_e2e PRIVATE drev_network drev_test_common GTest::gtest_main)
target_compile_definitions(test_network_e2e PRIVATE DREV_NET_PEER="$<TARGET_FILE:net_peer>")
add_dependencies(test_network_e2e net_peer)
gtest_discover_tests(test_network_e2e WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  PROPERTIES ENVIRONMENT DREV_NONINTERACTIVE=1 DISCOVERY_TIMEOUT 60)
