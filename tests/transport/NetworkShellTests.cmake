# The network transport's Qt shell over real loopback UDP against the scripted radio.
orvane_test_program(orvane_network_shell_tests LABELS threads realtime
  ${CMAKE_CURRENT_LIST_DIR}/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetworkShellTest.cpp
)
target_link_libraries(orvane_network_shell_tests PRIVATE orvane_loopback_radio GTest::gtest)
