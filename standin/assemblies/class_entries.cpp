#include "class_entries.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace standin {

Stored::Stored(Stored&& other) noexcept
    : kind_(other.kind_), boxed_(std::move(other.boxed_)), text_(std::move(other.text_)),
      bits_(std::move(other.bits_)), object_(std::move(other.object_)), many_(std::move(other.many_)), ticket_(other.ticket_)
{
    other.kind_ = Empty;
    other.ticket_ = nullptr;
}

Stored& Stored::operator=(Stored&& other) noexcept
{
    if (this != &other) {
        if (ticket_)
            services().handle_free(ticket_);
        kind_ = other.kind_;
        boxed_ = std::move(other.boxed_);
        text_ = std::move(other.text_);
        bits_ = std::move(other.bits_);
        object_ = std::move(other.object_);
        many_ = std::move(other.many_);
        ticket_ = other.ticket_;
        other.kind_ = Empty;
        other.ticket_ = nullptr;
    }
    return *this;
}

Stored::~Stored()
{
    if (ticket_)
        services().handle_free(ticket_);
}

Stored Stored::of_value(Boxed value)
{
    Stored s;
    s.kind_ = Value;
    s.boxed_ = std::move(value);
    return s;
}

Stored Stored::of(bool v)
{
    return of_value(Boxed::of_int(v ? 1 : 0));
}

Stored Stored::of(int32_t v)
{
    return of_value(Boxed::of_int(v));
}

Stored Stored::of(uint32_t v)
{
    return of_value(Boxed::of_int(v));
}

Stored Stored::of(uint8_t v)
{
    return of_value(Boxed::of_int(v));
}

Stored Stored::of(int8_t v)
{
    return of_value(Boxed::of_int(v));
}

Stored Stored::of(int16_t v)
{
    return of_value(Boxed::of_int(v));
}

Stored Stored::of(uint16_t v)
{
    return of_value(Boxed::of_int(v));
}

Stored Stored::of(int64_t v)
{
    return of_value(Boxed::of_int(v));
}

Stored Stored::of(uint64_t v)
{
    // Kept as the same 64 bits; a getter of the declared width reads them back unchanged.
    return of_value(Boxed::of_int(static_cast<int64_t>(v)));
}

Stored Stored::of_bits(const void* data, size_t size)
{
    Stored s;
    if (data == nullptr)
        return s;
    s.kind_ = Bits;
    s.bits_.assign(static_cast<const char*>(data), size);
    return s;
}

Stored Stored::of_bits(std::string&& bits) noexcept
{
    Stored s;
    s.kind_ = Bits;
    s.bits_ = std::move(bits);
    return s;
}

Stored Stored::of_bytes(const BytesArg* v)
{
    Stored s;
    if (v == nullptr || v->data == nullptr || v->length < 0)
        return s;
    s.kind_ = Bytes;
    s.bits_.assign(static_cast<const char*>(v->data), static_cast<size_t>(v->length));
    return s;
}

Stored Stored::of(float v)
{
    return of_value(Boxed::of_double(v));
}

Stored Stored::of(double v)
{
    return of_value(Boxed::of_double(v));
}

Stored Stored::of(const StringArg* v)
{
    Stored s;
    if (v == nullptr || v->length < 0)
        return s;
    s.kind_ = Text;
    s.text_.reserve(static_cast<size_t>(v->length));
    for (int32_t i = 0; i < v->length; ++i) {
        uint32_t c = v->char_size == 1 ? static_cast<const uint8_t*>(v->data)[i]
            : v->char_size == 2        ? static_cast<const uint16_t*>(v->data)[i]
                                       : static_cast<const uint32_t*>(v->data)[i];
        if (c >= 0x10000) {
            c -= 0x10000;
            s.text_.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            s.text_.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            s.text_.push_back(static_cast<char16_t>(c));
        }
    }
    return s;
}

Stored Stored::of(const VariantValue* v)
{
    Stored s;
    Boxed boxed = Boxed::from_variant(v);
    if (boxed.kind() == Boxed::Null)
        return s;
    s.kind_ = Value;
    s.boxed_ = std::move(boxed);
    return s;
}

