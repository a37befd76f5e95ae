#include "host_record.h"

#include "entry_binder.h"
#include "exchange_host.h"

bool HostRecordBase::bind_slots(const char* assembly, void** slots)
{
    assembly_ = assembly;
    EntryBinder binder {assembly, managed_type_};
    for (size_t i = 0; i < entry_count_; ++i) {
        size_t which = bind_order_ ? bind_order_[i] : i;
        if (!binder.bind_one(entry_names_[which], &slots[which], error_)) {
            not_valid_ = true;
            return false;
        }
    }
    not_valid_ = false;
    return true;
}

bool HostRecordBase::bind_extra(const char* entry, void** slot)
{
    EntryBinder binder {assembly_, managed_type_};
    std::string error;
    if (binder.bind_one(entry, slot, error))
        return true;
    error_.swap(error);
    not_valid_ = true;
    return false;
}

const char* host_record_module_assembly()
{
    return ExchangeHost::get_instance()->get_assembly_name();
}
