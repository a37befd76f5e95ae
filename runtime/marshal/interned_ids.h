// The runtime's interned Python names: exported globals, created at each module init
// and kept for the life of the process.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstddef>

extern "C" {

// Declares one process-wide pointer for each Python name that the runtime looks up, and the row
// type that pairs such a pointer with its text. The pointers stay null until fn_intern_static_ucso
// walks the table and stores an interned string through each slot. Code that may run before a
// module's init therefore tests its name for null and calls that function first. Each filled
// global owns one reference, and users pass it to attribute, dictionary and import calls without
// releasing it.
extern PyObject* PyWrpIdStr_Empty;
extern PyObject* PyWrpIdRawIo_Write;
extern PyObject* PyWrpIdRawIo_ReadInto;
extern PyObject* PyWrpIdRawIo_Seek;
extern PyObject* PyWrpIdRawIo_Flush;
extern PyObject* PyWrpIdRawIo_Close;
extern PyObject* PyWrpIdRawIo_Closed;
extern PyObject* PyWrpIdRawIo_Readable;
extern PyObject* PyWrpIdRawIo_Writable;
extern PyObject* PyWrpIdRawIo_Seekable;
extern PyObject* PyWrpIdRawIo_Tell;
extern PyObject* PyWrpIdRawIo_Truncate;
// Key into a type's own dictionary. The value matters as well as the presence: None marks a
// reference type, Ellipsis a value type.
extern PyObject* PyWrpIdMarkattr_VelmorClrHost;
extern PyObject* PyWrpIdMarkattr_VelmorClrCastableObj;
extern PyObject* PyWrpIdTypeName_EnumType;
extern PyObject* PyWrpIdTypeName_IntEnum;
extern PyObject* PyWrpIdTypeName_IntFlag;
extern PyObject* PyWrpIdTypeName_Uuid;
extern PyObject* PyWrpIdTypeName_Decimal;
extern PyObject* PyWrpIdTypeName_DecimalTuple;
extern PyObject* PyWrpIdTypeName_RawIOBase;
extern PyObject* PyWrpIdTypeName_BufferedIOBase;
extern PyObject* PyWrpIdTypeName_BytesAsStream;
extern PyObject* PyWrpIdTypeName_DateTime;
extern PyObject* PyWrpIdTypeName_TimeZone;
extern PyObject* PyWrpIdUuid_BytesLe;
extern PyObject* PyWrpIdDecimal_Exponent;
extern PyObject* PyWrpIdDecimal_Sign;
extern PyObject* PyWrpIdDecimal_Digits;
extern PyObject* PyWrpIdDecimal_AsTuple;
extern PyObject* PyWrpIdDateTime_Tzinfo;
extern PyObject* PyWrpIdDateTime_UtcOffset;
extern PyObject* PyWrpIdDateTime_Utc;
extern PyObject* PyWrpIdList_Extend;
extern PyObject* PyWrpIdList_Pop;
extern PyObject* PyWrpIdList_Clear;
extern PyObject* PyWrpIdList_Remove;
extern PyObject* PyWrpIdList_Index;
// The hook folder lookup reads this name and the next as attributes of the imported path module,
// then calls what it gets.
extern PyObject* PyWrpIdOsPath_DirName;
extern PyObject* PyWrpIdOsPath_Join;
extern PyObject* PyWrpIdTraceBack_FormatException;
extern PyObject* PyWrpIdTraceBack_FormatExceptionOnly;
extern PyObject* PyWrpIdTraceBack_FormatExceptionWarning;
extern PyObject* PyWrpIdTraceBack_Unknown;
extern PyObject* PyWrpIdType_Qualname;
extern PyObject* PyWrpIdWeakref_Finalize;
// The dependency check reads this attribute as the upper bound for the referenced version, and the
// next one as the lower bound.
extern PyObject* PyWrpIdOwn_Version;
extern PyObject* PyWrpIdOwn_BackwardCompatibilityThreshold;
extern PyObject* PyWrpIdCastMeth_TypeOf;
extern PyObject* PyWrpIdCastMeth_AsUniEnum;
extern PyObject* PyWrpIdTypeName_PurePath;
extern PyObject* PyWrpIdCastMeth_AssertTp;
extern PyObject* PyWrpIdCastMeth_GetTpExtraBind;
extern PyObject* PyWrpIdCastMeth_GetTpExtraTie;
extern PyObject* PyWrpIdMarkattr_Handle;
extern PyObject* PyWrpIdModuleName_Enum;
extern PyObject* PyWrpIdModuleName_Uuid;
extern PyObject* PyWrpIdModuleName_Decimal;
extern PyObject* PyWrpIdModuleName_Io;
extern PyObject* PyWrpIdModuleName_DateTime;
extern PyObject* PyWrpIdModuleName_PathLib;
extern PyObject* PyWrpIdModuleName_VelmorTivorn;
extern PyObject* PyWrpIdModuleName_Weakref;
extern PyObject* PyWrpIdFuncName_Super;
extern PyObject* PyWrpIdModuleName_Builtins;
extern PyObject* PyWrpIdObject_Repr;
extern PyObject* PyWrpIdObject_Hash;
extern PyObject* PyWrpIdObject_LT;
extern PyObject* PyWrpIdObject_LE;
extern PyObject* PyWrpIdObject_EQ;
extern PyObject* PyWrpIdObject_NE;
extern PyObject* PyWrpIdObject_GT;
extern PyObject* PyWrpIdObject_GE;
extern PyObject* PyWrpIdObject_Init;
// A non-null global proves only that its own entry was reached, because a walk that fails leaves
// the later slots as they were.
extern PyObject* PyWrpIdModuleName_OsPath;

}  // extern "C"

// Interns every name above in its fixed order. Returns 0, or -1 with the exception set
// when an interning call fails (the names made before it stay set).
int fn_intern_static_ucso();

// The number of names that fn_intern_static_ucso creates.
constexpr std::size_t PyWrpId_StaticCount = 75;

// The count above is the array bound of the table, so a new name needs its global, its row and the
// count changed together.
struct PyWrpIdEntry {
  // Address of the global rather than its value, so that the walk can replace the pointer and drop
  // the old reference.
  PyObject** slot;
  // NUL-terminated UTF-8, as PyUnicode_InternFromString expects.
  const char* text;
};
// The table that fn_intern_static_ucso walks, in its order (for tests).
extern const PyWrpIdEntry PyWrpId_StaticTable[PyWrpId_StaticCount];
