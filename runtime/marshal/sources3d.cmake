set(SOURCES
  conversions/buffer_view.cpp
  callbacks/raw_stream_callbacks.cpp
  callbacks/callback_tables.cpp
  objects/cast_result.cpp
  types/type_registration.cpp
)