Stored Stored::of_handle(void* handle)
{
    Stored s;
    if (handle == nullptr)
        return s;
    ManagedObject& object = object_of(handle);
    if (auto* ref = dynamic_cast<ClassRef*>(&object); ref && !ref->state->value_type)
        return of_object(ref->state);
    s.ticket_ = kept_ticket(value_copy_handle(handle));
    if (s.ticket_ == nullptr)
        throw_managed("System.ObjectDisposedException", "The object's handle is not live.");
    s.kind_ = Ticket;
    return s;
}

Stored Stored::of_object(ClassPtr object)
{
    Stored s;
    if (object) {
        s.kind_ = Object;
        s.object_ = std::move(object);
    }
    return s;
}

Stored Stored::of_value(const VariantValue* v)
{
    // A managed struct cannot be null: a wrapper without a value (made by __new__ alone) is
    // refused as the runtime's unboxing of a null refuses it, before anything changes.
    if (v == nullptr || v->value == nullptr)
        throw_managed("System.NullReferenceException", "Object reference not set to an instance of an object.");
    return of_handle(v->value);
}

Stored Stored::copy() const
{
    Stored s;
    s.kind_ = kind_;
    s.boxed_ = boxed_;
    s.text_ = text_;
    s.bits_ = bits_;
    s.object_ = object_;
    s.many_ = many_;
    s.ticket_ = ticket_ ? kept_ticket(value_copy_handle(ticket_)) : nullptr;
    return s;
}

std::vector<ClassPtr>& Stored::many()
{
    if (kind_ != Many) {
        *this = Stored();
        kind_ = Many;
    }
    return many_;
}

int64_t Stored::as_int() const
{
    return kind_ == Value ? boxed_.as_int() : 0;
}

double Stored::as_double() const
{
    return kind_ == Value ? boxed_.as_double() : 0.0;
}

PyObjectOpaque* Stored::to_python() const
{
    if (kind_ == Text) {
        PyObjectOpaque* text = registrations().string_builder
            ? registrations().string_builder(text_.data(), static_cast<int32_t>(text_.size()))
            : nullptr;
        if (text == nullptr)
            throw_managed("System.InvalidOperationException", "The string could not be built.");
        return text;
    }
    if (kind_ == Value)
        return boxed_.to_python();
    if (kind_ == Bytes) {
        if (registrations().bytes_builder == nullptr)
            throw_managed("System.InvalidOperationException", "no bytes builder is registered");
        PyObjectOpaque* bytes = registrations().bytes_builder(bits_.data(), static_cast<int32_t>(bits_.size()));
        if (bytes == nullptr)
            throw_python_error("building bytes");
        return bytes;
    }
    return nullptr;
}

void* Stored::new_handle() const
{
    if (kind_ == Object)
        return class_handle(object_);
    return ticket_ ? value_copy_handle(ticket_) : nullptr;
}

namespace {

// Moves each object of `values` that nothing else holds onto the front of `chain`, so that its
// release is the loop's and never runs inside this one. Moving shared pointers takes no memory.
// An object held elsewhere too stays: dropping it here frees nothing. Only the sole holder
// links an object, so no two loops ever link the same one.
void chain_sole_objects(std::vector<std::pair<std::string, Stored>>& values, ClassPtr& chain)
{
    const auto link = [&chain](ClassPtr& object) {
        if (!object || object.use_count() != 1)
            return;
        ClassPtr taken = std::move(object);
        taken->release_next = std::move(chain);
        chain = std::move(taken);
    };
    for (auto& entry : values)
        entry.second.take_objects(link);
}

}  // namespace

ClassState::~ClassState()
{
    // The objects this one alone kept wait in a chain that runs through themselves; each one's
    // own objects join the chain before it goes, so its release finds none left to free.
    ClassPtr chain;
    chain_sole_objects(values, chain);
    while (chain) {
        ClassPtr next = std::move(chain->release_next);
        chain_sole_objects(chain->values, next);
        chain = std::move(next);  // frees the object the loop held
    }
}

namespace {

std::atomic<uint64_t> g_slots_made {0};

}  // namespace

Stored& ClassState::slot(std::string_view key)
{
    for (auto& entry : values)
        if (entry.first == key)
            return entry.second;
    values.emplace_back(std::string(key), Stored());
    g_slots_made.fetch_add(1, std::memory_order_relaxed);
    return values.back().second;
}

uint64_t slots_made()
{
    return g_slots_made.load(std::memory_order_relaxed);
}

