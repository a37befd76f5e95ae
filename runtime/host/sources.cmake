set(SOURCES
  netcore_version.cpp
  pal.cpp
  strux.cpp
  trace.cpp
)
