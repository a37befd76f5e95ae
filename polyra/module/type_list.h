// The registration list of the 3D module's generated wrapper types, in dependency order
// (bases before derived types, owners before nested types). Module indexes are PolyraModule.
#pragma once

#include "type_registration.h"

extern const PyShTypeRegistration* const kPolyraTypeRegistrations;
extern const size_t kPolyraTypeRegistrationCount;
