# The radio's LAN side: plain C++ protocol cores for the radio's half of the UDP remote-control
# protocol, with fault injection, and a thin Qt shell on loopback sockets. A library of its
# own so that its tests do not need the rest of the simulator.
add_library(orvane_radiosim_lan STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ControlPackets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Credential.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LanServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LanSide.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LanSide.h
  ${CMAKE_CURRENT_LIST_DIR}/MediaPackets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RadioStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReceiveWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StreamPacket.cpp
)
# Included as "lan/LanSide.h" from the simulator, and as "LanSide.h" inside this folder.
target_include_directories(orvane_radiosim_lan PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(orvane_radiosim_lan PUBLIC orvane_protocol orvane_seeded Qt6::Core Qt6::Network)
set_target_properties(orvane_radiosim_lan PROPERTIES AUTOMOC ON)
orvane_warnings(orvane_radiosim_lan)

# The simulator composes the LAN side when this file is included after its target exists.
if(TARGET orvane_radiosim)
  target_link_libraries(orvane_radiosim PUBLIC orvane_radiosim_lan)
endif()
