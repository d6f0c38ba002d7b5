# Reliable delivery is measured through the network drev against raw datagrams on loopback.
target_link_libraries(bench_network PRIVATE drev_network)
