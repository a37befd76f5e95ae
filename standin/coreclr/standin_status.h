// Failure statuses of the stand-in runtime's hosting API, shared with the wrapper library.
// Distinct values let a test tell why a binding failed.
#pragma once

// Failure statuses of coreclr_create_delegate (and of the wrapper when no runtime is up).
namespace standin_status {
constexpr int kInvalidArgument = -1;
constexpr int kNoDomain = -2;
constexpr int kNoAssembly = -3;
constexpr int kNoType = -4;
constexpr int kNoMember = -5;
constexpr int kAlreadyInitialized = -6;
}  // namespace standin_status
