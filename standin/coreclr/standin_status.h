// Failure statuses of the stand-in runtime's hosting API, shared with the wrapper library.
// Distinct values let a test tell why a binding failed.
#pragma once

#include <new>

// Failure statuses of coreclr_create_delegate (and of the wrapper when no runtime is up).
namespace standin_status {
constexpr int kInvalidArgument = -1;
constexpr int kNoDomain = -2;
constexpr int kNoAssembly = -3;
constexpr int kNoType = -4;
constexpr int kNoMember = -5;
constexpr int kAlreadyInitialized = -6;
// E_OUTOFMEMORY, as the runtime reports a request it has no memory for.
constexpr int kOutOfMemory = static_cast<int>(0x8007000Eu);
// E_FAIL: any other failure inside an entry point (none leaves it as a C++ exception).
constexpr int kFailed = static_cast<int>(0x80004005u);
}  // namespace standin_status

namespace standin_status {
// `body()`'s status, or the status of the C++ exception it threw: no exception leaves a C entry
// point.
template <class Body>
int guarded(Body body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (const std::exception&) {
        return kFailed;
    }
}
}  // namespace standin_status
