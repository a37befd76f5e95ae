#include "interned_ids.h"

extern "C" {

PyObject* PyWrpIdStr_Empty = nullptr;
PyObject* PyWrpIdRawIo_Write = nullptr;
PyObject* PyWrpIdRawIo_ReadInto = nullptr;
PyObject* PyWrpIdRawIo_Seek = nullptr;
PyObject* PyWrpIdRawIo_Flush = nullptr;
PyObject* PyWrpIdRawIo_Close = nullptr;
PyObject* PyWrpIdRawIo_Closed = nullptr;
PyObject* PyWrpIdRawIo_Readable = nullptr;
PyObject* PyWrpIdRawIo_Writable = nullptr;
PyObject* PyWrpIdRawIo_Seekable = nullptr;
PyObject* PyWrpIdRawIo_Tell = nullptr;
PyObject* PyWrpIdRawIo_Truncate = nullptr;
PyObject* PyWrpIdMarkattr_VelmorClrHost = nullptr;
PyObject* PyWrpIdMarkattr_VelmorClrCastableObj = nullptr;
PyObject* PyWrpIdTypeName_EnumType = nullptr;
PyObject* PyWrpIdTypeName_IntEnum = nullptr;
PyObject* PyWrpIdTypeName_IntFlag = nullptr;
PyObject* PyWrpIdTypeName_Uuid = nullptr;
PyObject* PyWrpIdTypeName_Decimal = nullptr;
PyObject* PyWrpIdTypeName_DecimalTuple = nullptr;
PyObject* PyWrpIdTypeName_RawIOBase = nullptr;
PyObject* PyWrpIdTypeName_BufferedIOBase = nullptr;
PyObject* PyWrpIdTypeName_BytesAsStream = nullptr;
PyObject* PyWrpIdTypeName_DateTime = nullptr;
PyObject* PyWrpIdTypeName_TimeZone = nullptr;
PyObject* PyWrpIdUuid_BytesLe = nullptr;
PyObject* PyWrpIdDecimal_Exponent = nullptr;
PyObject* PyWrpIdDecimal_Sign = nullptr;
PyObject* PyWrpIdDecimal_Digits = nullptr;
PyObject* PyWrpIdDecimal_AsTuple = nullptr;
PyObject* PyWrpIdDateTime_Tzinfo = nullptr;
PyObject* PyWrpIdDateTime_UtcOffset = nullptr;
PyObject* PyWrpIdDateTime_Utc = nullptr;
PyObject* PyWrpIdList_Extend = nullptr;
PyObject* PyWrpIdList_Pop = nullptr;
PyObject* PyWrpIdList_Clear = nullptr;
PyObject* PyWrpIdList_Remove = nullptr;
PyObject* PyWrpIdList_Index = nullptr;
PyObject* PyWrpIdOsPath_DirName = nullptr;
PyObject* PyWrpIdOsPath_Join = nullptr;
PyObject* PyWrpIdTraceBack_FormatException = nullptr;
PyObject* PyWrpIdTraceBack_FormatExceptionOnly = nullptr;
PyObject* PyWrpIdTraceBack_FormatExceptionWarning = nullptr;
PyObject* PyWrpIdTraceBack_Unknown = nullptr;
PyObject* PyWrpIdType_Qualname = nullptr;
PyObject* PyWrpIdWeakref_Finalize = nullptr;
PyObject* PyWrpIdOwn_Version = nullptr;
PyObject* PyWrpIdOwn_BackwardCompatibilityThreshold = nullptr;
PyObject* PyWrpIdCastMeth_TypeOf = nullptr;
PyObject* PyWrpIdCastMeth_AsUniEnum = nullptr;
PyObject* PyWrpIdTypeName_PurePath = nullptr;
PyObject* PyWrpIdCastMeth_AssertTp = nullptr;
PyObject* PyWrpIdCastMeth_GetTpExtraBind = nullptr;
PyObject* PyWrpIdCastMeth_GetTpExtraTie = nullptr;
PyObject* PyWrpIdMarkattr_Handle = nullptr;
PyObject* PyWrpIdModuleName_Enum = nullptr;
PyObject* PyWrpIdModuleName_Uuid = nullptr;
PyObject* PyWrpIdModuleName_Decimal = nullptr;
PyObject* PyWrpIdModuleName_Io = nullptr;
PyObject* PyWrpIdModuleName_DateTime = nullptr;
PyObject* PyWrpIdModuleName_PathLib = nullptr;
PyObject* PyWrpIdModuleName_VelmorTivorn = nullptr;
PyObject* PyWrpIdModuleName_Weakref = nullptr;
PyObject* PyWrpIdFuncName_Super = nullptr;
PyObject* PyWrpIdModuleName_Builtins = nullptr;
PyObject* PyWrpIdObject_Repr = nullptr;
PyObject* PyWrpIdObject_Hash = nullptr;
PyObject* PyWrpIdObject_LT = nullptr;
PyObject* PyWrpIdObject_LE = nullptr;
PyObject* PyWrpIdObject_EQ = nullptr;
PyObject* PyWrpIdObject_NE = nullptr;
PyObject* PyWrpIdObject_GT = nullptr;
PyObject* PyWrpIdObject_GE = nullptr;
PyObject* PyWrpIdObject_Init = nullptr;
PyObject* PyWrpIdModuleName_OsPath = nullptr;

}  // extern "C"

