#include "managed_object.h"

#include "interop_registrations.h"
#include "managed_entry.h"
#include "managed_exception.h"
#include "managed_types.h"

namespace standin {

namespace {

// An object's release is a managed call: the Python references its parts drop (a list's items,
// a stream's file) are released once it is gone, never from inside a destructor, so that the
// thread-ending unwind a release may meet passes no destructor (see thread_unwind.h).
void release_object(void* object)
{
    if (!thread_ready()) {
        // No memory for this thread's state: the object goes with no call around it, and the
        // references it drops go at once.
        delete static_cast<ManagedObject*>(object);
        return;
    }
    ManagedCall call;
    try {
        delete static_cast<ManagedObject*>(object);
    } catch (...) {
        if (!thread_exit_caught())
            call.end();  // an error of a part: what the others dropped still goes
        throw;
    }
    call.end();
}

[[noreturn]] void no_ticket_left()
{
    throw_managed("System.OutOfMemoryException", "Insufficient memory to continue the execution of the program.");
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
    void* ticket
        = kept ? services().handle_new_kept(object, release_object) : services().handle_new(object, release_object);
    if (ticket == nullptr) {
        release_object(object);
        no_ticket_left();
    }
    return ticket;
}

void* share_handle(void* handle)
{
    void* ticket = services().handle_share(handle);
    if (ticket == nullptr && handle != nullptr && services().handle_live(handle))
        no_ticket_left();
    return ticket;
}

void* kept_ticket(void* ticket)
{
    if (ticket != nullptr)
        services().handle_keep(ticket);
    return ticket;
}

}  // namespace standin
