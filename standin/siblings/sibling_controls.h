// Test controls of a sibling module, read from the environment at each import:
//   VELMOR_STANDIN_<M>_FAIL_IMPORT=1          the import fails with ImportError
//   VELMOR_STANDIN_<M>_VERSION=a.b.c.d        VERSION reports another version
//   VELMOR_STANDIN_<M>_THRESHOLD=a.b.c.d      _BACKWARD_COMPATIBILITY_THRESHOLD likewise
//   VELMOR_STANDIN_<M>_OMIT=NAME[,NAME...]     the module lacks these attributes
//   VELMOR_STANDIN_QUENDA_NO_CAPSULE=1         velmor.quenda lacks its _C_APIF capsule
// <M> is the module's short name in upper case (BRENLOW, QUENDA).
#pragma once

#include <cstdint>
#include <string>

namespace sibling {

struct Version {
    int32_t components[4];
    std::string view;
};

class Controls {
public:
    explicit Controls(const char* module_word) : word_(module_word) { }

    bool flag(const char* control) const;
    bool omits(const char* attribute) const;
    // The version named by a control, or fallback. False (with an ImportError set) when the
    // control holds no valid version.
    bool version(const char* control, const Version& fallback, Version& out) const;

private:
    bool get(const char* control, std::string& value) const;
    std::string word_;
};

}  // namespace sibling