const PyWrpIdEntry PyWrpId_StaticTable[PyWrpId_StaticCount] = {
    {&PyWrpIdStr_Empty, ""},
    {&PyWrpIdRawIo_Write, "write"},
    {&PyWrpIdRawIo_ReadInto, "readinto"},
    {&PyWrpIdRawIo_Seek, "seek"},
    {&PyWrpIdRawIo_Flush, "flush"},
    {&PyWrpIdRawIo_Close, "close"},
    {&PyWrpIdRawIo_Closed, "closed"},
    {&PyWrpIdRawIo_Readable, "readable"},
    {&PyWrpIdRawIo_Writable, "writable"},
    {&PyWrpIdRawIo_Seekable, "seekable"},
    {&PyWrpIdRawIo_Tell, "tell"},
    {&PyWrpIdRawIo_Truncate, "truncate"},
    {&PyWrpIdMarkattr_VelmorClrHost, "_velmor_clr_host"},
    {&PyWrpIdMarkattr_VelmorClrCastableObj, "_velmor_clr_castable_obj"},
    {&PyWrpIdTypeName_EnumType, "EnumType"},
    {&PyWrpIdTypeName_IntEnum, "IntEnum"},
    {&PyWrpIdTypeName_IntFlag, "IntFlag"},
    {&PyWrpIdTypeName_Uuid, "UUID"},
    {&PyWrpIdTypeName_Decimal, "Decimal"},
    {&PyWrpIdTypeName_DecimalTuple, "DecimalTuple"},
    {&PyWrpIdTypeName_RawIOBase, "RawIOBase"},
    {&PyWrpIdTypeName_BufferedIOBase, "BufferedIOBase"},
    {&PyWrpIdTypeName_BytesAsStream, "BytesAsStream"},
    {&PyWrpIdTypeName_DateTime, "datetime"},
    {&PyWrpIdTypeName_TimeZone, "timezone"},
    {&PyWrpIdUuid_BytesLe, "bytes_le"},
    {&PyWrpIdDecimal_Exponent, "exponent"},
    {&PyWrpIdDecimal_Sign, "sign"},
    {&PyWrpIdDecimal_Digits, "digits"},
    {&PyWrpIdDecimal_AsTuple, "as_tuple"},
    {&PyWrpIdDateTime_Tzinfo, "tzinfo"},
    {&PyWrpIdDateTime_UtcOffset, "utcoffset"},
    {&PyWrpIdDateTime_Utc, "utc"},
    {&PyWrpIdList_Extend, "extend"},
    {&PyWrpIdList_Pop, "pop"},
    {&PyWrpIdList_Clear, "clear"},
    {&PyWrpIdList_Remove, "remove"},
    {&PyWrpIdList_Index, "index"},
    {&PyWrpIdOsPath_DirName, "dirname"},
    {&PyWrpIdOsPath_Join, "join"},
    {&PyWrpIdTraceBack_FormatException, "format_exception"},
    {&PyWrpIdTraceBack_FormatExceptionOnly, "format_exception_only"},
    {&PyWrpIdTraceBack_FormatExceptionWarning, "FormatCallbackException"},
    {&PyWrpIdTraceBack_Unknown, "<unknown>"},
    {&PyWrpIdType_Qualname, "__qualname__"},
    {&PyWrpIdWeakref_Finalize, "finalize"},
    {&PyWrpIdOwn_Version, "VERSION"},
    {&PyWrpIdOwn_BackwardCompatibilityThreshold, "_BACKWARD_COMPATIBILITY_THRESHOLD"},
    {&PyWrpIdCastMeth_TypeOf, "_type_of"},
    {&PyWrpIdCastMeth_AsUniEnum, "_as_uni_enum"},
    {&PyWrpIdTypeName_PurePath, "PurePath"},
    {&PyWrpIdCastMeth_AssertTp, "_vlmsc2p_asserttp"},
    {&PyWrpIdCastMeth_GetTpExtraBind, "_vlmsc2p_gettpextrabind"},
    {&PyWrpIdCastMeth_GetTpExtraTie, "_vlmsc2p_gettpextratie"},
    {&PyWrpIdMarkattr_Handle, "_vlmsc2p_handle"},
    {&PyWrpIdModuleName_Enum, "enum"},
    {&PyWrpIdModuleName_Uuid, "uuid"},
    {&PyWrpIdModuleName_Decimal, "decimal"},
    {&PyWrpIdModuleName_Io, "io"},
    {&PyWrpIdModuleName_DateTime, "datetime"},
    {&PyWrpIdModuleName_PathLib, "pathlib"},
    {&PyWrpIdModuleName_VelmorTivorn, "velmor.tivorn"},
    {&PyWrpIdModuleName_Weakref, "weakref"},
    {&PyWrpIdFuncName_Super, "super"},
    {&PyWrpIdModuleName_Builtins, "builtins"},
    {&PyWrpIdObject_Repr, "__repr__"},
    {&PyWrpIdObject_Hash, "__hash__"},
    {&PyWrpIdObject_LT, "__lt__"},
    {&PyWrpIdObject_LE, "__le__"},
    {&PyWrpIdObject_EQ, "__eq__"},
    {&PyWrpIdObject_NE, "__ne__"},
    {&PyWrpIdObject_GT, "__gt__"},
    {&PyWrpIdObject_GE, "__ge__"},
    {&PyWrpIdObject_Init, "__init__"},
    {&PyWrpIdModuleName_OsPath, "os.path"},
};

int fn_intern_static_ucso() {
  for (const PyWrpIdEntry& entry : PyWrpId_StaticTable) {
    PyObject* name = PyUnicode_InternFromString(entry.text);
    if (name == nullptr) return -1;
    // A second init in the process replaces the earlier name; interned strings are shared anyway.
    Py_XSETREF(*entry.slot, name);
  }
  return 0;
}
