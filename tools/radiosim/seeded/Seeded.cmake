# Seeded randomness, plain C++ and header-only: the generator behind the simulated band, noise
# and ids, and the faulty datagram link it drives. The simulator and the tests share it, so the
# tests include this file themselves when the simulator is not built.
if(NOT TARGET orvane_seeded)
  add_library(orvane_seeded INTERFACE)
  # Included as "seeded/FaultyLink.h".
  target_include_directories(orvane_seeded INTERFACE ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(orvane_seeded INTERFACE orvane_protocol)
endif()
