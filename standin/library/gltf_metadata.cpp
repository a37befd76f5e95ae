// The glTF structural metadata of the library: a schema of classes (with their properties) and
// enumerations (with their values), property tables over a class that keep one value per
// property, and the attachment of a metadata root to a scene. A class's property names and an
// enumeration's value names are unique; a value of an enumeration-typed property is one of the
// enumeration's values.
#include <string>
#include <vector>

#include "behaviours.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "generic_containers.h"
#include "io_options.h"
#include "library_entries.h"

namespace standin {

namespace {

// These references serve two purposes: object() creates instances from them, and the entries below
// take the wrapper_type they pass to managed_entry from them.
const ClassInfo& kMetadata = standin_class_3D812A5E_StructuralMetadata;
const ClassInfo& kTable = standin_class_DCD64595_PropertyTable;
const ClassInfo& kClass = standin_class_A31C6017_ClassType;
const ClassInfo& kEnum = standin_class_960FBFFF_EnumType;
const ClassInfo& kEnumValue = standin_class_7D816FFA_EnumValue;
const ClassInfo& kProperty = standin_class_9A6B3CF51_Property;

// The lists the objects keep, by their properties' keys and element tags.
constexpr const char kTables[] = "property_tables";
// A list is reached by its key and its tag together, so each tag must stay paired with the key
// above it. kept() dereferences what find_tag gives for the tag, so it has to be one that find_tag
// knows.
constexpr const char kTablesTag[] = "B1D1E244";
constexpr const char kProperties[] = "properties";
constexpr const char kPropertiesTag[] = "3F98BF94";
constexpr const char kValues[] = "values";
constexpr const char kValuesTag[] = "289FE3BD";
// Unlike the keys above, this one names a slot on the scene, not a list. Attach writes it and From
// reads it, so both must use the same key.
constexpr const char kAttached[] = "structural_metadata";

// Makes an object with no slots filled here. Callers check their arguments first and then set the
// slots themselves.
ClassPtr object(const ClassInfo& info)
{
    return std::make_shared<ClassState>(class_type(info).name);
}

// Turns a null handle into an exception that names the parameter, before class_object sees the
// handle. Several callers ignore the returned state and call this for the null check alone.
ClassState& required(void* handle, const char* parameter)
{
    if (handle == nullptr)
        throw_managed("System.ArgumentNullException",
                      std::string("Value cannot be null. (Parameter '") + parameter + "')");
    return class_object(handle);
}

// An object with no name slot, or whose name is not text, reads as the empty string, so callers
// can compare names and build messages without testing for a missing one.
std::string name_of(const ClassState& state)
{
    const Stored* name = state.find("name");
    return name && name->kind() == Stored::Text ? utf16_to_utf8(name->text()) : std::string();
}

// What the list `key` of the object behind `owner` holds now.
std::vector<ClassPtr> kept(void* owner, const char* key, const char* tag)
{
    // The items are copied into a vector before the list's handle is freed. The result is
    // therefore a snapshot: adding to it does not change the owner's list, though its pointers
    // lead to the same objects.
    void* list = gn::object_collection(owner, key, tag, false);
    std::vector<ClassPtr> items = gn::typed<gn::ClassCat>(list, *gn::find_tag(tag)).items();
    services().handle_free(list);
    return items;
}

// Scans a fresh snapshot of the list from the front, skipping null items, and compares names
// exactly, including case. Null means no item has the name.
ClassPtr find_named(void* owner, const char* key, const char* tag, const std::string& name)
{
    for (const ClassPtr& item : kept(owner, key, tag))
        if (item && name_of(*item) == name)
            return item;
    return nullptr;
}

// Appends a named object to the owner's list, whose names are unique.
void append_named(void* owner, const char* key, const char* tag, const ClassPtr& item, const char* owner_word,
                  const char* item_word)
{
    // The name is tested before anything is appended, so a refused duplicate leaves the list as it
    // was. With a property "height" in class "Tree", a second "height" throws and the first stays.
    const std::string name = name_of(*item);
    if (find_named(owner, key, tag, name))
        throw_managed("System.ArgumentException", std::string("The ") + owner_word + " '" + name_of(class_object(owner))
                                                      + "' already has a " + item_word + " named '" + name + "'.");
    gn::object_collection_append(owner, key, tag, item);
}

// An absent count becomes an empty Stored, which keeps it distinct from a count that was given as
// 0.
Stored count_of(NullBlittPyToCsArg_1C150A13 count)
{
    return count.has_value ? Stored::of(count.value) : Stored();
}

ClassPtr new_table(const StringArg* name, void* clazz, const char* parameter)
{
    // Both arguments are checked before the table is created, the name first. The table then keeps
    // its class under "meta_class", where meta_class() looks it up for every value stored or read.
    required_utf8(name, "name");
    required(clazz, parameter);
    ClassPtr table = object(kTable);
    table->slot("name") = Stored::of(name);
    table->slot("meta_class") = Stored::of_handle(clazz);
    return table;
}

// The class a table follows, as a new ticket the caller frees.
void* meta_class(ClassState& table)
{
    // A missing slot and a slot that yields no handle end in the same exception, so callers can
    // use the result without a null test.
    const Stored* mclass = table.find("meta_class");
    void* handle = mclass ? mclass->new_handle() : nullptr;
    if (handle == nullptr)
        throw_managed("System.InvalidOperationException", "The property table '" + name_of(table) + "' has no class.");
    return handle;
}

// The property of the table's class named `name`: null when it has none and `required` is false,
// else KeyNotFoundException.
ClassPtr defined(ClassState& table, const std::string& name, bool required = true)
{
    // The handle from meta_class() belongs to this function, so it must be freed on the normal
    // path and also when the lookup throws.
    void* mclass = meta_class(table);
    ClassPtr found;
    std::string class_name;
    try {
        found = find_named(mclass, kProperties, kPropertiesTag, name);
        // The class name is read while the handle is still held, because the exception below is
        // built after the handle has been freed.
        class_name = name_of(class_object(mclass));
    } catch (...) {
        services().handle_free(mclass);
        throw;
    }
    services().handle_free(mclass);
    // With `required` false the caller gets null and can raise its own error, as the AddValue
    // overload that takes a property object does.
    if (!found && required)
        throw_managed("System.Collections.Generic.KeyNotFoundException",
                      "The class '" + class_name + "' has no property '" + name + "'.");
    return found;
}

// A value of an enumeration-typed property is one of the enumeration's values.
void check_value(const ClassState& property, const Stored& value)
{
    // Only a boxed integer for a property that has an enumeration object is checked. Any other
    // combination returns here and is accepted as it is.
    const Stored* enum_type = property.find("enum_type");
    if (!enum_type || enum_type->kind() != Stored::Object || value.kind() != Stored::Value
        || value.boxed().kind() != Boxed::Int)
        return;
    // kept() works on a handle, so one is made for the enumeration just for this read and freed on
    // both the normal and the throwing path.
    void* handle = class_handle(enum_type->object());
    std::vector<ClassPtr> values;
    try {
        values = kept(handle, kValues, kValuesTag);
    } catch (...) {
        services().handle_free(handle);
        throw;
    }
    services().handle_free(handle);
    // Compares numbers, not names. With values 0 and 2 in the enumeration, storing 2 returns on
    // the second item, while storing 1 runs through the loop and throws.
    for (const ClassPtr& v : values)
        if (v && v->find("value") && v->find("value")->as_int() == value.as_int())
            return;
    throw_managed("System.ArgumentException", std::to_string(value.as_int()) + " is no value of the enumeration '"
                                                  + name_of(*enum_type->object()) + "'.");
}

// The check comes before the slot is touched, so a refused value leaves the earlier one in place.
// The "value." prefix keeps property values apart from the table's own slots: a property called
// "name" is stored under "value.name" and does not overwrite the table's name. Storing again for
// the same property replaces its value.
void store_value(ClassState& table, const ClassPtr& property, const VariantValue* value)
{
    Stored kept_value = Stored::of(value);
    check_value(*property, kept_value);
    table.slot("value." + name_of(*property)) = std::move(kept_value);
}

std::string kind_summary(const VariantValue* value)
{
    return value ? "kind=" + std::to_string(value->kind) : std::string("null");
}

// ---- ClassType, EnumType, Property ----

// A new property: its name, the texts, its managed type or enumeration type, its flag and count.
ClassPtr new_property(const StringArg* name, const StringArg* display_name, const StringArg* description,
                      void* type, void* enum_type, const char* flag, bool flag_value,
                      NullBlittPyToCsArg_1C150A13 count)
{
    // The name is checked before the object exists. `type` and `enum_type` are written only when
    // given, so a property without an enumeration has no "enum_type" slot and check_value lets its
    // values through.
    required_utf8(name, "name");
    ClassPtr property = object(kProperty);
    property->slot("name") = Stored::of(name);
    property->slot("display_name") = Stored::of(display_name);
    property->slot("description") = Stored::of(description);
    if (type)
        property->slot("type") = Stored::of_handle(type);
    if (enum_type)
        property->slot("enum_type") = Stored::of_handle(enum_type);
    // `flag` is the slot name itself, "array" or "normalized" depending on the overload. A null
    // `flag` writes no slot, which differs from a stored false.
    if (flag)
        property->slot(flag) = Stored::of(flag_value);
    property->slot("count") = count_of(count);
    return property;
}

void* added(void* self, const ClassPtr& property)
{
    // Appending first means a duplicate name throws before a handle is made for the caller.
    append_named(self, kProperties, kPropertiesTag, property, "class", "property");
    return class_handle(property);
}

// Stands for "no count given" in the overload that has no such parameter; count_of turns it into
// an empty Stored.
const NullBlittPyToCsArg_1C150A13 kNoCount {0, 0};

}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

// ---- StructuralMetadata ----

void* behaviour::StructuralMetadata_3D812A5E::call_000_CreateClass(void*, const StringArg* name)
{
    // The new class is returned without being put in a list of the metadata object. A table refers
    // to it once the class is passed to the table's creation.
    return managed_entry(kMetadata.wrapper_type, "call_000_CreateClass", "", static_cast<void*>(nullptr), [&]() {
        required_utf8(name, "name");
        ClassPtr made = object(kClass);
        made->slot("name") = Stored::of(name);
        return class_handle(made);
    });
}

void* behaviour::StructuralMetadata_3D812A5E::call_000_CreateEnum(void*, const StringArg* name)
{
    return managed_entry(kMetadata.wrapper_type, "call_000_CreateEnum", "", static_cast<void*>(nullptr), [&]() {
        required_utf8(name, "name");
        ClassPtr made = object(kEnum);
        made->slot("name") = Stored::of(name);
        return class_handle(made);
    });
}

void* behaviour::StructuralMetadata_3D812A5E::call_000_CreatePropertyTable(void* self, const StringArg* name,
                                                                           void* clazz)
{
    return managed_entry(kMetadata.wrapper_type, "call_000_CreatePropertyTable", "", static_cast<void*>(nullptr),
                         [&]() {
                             ClassPtr table = new_table(name, clazz, "clazz");
                             // This is what sets the method apart from the PropertyTable
                             // constructor: both build the table through new_table, but only here
                             // is it added to the metadata's list. Table names are not tested for
                             // duplicates.
                             gn::object_collection_append(self, kTables, kTablesTag, table);
                             return class_handle(table);
                         });
}

void behaviour::StructuralMetadata_3D812A5E::call_000_Attach(void* self, void* scene)
{
    // The link is kept on the scene, in a single slot, so attaching another metadata object to the
    // same scene replaces the first.
    managed_entry_void(kMetadata.wrapper_type, "call_000_Attach", "",
                       [&]() { required(scene, "scene").slot(kAttached) = Stored::of_object(class_ptr(self)); });
}

void* behaviour::StructuralMetadata_3D812A5E::call_000_From(void* scene)
{
    return managed_entry(kMetadata.wrapper_type, "call_000_From", "", static_cast<void*>(nullptr), [&]() {
        const Stored* attached = required(scene, "scene").find(kAttached);
        // A scene to which nothing was attached gives null, not an exception.
        return attached ? attached->new_handle() : nullptr;
    });
}

// ---- PropertyTable ----

void* behaviour::PropertyTable_DCD64595::ctor_000_PropertyTable(const StringArg* name, void* mclass)
{
    // The parameter name is passed along so that a null class is reported as "mclass" here and as
    // "clazz" by CreatePropertyTable.
    return managed_entry(kTable.wrapper_type, "ctor_000_PropertyTable", "", static_cast<void*>(nullptr),
                         [&]() { return class_handle(new_table(name, mclass, "mclass")); });
}

void behaviour::PropertyTable_DCD64595::call_000_AddValue(void* self, void* prop, const VariantValue* value)
{
    managed_entry_void(kTable.wrapper_type, "call_000_AddValue", [&] { return kind_summary(value); }, [&]() {
        ClassPtr table = class_ptr(self);
        // The null check has to come before class_ptr, which turns the same handle into the
        // pointer compared below.
        required(prop, "prop");
        ClassPtr property = class_ptr(prop);
        // Looks the property up by name and then compares object identity. A property of the same
        // name from another class is refused, and so is a name the class lacks, since the lookup
        // then gives null.
        if (defined(*table, name_of(*property), false) != property)
            throw_managed("System.ArgumentException", "The property '" + name_of(*property)
                                                          + "' is not one of the class of the table '"
                                                          + name_of(*table) + "'.");
        store_value(*table, property, value);
    });
}

void behaviour::PropertyTable_DCD64595::call_001_AddValue(void* self, const StringArg* prop_name,
                                                          const VariantValue* value)
{
    managed_entry_void(kTable.wrapper_type, "call_001_AddValue", [&] { return kind_summary(value); }, [&]() {
        ClassPtr table = class_ptr(self);
        // Here the property is found by name alone, and an unknown name throws from defined(), so
        // store_value never receives a null property.
        store_value(*table, defined(*table, required_utf8(prop_name, "propName")), value);
    });
}

PyObjectOpaque* behaviour::PropertyTable_DCD64595::call_000_GetValue(void* self, const StringArg* name)
{
    return managed_entry(kTable.wrapper_type, "call_000_GetValue", "", static_cast<PyObjectOpaque*>(nullptr), [&]() {
        ClassPtr table = class_ptr(self);
        const std::string key = required_utf8(name, "name");
        // Called only for its exception on an unknown name. A null result below therefore means
        // that the property exists but the table holds no value for it. The key must match the one
        // store_value builds.
        defined(*table, key);
        const Stored* value = table->find("value." + key);
        return value ? value->to_python() : nullptr;
    });
}

void* behaviour::ClassType_A31C6017::call_000_AddProperty(void* self, const StringArg* name, void* type, bool array,
                                                          NullBlittPyToCsArg_1C150A13 count)
{
    return managed_entry(kClass.wrapper_type, "call_000_AddProperty", "", static_cast<void*>(nullptr), [&]() {
        // `type` is passed in the enum_type position, so values stored for this property are
        // checked against that enumeration.
        return added(self, new_property(name, nullptr, nullptr, nullptr, type, "array", array, count));
    });
}

void* behaviour::ClassType_A31C6017::call_AddProperty__string__string__string__EnumType__bool__int32_opt(void* self, const StringArg* name, const StringArg* display_name, const StringArg* description, void* type, bool array, NullBlittPyToCsArg_1C150A13 count)
{
    // The same enumeration-typed property as in the shorter overload, with display name and
    // description filled in.
    return managed_entry(kClass.wrapper_type, "call_001_AddProperty", "", static_cast<void*>(nullptr), [&]() {
        return added(self, new_property(name, display_name, description, nullptr, type, "array", array, count));
    });
}

void* behaviour::ClassType_A31C6017::call_AddProperty__string__string__string__Type__bool__int32_opt(void* self, const StringArg* name, const StringArg* display_name, const StringArg* description, void* type, bool normalized, NullBlittPyToCsArg_1C150A13 count)
{
    // `type` goes in as the managed type, so no enumeration check applies to the property's
    // values, and the flag is kept as "normalized" instead of "array".
    return managed_entry(kClass.wrapper_type, "call_002_AddProperty", "", static_cast<void*>(nullptr), [&]() {
        return added(self, new_property(name, display_name, description, type, nullptr, "normalized", normalized, count));
    });
}

void* behaviour::ClassType_A31C6017::call_003_AddProperty(void* self, const StringArg* name, void* type)
{
    return managed_entry(kClass.wrapper_type, "call_003_AddProperty", "", static_cast<void*>(nullptr), [&]() {
        // With a null flag name the property gets neither an "array" nor a "normalized" slot.
        return added(self, new_property(name, nullptr, nullptr, type, nullptr, nullptr, false, kNoCount));
    });
}

void behaviour::ClassType_A31C6017::call_004_AddProperty(void* self, void* property)
{
    managed_entry_void(kClass.wrapper_type, "call_004_AddProperty", "", [&]() {
        required(property, "property");
        // Adds the caller's own object, not a copy, so the identity test in AddValue accepts that
        // same property afterwards. The unique-name rule applies as in the other overloads.
        append_named(self, kProperties, kPropertiesTag, class_ptr(property), "class", "property");
    });
}

// Only the name has to be unique within the enumeration. The number is not compared with those
// already there, so two names may carry the same one.
void* behaviour::EnumType_960FBFFF::call_000_AddValue(void* self, const StringArg* name, int32_t value)
{
    return managed_entry(kEnum.wrapper_type, "call_000_AddValue", "", static_cast<void*>(nullptr), [&]() {
        required_utf8(name, "name");
        ClassPtr made = object(kEnumValue);
        made->slot("name") = Stored::of(name);
        made->slot("value") = Stored::of(value);
        append_named(self, kValues, kValuesTag, made, "enumeration", "value");
        return class_handle(made);
    });
}

// The enumeration-typed constructor keeps its `type` argument as the property's enumeration type.
void* behaviour::Property_9A6B3CF51::ctor_Property__string__string__string__EnumType__bool__int32_opt(const StringArg* name, const StringArg* display_name, const StringArg* description, void* type, bool array, NullBlittPyToCsArg_1C150A13 count)
{
    // The property belongs to no class yet. Until AddProperty puts it in a class's list, a table
    // over that class refuses it in AddValue.
    return managed_entry(kProperty.wrapper_type, "ctor_001_Property", "", static_cast<void*>(nullptr), [&]() {
        return class_handle(new_property(name, display_name, description, nullptr, type, "array", array, count));
    });
}

}  // namespace standin