const Stored* ClassState::find(std::string_view key) const
{
    for (const auto& entry : values)
        if (entry.first == key)
            return &entry.second;
    return nullptr;
}

Stored* ClassState::find(std::string_view key)
{
    for (auto& entry : values)
        if (entry.first == key)
            return &entry.second;
    return nullptr;
}

bool ClassRef::text_form(std::string& text) const
{
    text = state->type_name;
    return true;
}


bool ClassRef::equals_object(const ManagedObject& other) const
{
    const ClassRef* same = dynamic_cast<const ClassRef*>(&other);
    if (same == nullptr)
        return false;
    if (same->state == state)
        return true;
    const ClassState& a = *state;
    const ClassState& b = *same->state;
    if (!a.value_type || !b.value_type || a.type_name != b.type_name || a.values.size() != b.values.size()
        || a.numbers != b.numbers)
        return false;
    for (const auto& entry : a.values) {
        const Stored* theirs = b.find(entry.first);
        if (theirs == nullptr || !entry.second.equals(*theirs))
            return false;
    }
    return true;
}

int32_t ClassRef::hash_code() const
{
    // Equal boxed values must hash alike: a value hashes its type alone.
    size_t hash = state->value_type ? std::hash<std::string>()(state->type_name)
                                    : std::hash<const void*>()(state.get());
    return static_cast<int32_t>(hash ^ (hash >> 32));
}

bool Stored::equals(const Stored& other) const
{
    if (kind_ != other.kind_)
        return false;
    switch (kind_) {
    case Empty:
        return true;
    case Value:
        return boxed_.equals(other.boxed_);
    case Text:
        return text_ == other.text_;
    case Object:
        return object_ == other.object_;
    case Many:
        return many_ == other.many_;
    case Ticket:
        return object_of(ticket_).equals_object(object_of(other.ticket_));
    case Bits:
    case Bytes:
        return bits_ == other.bits_;
    }
    return false;
}

ManagedObject* ClassRef::clone_value() const
{
    if (!state->value_type)
        return nullptr;
    auto copy = std::make_shared<ClassState>(state->type_name);
    copy->value_type = true;
    copy->numbers = state->numbers;
    for (const auto& entry : state->values)
        copy->values.emplace_back(entry.first, entry.second.copy());
    return new ClassRef(copy);
}

void* value_copy_handle(void* handle)
{
    if (handle == nullptr)
        return nullptr;
    if (ManagedObject* copy = object_of(handle).clone_value())
        return new_handle(copy);
    void* shared = share_handle(handle);
    if (shared == nullptr)
        throw_managed("System.ObjectDisposedException", "The object's handle is not live.");
    return shared;
}

void* class_handle(const ClassPtr& object)
{
    return object ? new_handle(new ClassRef(object)) : nullptr;
}

ClassState& class_object(void* handle)
{
    return *class_ptr(handle);
}

ClassPtr class_ptr(void* handle)
{
    ClassRef* ref = object_of(handle).as_class_ref();
    if (ref == nullptr)
        throw_managed("System.InvalidCastException", "The object is no instance of a described class.");
    return ref->state;
}

namespace {

const ManagedType& declare_class_type(const ClassInfo& info)
{
    // An interface's base interface is one it extends.
    if (info.interface)
        return declare_managed_type(info.managed_name, TypeKind::Interface, "",
                                    info.base ? std::vector<std::string> {class_type(*info.base).name}
                                              : std::vector<std::string> {});
    if (info.value_type)
        return declare_managed_type(info.managed_name, TypeKind::ValueType, "System.ValueType");
    const char* base = info.base ? class_type(*info.base).name.c_str() : "System.Object";
    std::vector<std::string> interfaces;
    for (const ClassInfo* const* it = info.interfaces; it != nullptr && *it != nullptr; ++it)
        interfaces.push_back(class_type(**it).name);
    return declare_managed_type(info.managed_name, TypeKind::Class, base, interfaces);
}

}  // namespace

const ManagedType& class_type(const ClassInfo& info)
{
    // The registry keeps every type to the end of the process, and a declaration made again
    // returns the same type.
    const ManagedType* type = info.declared.load(std::memory_order_acquire);
    if (type == nullptr) {
        type = &declare_class_type(info);
        info.declared.store(type, std::memory_order_release);
    }
    return *type;
}

