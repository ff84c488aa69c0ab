# The simulator's LAN side: its protocol cores in virtual time, and its Qt shell over real
# loopback UDP (LanTestMain.cpp runs a Qt event loop for that), a program of its own so that the
# cores stay in the quick loop.
orvane_test_program(orvane_radiosim_lan_tests
  ${CMAKE_CURRENT_LIST_DIR}/LanStreamTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LanServerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LanFaultTest.cpp
)
target_include_directories(orvane_radiosim_lan_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(orvane_radiosim_lan_tests PRIVATE
  orvane_radio_side orvane_radiosim_lan orvane_test_support GTest::gtest_main)

orvane_test_program(orvane_radiosim_lan_loopback_tests LABELS realtime
  ${CMAKE_CURRENT_LIST_DIR}/LanTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LanSideTest.cpp
)
target_include_directories(orvane_radiosim_lan_loopback_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(orvane_radiosim_lan_loopback_tests PRIVATE
  orvane_radiosim_lan orvane_runtime orvane_test_support GTest::gtest)
