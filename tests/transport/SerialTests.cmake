# The serial link against real pseudo-terminals, and the port list against a fake device tree.
# The transport runs its own thread, so the program needs a Qt event loop (QtTestMain.cpp).
orvane_test_program(orvane_serial_tests LABELS threads realtime
  ${CMAKE_CURRENT_LIST_DIR}/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PtyPair.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SerialTransportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SerialPortListTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SerialPermissionTest.cpp
)
target_link_libraries(orvane_serial_tests PRIVATE orvane_transport orvane_test_support GTest::gtest)

# Opens a port as the application does, for the test that needs another user to try it.
add_executable(orvane_serial_open_probe ${CMAKE_CURRENT_LIST_DIR}/SerialOpenProbe.cpp)
target_link_libraries(orvane_serial_open_probe PRIVATE orvane_transport)
orvane_warnings(orvane_serial_open_probe)
add_dependencies(orvane_serial_tests orvane_serial_open_probe)
target_compile_definitions(orvane_serial_tests PRIVATE
  SERIAL_OPEN_PROBE="$<TARGET_FILE:orvane_serial_open_probe>")
