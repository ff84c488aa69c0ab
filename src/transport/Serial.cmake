# The USB serial link and the list of serial ports.
target_sources(orvane_transport PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SerialPortList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SerialTransport.cpp
)
