set(SOURCES
  buffer_view.cpp
)