namespace {

std::vector<std::pair<const ClassInfo*, void (*)(ClassState&)>>& completions()
{
    static auto* hooks = new std::vector<std::pair<const ClassInfo*, void (*)(ClassState&)>>();  // to the end
    return *hooks;
}

void* completed(const ClassInfo& info, const ClassPtr& object)
{
    for (const auto& hook : completions())
        if (hook.first == &info)
            hook.second(*object);
    return class_handle(object);
}

}  // namespace

void set_class_completion(const ClassInfo& type, void (*complete)(ClassState& object))
{
    completions().emplace_back(&type, complete);
}

void* class_construct(const ClassInfo& info, const char* member, NamedValue* args, size_t count)
{
    return managed_entry(info.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        auto object = std::make_shared<ClassState>(class_type(info).name);
        object->value_type = info.value_type;
        for (size_t i = 0; i < count; ++i)
            object->slot(args[i].key) = std::move(args[i].value);
        return completed(info, object);
    });
}

void* class_construct(const ClassInfo& info, const char* member, const std::function<void(std::vector<NamedValue>&)>& args)
{
    return managed_entry(info.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        std::vector<NamedValue> values;
        args(values);
        auto object = std::make_shared<ClassState>(class_type(info).name);
        object->value_type = info.value_type;
        for (NamedValue& value : values)
            object->slot(value.key) = std::move(value.value);
        return completed(info, object);
    });
}

// Under the floor control, getters and setters return their zero value at once (see floor_mode).
void class_set(const ClassInfo& info, const char* member, void* handle, const char* key,
               const std::function<Stored()>& value)
{
    if (floor_mode())
        return;
    managed_entry_void(info.wrapper_type, member, "", [&]() {
        ClassPtr self = class_ptr(handle);
        Stored made = value();
        self->slot(key) = std::move(made);
    });
}

int64_t class_get_int(const ClassInfo& info, const char* member, void* handle, const char* key)
{
    if (floor_mode())
        return 0;
    return managed_entry(info.wrapper_type, member, "", int64_t(0), [&]() {
        const Stored* value = class_object(handle).find(key);
        return value ? value->as_int() : int64_t(0);
    });
}

bool class_get_optional(const ClassInfo& info, const char* member, void* handle, const char* key, int64_t* value)
{
    return managed_entry(info.wrapper_type, member, "", false, [&]() {
        const Stored* stored = class_object(handle).find(key);
        if (stored == nullptr || stored->kind() == Stored::Empty)
            return false;
        *value = stored->as_int();
        return true;
    });
}

namespace {

constexpr int kWriteTable = 1;
constexpr int kWriteDateTime = 8;
constexpr int kWriteTimeSpan = 10;

PyObjectOpaque* build_time(int64_t value, bool span)
{
    void** table = static_callback_table(kWriteTable);
    PyObjectOpaque* made = nullptr;
    if (span) {
        made = reinterpret_cast<PyObjectOpaque* (*)(int64_t)>(table[kWriteTimeSpan])(value);
    } else {
        // A local value is followed by its UTC offset; the values kept here are never local.
        const int64_t pair[2] = {value, 0};
        made = reinterpret_cast<PyObjectOpaque* (*)(const int64_t*)>(table[kWriteDateTime])(pair);
    }
    if (made == nullptr)
        throw_python_error(span ? "TimeSpan" : "DateTime");
    return made;
}

}  // namespace

PyObjectOpaque* class_get_time(const ClassInfo& info, const char* member, void* handle, const char* key, bool span)
{
    if (floor_mode())
        return nullptr;
    return managed_entry(info.wrapper_type, member, "", static_cast<PyObjectOpaque*>(nullptr), [&]() {
        const Stored* value = class_object(handle).find(key);
        return build_time(value ? value->as_int() : 0, span);
    });
}

bool class_get_optional_time(const ClassInfo& info, const char* member, void* handle, const char* key,
                             PyObjectOpaque** out)
{
    *out = nullptr;
    return managed_entry(info.wrapper_type, member, "", false, [&]() {
        const Stored* stored = class_object(handle).find(key);
        if (stored == nullptr || stored->kind() == Stored::Empty)
            return false;
        *out = build_time(stored->as_int(), false);
        return true;
    });
}

