#include "managed_object.h"

#include "interop_registrations.h"
#include "managed_exception.h"
#include "managed_types.h"

namespace standin {

namespace {

void release_object(void* object)
{
    delete static_cast<ManagedObject*>(object);
}

}  // namespace

ManagedObject::ManagedObject(const ManagedType& type) : type_name(&type.name), runtime_type(&type) { }

ManagedObject& object_of(void* handle)
{
    if (!handle)
        throw_managed("System.NullReferenceException", "Object reference not set to an instance of an object.");
    void* object = services().handle_target(handle);
    if (!object)
        throw_managed("System.ObjectDisposedException", "The handle is not live.");
    return *static_cast<ManagedObject*>(object);
}

void* new_handle(ManagedObject* object, bool kept)
{
    return kept ? services().handle_new_kept(object, release_object) : services().handle_new(object, release_object);
}

void* kept_ticket(void* ticket)
{
    if (ticket != nullptr)
        services().handle_keep(ticket);
    return ticket;
}

}  // namespace standin
