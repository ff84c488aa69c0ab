# The serial link against real pseudo-terminals, and the port list against a fake device tree.
# The transport runs its own thread, so the program needs a Qt event loop (QtTestMain.cpp).
orvane_test_program(orvane_serial_tests
  ${CMAKE_CURRENT_LIST_DIR}/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PtyPair.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SerialTransportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SerialPortListTest.cpp
)
target_link_libraries(orvane_serial_tests PRIVATE orvane_transport orvane_test_support GTest::gtest)