void class_get_bits(const ClassInfo& info, const char* member, void* handle, const char* key, void* out, size_t size)
{
    if (floor_mode())
        return;
    managed_entry_void(info.wrapper_type, member, "", [&]() {
        const Stored* value = class_object(handle).find(key);
        if (value != nullptr && value->kind() == Stored::Bits && value->bits().size() == size)
            std::memcpy(out, value->bits().data(), size);
    });
}

double class_get_double(const ClassInfo& info, const char* member, void* handle, const char* key)
{
    if (floor_mode())
        return 0.0;
    return managed_entry(info.wrapper_type, member, "", 0.0, [&]() {
        const Stored* value = class_object(handle).find(key);
        return value ? value->as_double() : 0.0;
    });
}

PyObjectOpaque* class_get_object(const ClassInfo& info, const char* member, void* handle, const char* key)
{
    if (floor_mode())
        return nullptr;
    return managed_entry(info.wrapper_type, member, "", static_cast<PyObjectOpaque*>(nullptr), [&]() {
        const Stored* value = class_object(handle).find(key);
        return value ? value->to_python() : nullptr;
    });
}

// The floor's text is built through the string callback, as every string result is, so that a
// benchmarked string read keeps its conversion to str.
PyObjectOpaque* class_get_text(const ClassInfo& info, const char* member, void* handle, const char* key)
{
    if (floor_mode() && registrations().string_builder) {
        static const char16_t kFloorText[] = u"floor";
        return registrations().string_builder(kFloorText, 5);
    }
    return class_get_object(info, member, handle, key);
}

void* class_get_handle(const ClassInfo& info, const char* member, void* handle, const char* key)
{
    if (floor_mode())
        return nullptr;
    return managed_entry(info.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        const Stored* value = class_object(handle).find(key);
        return value ? value->new_handle() : nullptr;
    });
}

namespace {

std::vector<std::pair<const ClassInfo*, void* (*)(const ClassInfo&)>>& value_defaults()
{
    static auto* makers = new std::vector<std::pair<const ClassInfo*, void* (*)(const ClassInfo&)>>();  // to the end
    return *makers;
}

}  // namespace

void set_value_default(const ClassInfo& type, void* (*make)(const ClassInfo& type))
{
    value_defaults().emplace_back(&type, make);
}

void* value_default(const ClassInfo& type)
{
    for (const auto& maker : value_defaults())
        if (maker.first == &type)
            return maker.second(type);
    auto value = std::make_shared<ClassState>(class_type(type).name);
    value->value_type = true;
    return class_handle(value);
}

void* class_get_value(const ClassInfo& info, const char* member, void* handle, const char* key, const ClassInfo& type)
{
    if (floor_mode())
        return nullptr;
    return managed_entry(info.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        const Stored* value = class_object(handle).find(key);
        void* made = value ? value->new_handle() : nullptr;
        return made ? made : value_default(type);
    });
}

namespace {

// The member an entry name stands for, as the managed library names it: "call_000_ToMesh" is
// ToMesh, a property's accessors ("get_Name", "set_Name", "getsa_AMF") the property, a
// constructor ".ctor"; what follows the name (" of a twisted extrusion") stays.
std::string managed_member(const std::string& entry)
{
    const auto after = [&](const char* prefix, bool numbered) -> size_t {
        const size_t n = std::strlen(prefix);
        if (entry.compare(0, n, prefix) != 0)
            return std::string::npos;
        if (!numbered)
            return n;
        size_t at = n;
        while (at < entry.size() && std::isdigit(static_cast<unsigned char>(entry[at])))
            ++at;
        return at > n && at < entry.size() && entry[at] == '_' ? at + 1 : std::string::npos;
    };
    if (size_t at = after("ctor_", true); at != std::string::npos) {
        const size_t end = entry.find(' ', at);
        return ".ctor" + (end == std::string::npos ? std::string() : entry.substr(end));
    }
    for (const auto& [prefix, numbered] : {std::pair<const char*, bool>{"call_", true}, {"getsa_", false},
                                          {"get_", false}, {"set_", false}})
        if (size_t at = after(prefix, numbered); at != std::string::npos)
            return entry.substr(at);
    return entry;
}

}  // namespace

void not_supported(const ClassInfo& info, const char* member)
{
    throw_managed("System.NotSupportedException",
                  std::string(info.managed_name) + "." + managed_member(member) + " is not supported by the stand-in.");
}

