# Test programs for this part of the transports.
