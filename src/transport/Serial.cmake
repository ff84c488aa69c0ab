# Sources of the serial link: target_sources(orvane_transport PRIVATE ...)
