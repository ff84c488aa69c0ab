# The client core against the simulator's radio side, over the simulator's faulty link. Needs
# the simulator's LAN library, so only with the tools.
if(TARGET orvane_radiosim_lan)
  # The core and the simulator's LAN server joined by that link, compiled once for both programs
  # below. It links the network core, not the Qt shell.
  add_library(orvane_simulator_link STATIC
    ${CMAKE_CURRENT_LIST_DIR}/SimulatorLink.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SimulatorLink.h
  )
  target_include_directories(orvane_simulator_link PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(orvane_simulator_link PUBLIC
    orvane_network_core orvane_radiosim_lan orvane_test_support)
  orvane_warnings(orvane_simulator_link)

  # In virtual time: connecting and steady traffic on a lossy link, hostile packets, and
  # connections one after another.
  orvane_test_program(orvane_network_link_tests
    ${CMAKE_CURRENT_LIST_DIR}/NetworkLinkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LinkStatisticsTest.cpp
  )
  target_link_libraries(orvane_network_link_tests PRIVATE orvane_simulator_link GTest::gtest_main)

  # The Qt shell against the simulator's LAN side on real loopback UDP.
  orvane_test_program(orvane_network_loopback_tests LABELS threads realtime
    ${CMAKE_CURRENT_LIST_DIR}/QtTestMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetworkLoopbackTest.cpp
  )
  target_link_libraries(orvane_network_loopback_tests PRIVATE
    orvane_simulator_link orvane_transport orvane_runtime GTest::gtest)
endif()
