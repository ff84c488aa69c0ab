# Sources of the network protocol cores and shell: target_sources(orvane_transport PRIVATE ...)
# The sans-I/O cores of the radio's UDP remote-control protocol: packets, the stream layer and
# the connection core. Plain C++; the Qt shell builds on them.
target_sources(orvane_transport PRIVATE
  CIVAudioPackets.cpp
  ControlPackets.cpp
  Credential.cpp
  IcomNetworkCore.cpp
  IcomNetworkCoreControl.cpp
  IcomUDPStream.cpp
  StreamPackets.cpp
)

# The Qt shell: sockets, thread and timer around the core.
target_sources(orvane_transport PRIVATE IcomNetworkTransport.cpp)
