"""Let a program read and write a bytearray as a binary stream, without copying it."""
import velmor.tivorn as tivorn

frame = bytearray(b"header: 1\nbody: hello\n" + b"\0" * 10)

with tivorn.BytesAsStream(frame, "rw") as stream:
    print("first line:", stream.readline())
    stream.seek(0, 2)           # the end of the buffer; a stream never grows
    stream.seek(-10, 1)
    written = stream.write(b"tail-bytes-that-do-not-fit")
    print("wrote", written, "of 26 bytes; position", stream.tell())

print("buffer now:", bytes(frame))

# Outside the wrapper world the type tests are the Python ones.
print("is_assignable(5, int):", tivorn.is_assignable(5, int))
print("is_typeof_eq(True, int):", tivorn.is_typeof_eq(True, int))
try:
    tivorn.cast(int, 5)
except ValueError as error:
    print("cast(int, 5):", error)