namespace {

// The objects of the static members, by "<wrapper type>.<member>"; they live to the end.
std::mutex static_lock;
std::vector<std::pair<std::string, ClassPtr>>& static_objects()
{
    static auto* objects = new std::vector<std::pair<std::string, ClassPtr>>();
    return *objects;
}

}  // namespace

void* class_static_object(const ClassInfo& owner, const char* member, const ClassInfo& type)
{
    return managed_entry(owner.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        const std::string key = std::string(owner.wrapper_type) + "." + member;
        std::lock_guard<std::mutex> guard(static_lock);
        auto& objects = static_objects();
        for (const auto& entry : objects)
            if (entry.first == key)
                return class_handle(entry.second);
        objects.emplace_back(key, std::make_shared<ClassState>(class_type(type).name));
        return class_handle(objects.back().second);
    });
}

std::string class_static_member(const ClassInfo& owner, const ClassState& object)
{
    const std::string prefix = std::string(owner.wrapper_type) + ".";
    std::lock_guard<std::mutex> guard(static_lock);
    for (const auto& entry : static_objects())
        if (entry.second.get() == &object && entry.first.compare(0, prefix.size(), prefix) == 0)
            return entry.first.substr(prefix.size());
    return std::string();
}

namespace {

// The object of `handle` as `target`: the same object under a new ticket (1), or 0 when the
// object is not of the target type.
int32_t reference_cast(const ManagedType& target, void* handle, void** out)
{
    *out = nullptr;
    if (handle == nullptr)
        return 1;  // null is a value of every reference type
    if (!is_assignable_to(runtime_type_of(object_of(handle)), target))
        return 0;
    *out = share_handle(handle);
    if (*out == nullptr)
        throw_managed("System.ObjectDisposedException", "The object's handle is not live.");
    return 1;
}

}  // namespace

int32_t class_type_of(const ClassInfo& info, void** out)
{
    return managed_entry(info.wrapper_type, "btp_TypeOf", "", int32_t(0), [&]() {
        *out = new_type_handle(class_type(info));
        return 1;
    });
}

int32_t class_cast_to(const ClassInfo& info, const VariantValue* source, void** out)
{
    const auto summary = [&] {
        return source ? "kind=" + std::to_string(source->kind) + " handle=" + pointer_text(source->value)
                      : std::string("value=null");
    };
    return managed_entry(info.wrapper_type, "btp_CastTo", summary, int32_t(-1), [&]() {
        if (source == nullptr || (source->kind != 0 && source->kind != 1))
            throw_managed("System.NotSupportedException", "btp_CastTo: only handles are supported.");
        return reference_cast(class_type(info), source->value, out);
    });
}

int32_t class_reinterpret(const ClassInfo& info, void* handle, void** out)
{
    return managed_entry(
        info.wrapper_type, "btp_ReInterpretObj", [&] { return "handle=" + pointer_text(handle); }, int32_t(0),
        [&]() {
            if (reference_cast(class_type(info), handle, out) == 0)
                throw_managed("System.InvalidCastException",
                              "Unable to cast object of type '" + runtime_type_of(object_of(handle)).name
                                  + "' to type '" + info.managed_name + "'.");
            return 1;
        });
}

int32_t class_cast_as(const ClassInfo& info, void* handle, void** out)
{
    return managed_entry(
        info.wrapper_type, "btp_CastAs", [&] { return "handle=" + pointer_text(handle); }, int32_t(-1),
        [&]() { return reference_cast(class_type(info), handle, out); });
}

int32_t class_is_assignable(const ClassInfo& info, void* handle)
{
    return managed_entry(
        info.wrapper_type, "btp_IsAssignable", [&] { return "handle=" + pointer_text(handle); }, int32_t(0),
        [&]() { return handle && is_assignable_to(runtime_type_of(object_of(handle)), class_type(info)) ? 1 : 0; });
}

int32_t interface_cast(const ClassInfo& info, const char* member, const VariantValue* source, void** out)
{
    return managed_entry(info.wrapper_type, member, "", int32_t(-1), [&]() {
        *out = nullptr;
        if (source == nullptr || (source->kind != 0 && source->kind != 1))
            return 0;
        return reference_cast(class_type(info), source->value, out) != 0 && *out != nullptr ? 1 : 0;
    });
}

