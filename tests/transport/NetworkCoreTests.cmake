# Test programs for this part of the transports.
# The sans-I/O cores of the network protocol: packets, stream layer and connection core, in
# virtual time, with a scripted radio over a simulated link.
orvane_test_program(orvane_network_core_tests
  NetworkCorePacketsTest.cpp
  NetworkCoreStreamTest.cpp
  NetworkCoreRecoveryTest.cpp
  NetworkCoreOpenTest.cpp
  NetworkCoreSessionTest.cpp
  NetworkCoreSimulatedLinkTest.cpp
  SimulatedNetwork.cpp
)
# The core target alone: a Qt or audio header in the cores or these tests fails the build.
target_link_libraries(orvane_network_core_tests PRIVATE
  orvane_scripted_radio orvane_seeded GTest::gtest_main)
