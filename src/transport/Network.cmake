# The radio's UDP remote-control protocol: its sans-I/O cores and the Qt shell around them.

# The cores: packets, the stream layer and the connection core, with the errors they report.
# Plain C++ on orvane_protocol alone, so that the fuzzers, the core tests and the benchmark link
# no Qt and no audio: received CI-V and audio leave through the shell's callbacks.
add_library(orvane_network_core STATIC
  AudioReorder.cpp
  CIVAudioPackets.cpp
  ControlPackets.cpp
  Credential.cpp
  Deadline.h
  IcomNetworkCore.cpp
  IcomNetworkCoreControl.cpp
  IcomUDPStream.cpp
  NetworkCoreShell.h
  ReceiveOrder.cpp
  StreamPackets.cpp
  TransportError.cpp
)
target_include_directories(orvane_network_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
target_link_libraries(orvane_network_core PUBLIC orvane_protocol)
orvane_warnings(orvane_network_core)

# The Qt shell: sockets, thread and timer around the core, and the jitter buffer that receive
# audio goes into.
target_sources(orvane_transport PRIVATE IcomNetworkTransport.cpp)
target_link_libraries(orvane_transport PUBLIC orvane_network_core)
