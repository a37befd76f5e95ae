#include "type_list.h"

#include "submodules.h"

// The wrapper types of the API namespaces are added here, in registration order, as their
// descriptions arrive; until then the module carries its runtime types only.
const PyShTypeRegistration* const kPolyraTypeRegistrations = nullptr;
const size_t kPolyraTypeRegistrationCount = 0;
