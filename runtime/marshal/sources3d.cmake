set(SOURCES
  buffer_view.cpp
  raw_stream_callbacks.cpp
  callback_tables.cpp
  cast_result.cpp
  type_registration.cpp
)
