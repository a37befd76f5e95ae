// The managed side's calls into Python implementations of its interfaces, through the reverse
// calls the host registered (positions from 0 in the reverse-call table). The proxy owns the result
// slots of each call and releases every filled one after it; a failed call becomes a managed
// exception carrying the Python error.
#pragma once

#include "boxed_values.h"

namespace standin {

// The positions of the reverse calls in the host's table, from 0.
enum ReverseCallPosition : int {
    kNamedObjectName = 0,  // INamedObject.name
    kGetIndices = 1,       // IIndexedVertexElement.indices
    kToMesh = 2,           // IMeshConvertible.to_mesh
    kGetDirection = 3,     // IOrientable.direction, get and set, and its target
    kSetDirection = 4,
    kGetTarget = 5,
    kSetTarget = 6,
    kFirstBind = 7,        // ICommandList: bind_pipeline, bind_vertex_buffer, bind_index_buffer, bind_descriptor_set
    kFirstCommand = 11,    // then draw(a, b), draw(), draw_index(), draw_index(a, b), push_constants x2
    kDrawAll = 12,
    kPushConstants = 15,   // push_constants(stage, data)
    kLastCommand = 16,
    kQueueAdd = 17,        // IRenderQueue.add
    kGetDecoders = 18,     // ITextureCodec.get_decoders, get_encoders
    kGetEncoders = 19,
    kDecode = 20,          // ITextureDecoder.decode
    kEncode = 21,          // ITextureEncoder.encode, file_extension
    kFileExtension = 22,
};

constexpr int kMaxReverseSlots = 5;

// The slots of one reverse call, released as the managed caller releases them.
struct ReverseSlots {
    PyObjectOpaque* items[kMaxReverseSlots] = {};
    ReverseSlots() = default;
    ReverseSlots(const ReverseSlots&) = delete;
    ReverseSlots& operator=(const ReverseSlots&) = delete;
    ~ReverseSlots()
    {
        for (PyObjectOpaque* item : items)
            if (item != nullptr)
                py_release(item);
    }
};

// The registered reverse call at `position` (NotSupportedException when there is none).
void* reverse_call(int position);
// Throws the Python error a reverse call left when it reported failure (`done` 0).
void check_reverse_call(int done, const char* what);
// A new reference to None.
PyObjectOpaque* python_none();

}  // namespace standin
