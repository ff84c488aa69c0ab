# The client core against the simulator's radio side in virtual time, over the simulator's
# faulty link: connecting and steady traffic on a lossy link, hostile packets, and connections
# one after another. Needs the simulator's LAN library, so only with the tools.
if(TARGET orvane_radiosim_lan)
  orvane_test_program(orvane_network_link_tests
    ${CMAKE_CURRENT_LIST_DIR}/NetworkLinkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LinkStatisticsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SimulatorLink.cpp
  )
  target_include_directories(orvane_network_link_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(orvane_network_link_tests PRIVATE
    orvane_network_core orvane_radiosim_lan orvane_test_support GTest::gtest_main)
endif()

# The Qt shell against the simulator's LAN side on real loopback UDP.
if(TARGET orvane_radiosim_lan)
  orvane_test_program(orvane_network_loopback_tests
    ${CMAKE_CURRENT_LIST_DIR}/QtTestMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetworkLoopbackTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SimulatorLink.cpp
  )
  target_include_directories(orvane_network_loopback_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(orvane_network_loopback_tests PRIVATE
    orvane_transport orvane_radiosim_lan orvane_runtime orvane_test_support GTest::gtest)
endif()
