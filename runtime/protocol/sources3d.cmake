set(SOURCES
  buffer_view.cpp
  interop_registration.cpp
)
