# The radio's LAN side in the simulator: the radio's half of the protocol (src/station) behind a
# thin Qt shell on loopback sockets, with the faults of the link in between. A library of its
# own so that its tests do not need the rest of the simulator.
add_library(orvane_radiosim_lan STATIC
  ${CMAKE_CURRENT_LIST_DIR}/LanSide.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LanSide.h
)
# Included as "lan/LanSide.h" from the simulator.
target_include_directories(orvane_radiosim_lan PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(orvane_radiosim_lan PUBLIC
  orvane_radio_side orvane_protocol orvane_seeded Qt6::Core Qt6::Network)
set_target_properties(orvane_radiosim_lan PROPERTIES AUTOMOC ON)
orvane_warnings(orvane_radiosim_lan)

# The simulator composes the LAN side when this file is included after its target exists.
if(TARGET orvane_radiosim)
  target_link_libraries(orvane_radiosim PUBLIC orvane_radiosim_lan)
endif()
