// File names of the native libraries the CLR host loads (Linux forms).
#pragma once

namespace velmor_host {

constexpr const char kWrapperLibraryName[] = "libvelmor.embed.coreclrwrap.so";
constexpr const char kWrapperLibraryDebugName[] = "libvelmor.embed.coreclrwrap.debug.so";
constexpr const char kCoreClrLibraryName[] = "libcoreclr.so";

}  // namespace velmor_host
