// The tagged value in which `object`, interface, collection, stream and value-type values
// cross the managed boundary. The interop assembly reads and writes it with this layout.
#pragma once

#include <cstddef>
#include <cstdint>

struct VariantArg {
    int32_t kind;
    void* value;
};

// Kinds written for parameters of the managed `object` type. Except for the two handle kinds,
// `value` is the Python object itself, borrowed for the call.
enum VariantKind : int32_t {
    kVariantRefHandle = 0,  // a reference-object handle; null for None
    kVariantStructHandle = 1,  // a value-type handle
    kVariantStr = 2,
    kVariantBytes = 3,
    kVariantBool = 4,
    kVariantInt = 5,
    kVariantFloat = 6,
    kVariantDecimal = 7,
    kVariantDecimalTuple = 8,
    kVariantDateTime = 9,
    kVariantDate = 10,
    kVariantTime = 11,
    kVariantTimeDelta = 12,
    kVariantUuid = 13,
    kVariantList = 14,
    kVariantTuple = 15,
};

// Kinds written by the converters of interface, collection, stream and value-type parameters.
enum VariantParamKind : int32_t {
    kParamRefHandle = 0,
    kParamStructHandle = 1,
    kParamPyObject = 2,  // handed through unchanged, borrowed
    kParamSequence = 3,  // another sized sequence, borrowed
};

// Kinds of values that come from the managed side.
enum VariantInKind : int32_t {
    kInOwnedHandle = 0,  // owned by the receiver; null means None
    kInLentPyObject = 2,
    kInOwnedPyObject = 6,
};

static_assert(sizeof(VariantArg) == 16, "VariantArg is 16 bytes");
static_assert(offsetof(VariantArg, kind) == 0, "VariantArg kind at offset 0");
static_assert(offsetof(VariantArg, value) == 8, "VariantArg value at offset 8");
static_assert(sizeof(VariantArg::kind) == 4, "VariantArg kind is 32 bits");
