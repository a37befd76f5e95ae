set(SOURCES
  clr_host.cpp
  error_bridge.cpp
)
