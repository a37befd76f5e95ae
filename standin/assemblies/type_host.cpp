// "Velmor.Loomix.Generic.WrpQr_Type_1DFEF1EF": the test that tells a System.Type object from
// any other, behind the Type parameters of every wrapper.
#include "managed_entry.h"
#include "managed_types.h"

namespace standin {

namespace {

constexpr const char kType[] = "Velmor.Loomix.Generic.WrpQr_Type_1DFEF1EF";

int32_t btp_IsAssignable(void* handle)
{
    return managed_entry(
        kType, "btp_IsAssignable", [&] { return "handle=" + pointer_text(handle); }, int32_t(0),
        [&]() -> int32_t { return is_system_type(object_of(handle)) ? 1 : 0; });
}

}  // namespace

void add_type_test_entries(std::vector<StandinEntry>& table)
{
    table.push_back({kType, "btp_IsAssignable", reinterpret_cast<void*>(btp_IsAssignable)});
}

}  // namespace standin
