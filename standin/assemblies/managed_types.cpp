#include "managed_types.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "interop_registrations.h"
#include "managed_exception.h"

namespace standin {

namespace {

constexpr const char kObject[] = "System.Object";

// A System.Type object: its text is the name of the type it stands for.
struct SystemTypeObject : ManagedObject {
    explicit SystemTypeObject(const ManagedType* t) : ManagedObject("System.RuntimeType"), type(t) { }
    bool text_form(std::string& text) const override
    {
        text = type->name;
        return true;
    }
    const ManagedType* type;
};

class Registry {
public:
    // The runtime's one registry, which every assembly resolves: a type handle one assembly gave
    // out stands for the same type in any other. Never destroyed: type objects must outlive
    // every ticket released at exit.
    static Registry& instance()
    {
        static Registry* registry = static_cast<Registry*>(
            services().runtime_object("System.Type registry", []() -> void* { return new Registry(); }));
        return *registry;
    }

    const ManagedType& find(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return find_locked(name);
    }

    const ManagedType& declare(const std::string& name, TypeKind kind, const std::string& base,
                               const std::vector<std::string>& interfaces, bool is_abstract)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const ManagedType* base_type = base.empty() ? nullptr : &find_locked(base);
        std::vector<const ManagedType*> implemented;
        for (const std::string& name_of : interfaces) {
            const ManagedType& iface = find_locked(name_of);
            if (iface.kind != TypeKind::Interface)
                throw_managed("System.InvalidOperationException", "'" + iface.name + "' is not an interface.");
            implemented.push_back(&iface);
        }
        auto it = types_.find(name);
        if (it != types_.end()) {
            ManagedType& known = *it->second;
            // A type only looked up so far (an object made with its name, a type result) takes
            // its first declaration: which of the two comes first must not matter.
            if (implicit_.erase(&known)) {
                known.kind = kind;
                known.base = base_type;
                known.interfaces = std::move(implemented);
                known.is_abstract = is_abstract;
                return known;
            }
            if (known.kind != kind || known.base != base_type || known.interfaces != implemented
                || known.is_abstract != is_abstract)
                throw_managed("System.InvalidOperationException", "The type '" + name + "' is already declared.");
            return known;
        }
        return add_locked(name, kind, base_type, std::move(implemented), is_abstract);
    }

    const ManagedType* represented(const ManagedObject& object)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = type_objects_.find(&object);
        return it == type_objects_.end() ? nullptr : it->second;
    }

private:
    Registry()
    {
        const ManagedType* object = &add_locked(kObject, TypeKind::Class, nullptr, {}, false);
        const ManagedType* value_type = &add_locked("System.ValueType", TypeKind::Class, object, {}, true);
        add_locked("System.Enum", TypeKind::Class, value_type, {}, true);
        add_locked("System.String", TypeKind::Class, object, {}, false);
        const ManagedType* member = &add_locked("System.Reflection.MemberInfo", TypeKind::Class, object, {}, true);
        const ManagedType* type = &add_locked("System.Type", TypeKind::Class, member, {}, true);
        add_locked("System.RuntimeType", TypeKind::Class, type, {}, false);
    }

    const ManagedType& find_locked(const std::string& name)
    {
        auto it = types_.find(name);
        if (it != types_.end())
            return *it->second;
        const ManagedType& added = add_locked(name, TypeKind::Class, types_.at(kObject).get(), {}, false);
        implicit_.insert(&added);
        return added;
    }

    const ManagedType& add_locked(const std::string& name, TypeKind kind, const ManagedType* base,
                                  std::vector<const ManagedType*> interfaces, bool is_abstract)
    {
        std::unique_ptr<ManagedType> made(new ManagedType());
        made->name = name;
        made->kind = kind;
        made->base = base;
        made->interfaces = std::move(interfaces);
        made->is_abstract = is_abstract;
        made->type_object = new SystemTypeObject(made.get());
        type_objects_[made->type_object] = made.get();
        const ManagedType& added = *made;
        types_[name] = std::move(made);
        return added;
    }

    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<ManagedType>> types_;
    std::map<const ManagedObject*, const ManagedType*> type_objects_;
    std::set<const ManagedType*> implicit_;  // made by a lookup, not declared yet
};

// The registry owns the type objects; their tickets release nothing.
void keep_type_object(void*)
{ }

bool implements(const ManagedType& type, const ManagedType& iface)
{
    for (const ManagedType* own : type.interfaces)
        if (own == &iface || implements(*own, iface))
            return true;
    return false;
}

}  // namespace

const ManagedType& managed_type(const std::string& name)
{
    return Registry::instance().find(name);
}

const ManagedType& declare_managed_type(const std::string& name, TypeKind kind, const std::string& base,
                                        const std::vector<std::string>& interfaces, bool is_abstract)
{
    std::string base_name = base;
    if (base_name.empty() && kind != TypeKind::Interface && name != kObject)
        base_name = kind == TypeKind::ValueType ? "System.ValueType" : kObject;
    return Registry::instance().declare(name, kind, base_name, interfaces, is_abstract);
}

const ManagedType& runtime_type_of(const ManagedObject& object)
{
    // The registry keeps every type to the end of the process: the first lookup holds for good.
    const ManagedType* type = __atomic_load_n(&object.runtime_type, __ATOMIC_ACQUIRE);
    if (type == nullptr) {
        type = &managed_type(object.type_name);
        __atomic_store_n(&object.runtime_type, type, __ATOMIC_RELEASE);
    }
    return *type;
}

bool is_assignable_to(const ManagedType& from, const ManagedType& to)
{
    if (to.name == kObject)
        return true;
    for (const ManagedType* t = &from; t; t = t->base) {
        if (t == &to)
            return true;
        if (to.kind == TypeKind::Interface && implements(*t, to))
            return true;
    }
    return false;
}

const ManagedType* type_represented_by(const ManagedObject& object)
{
    return Registry::instance().represented(object);
}

bool is_system_type(const ManagedObject& object)
{
    return is_assignable_to(runtime_type_of(object), managed_type("System.Type"));
}

void* new_type_handle(const ManagedType& type)
{
    void* handle = services().handle_new(type.type_object, keep_type_object);
    if (!handle)
        throw_managed("System.OutOfMemoryException", "no handle for the type object.");
    return handle;
}

}  // namespace standin