int32_t interface_is_assignable(const ClassInfo& info, const VariantValue* source)
{
    return managed_entry(info.wrapper_type, "btp_IsAssignable", "", int32_t(0), [&]() {
        if (source == nullptr || source->kind != 0 || source->value == nullptr)
            return 0;
        return is_assignable_to(runtime_type_of(object_of(source->value)), class_type(info)) ? 1 : 0;
    });
}

int32_t interface_get_type(const ClassInfo& info, void* handle, void** out)
{
    return managed_entry(info.wrapper_type, "btp_GetType", "", int32_t(0), [&]() {
        *out = new_type_handle(runtime_type_of(object_of(handle)));
        return 1;
    });
}

void* interface_extra_bind(const ClassInfo& info)
{
    return managed_entry(info.wrapper_type, "btp_GetTpExtraBind", "", static_cast<void*>(nullptr),
                         [&]() { return class_handle(std::make_shared<ClassState>(class_type(info).name)); });
}

}  // namespace standin

namespace standin {

namespace {

// A copy of the value behind `handle` as a `target` (1), or 0 when it is no such value.
int32_t value_cast(const ManagedType& target, void* handle, void** out)
{
    *out = nullptr;
    if (handle == nullptr || !is_assignable_to(runtime_type_of(object_of(handle)), target))
        return 0;
    *out = value_copy_handle(handle);
    return 1;
}

const VariantValue* handle_source(const VariantValue* source)
{
    return source != nullptr && (source->kind == 0 || source->kind == 1) ? source : nullptr;
}

}  // namespace

int32_t value_cast_to(const ClassInfo& info, const VariantValue* source, void** out)
{
    return managed_entry(info.wrapper_type, "btp_CastTo", "", int32_t(-1), [&]() {
        const VariantValue* value = handle_source(source);
        if (value == nullptr)
            throw_managed("System.NotSupportedException", "btp_CastTo: only handles are supported.");
        return value_cast(class_type(info), value->value, out);
    });
}

int32_t value_cast_from(const ClassInfo& info, void* handle, void* type, void** out)
{
    return managed_entry(info.wrapper_type, "btp_CastFrom", "", int32_t(-1), [&]() -> int32_t {
        *out = nullptr;
        if (type == nullptr)
            return 0;
        const ManagedType* target = type_represented_by(object_of(type));
        if (target == nullptr)
            return 0;
        return value_cast(*target, handle, out);
    });
}

int32_t value_reinterpret(const ClassInfo& info, void* handle, void** out)
{
    return managed_entry(info.wrapper_type, "btp_ReInterpretObj", "", int32_t(0), [&]() {
        if (handle == nullptr) {
            *out = nullptr;
            return 1;
        }
        if (value_cast(class_type(info), handle, out) == 0)
            throw_managed("System.InvalidCastException",
                          "Unable to cast object of type '" + runtime_type_of(object_of(handle)).name + "' to type '"
                              + info.managed_name + "'.");
        return 1;
    });
}

int32_t value_cast_as(const ClassInfo& info, const VariantValue* source, void** out)
{
    return managed_entry(info.wrapper_type, "btp_CastAs", "", int32_t(-1), [&]() -> int32_t {
        *out = nullptr;
        const VariantValue* value = handle_source(source);
        return value == nullptr ? 0 : value_cast(class_type(info), value->value, out);
    });
}

int32_t value_is_assignable(const ClassInfo& info, const VariantValue* source)
{
    return managed_entry(info.wrapper_type, "btp_IsAssignable", "", int32_t(0), [&]() {
        const VariantValue* value = handle_source(source);
        return value && value->value && is_assignable_to(runtime_type_of(object_of(value->value)), class_type(info))
            ? 1 : 0;
    });
}

// The extra bindings of a value type are its System.Type object.
void* value_extra_bind(const ClassInfo& info)
{
    return managed_entry(info.wrapper_type, "btp_GetTpExtraBind", "", static_cast<void*>(nullptr),
                         [&]() { return new_type_handle(class_type(info)); });
}

void* value_extra_tie(const ClassInfo& info)
{
    return managed_entry(info.wrapper_type, "btp_GetTpExtraTie", "", static_cast<void*>(nullptr),
                         [&]() { return new_type_handle(class_type(info)); });
}

}  // namespace standin
