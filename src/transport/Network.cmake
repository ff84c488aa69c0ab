# Sources of the network protocol cores and shell: target_sources(orvane_transport PRIVATE ...)
