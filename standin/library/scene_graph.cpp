// The scene graph of the managed library behind the stand-in: nodes own their child nodes and
// entities, and know their parent without owning it; an entity knows the last node that took it.
#include <algorithm>
#include <string>
#include <vector>

#include "behaviours.h"
#include "boxed_values.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "generic_containers.h"
#include "library_entries.h"

namespace standin {

namespace {

const ClassInfo& kNode = standin_class_5537FA29_Node;

std::vector<ClassPtr>& children(ClassState& node)
{
    return node.slot("child_nodes").many();
}

std::vector<ClassPtr>& entities(ClassState& node)
{
    return node.slot("entities").many();
}

// Puts the entity on the node. An entity names the last node that took it while that node lives
// (a renderer reaches a camera's scene through it).
void hold_entity(ClassState& node, const ClassPtr& entity)
{
    entities(node).push_back(entity);
    if (entity)
        entity->parent = node.shared_from_this();
}

// A node goes under `parent` only when it is not `parent` itself or one of its ancestors.
void refuse_cycle(ClassState& parent, const ClassPtr& child)
{
    // A node of no children is no node's ancestor: only the node itself is looked for, so that
    // a node just made goes under one at any depth at the same cost.
    const Stored* kids = child->find("child_nodes");
    if (kids == nullptr || kids->kind() != Stored::Many || const_cast<Stored*>(kids)->many().empty()) {
        if (&parent == child.get())
            throw_managed("System.InvalidOperationException", "A node cannot become its own descendant.");
        return;
    }
    for (ClassState* p = &parent; p != nullptr;) {
        if (p == child.get())
            throw_managed("System.InvalidOperationException", "A node cannot become its own descendant.");
        ClassPtr up = p->parent.lock();
        p = up.get();
    }
}

// Takes `child` out of the children of `node`; its position there, or -1.
long take_from(ClassState& node, const ClassPtr& child)
{
    auto& list = children(node);
    auto it = std::find(list.begin(), list.end(), child);
    if (it == list.end())
        return -1;
    long at = static_cast<long>(it - list.begin());
    list.erase(it);
    gn::list_changed(node, "child_nodes");
    return at;
}

// The tree's rules over a node's children, wherever they are changed: a node is a child of one
// node at a time, once, and never of itself or of its own descendants.
struct ChildNodeRules : gn::ListRules {
    explicit ChildNodeRules(const ClassPtr& node) : owner(node) { }

    long admit(std::vector<ClassPtr>&, const ClassPtr& child) override
    {
        check(child);
        ClassPtr parent = owner.lock();
        if (!child || !parent)
            return -1;
        // A child names the node whose list holds it, so only that list is searched: adding a
        // node costs nothing of its new siblings.
        ClassPtr old = child->parent.lock();
        if (old == parent)
            return take_from(*parent, child);
        if (old)
            take_from(*old, child);
        return -1;
    }

    void placed(const ClassPtr& child) override
    {
        if (child)
            child->parent = owner;
    }

    void check(const ClassPtr& child) override
    {
        ClassPtr parent = owner.lock();
        if (child && parent)
            refuse_cycle(*parent, child);
    }

    [[noreturn]] void refuse_twice(const ClassPtr&) override
    {
        throw_managed("System.InvalidOperationException", "A node cannot be a child of one node twice.");
    }

    void left(const ClassPtr& child) override
    {
        ClassPtr parent = owner.lock();
        if (!child || !parent || child->parent.lock() != parent)
            return;
        auto& list = children(*parent);
        if (std::find(list.begin(), list.end(), child) == list.end())
            child->parent.reset();
    }

    std::weak_ptr<ClassState> owner;
};

// Moves `child` under `parent`, out of the children of its former parent.
void adopt(ClassState& parent, const ClassPtr& child)
{
    ChildNodeRules rules(parent.shared_from_this());
    rules.admit(children(parent), child);
    children(parent).push_back(child);
    rules.placed(child);
    gn::list_changed(parent, "child_nodes");
}

// A new node is visible, as the library's nodes are.
ClassPtr new_node(const StringArg* name)
{
    auto node = std::make_shared<ClassState>(class_type(kNode).name);
    node->slot("name") = Stored::of(name);
    node->slot("visible") = Stored::of(true);
    return node;
}

void* construct_node(const char* member, const StringArg* name, void* entity)
{
    return managed_entry(kNode.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        ClassPtr node = new_node(name);
        if (entity)
            hold_entity(*node, class_ptr(entity));
        return class_handle(node);
    });
}

void* create_child(void* handle, const StringArg* name, void* entity, const char* member, void* material = nullptr)
{
    return managed_entry(kNode.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        ClassState& parent = class_object(handle);
        ClassPtr child = new_node(name);
        if (entity)
            hold_entity(*child, class_ptr(entity));
        if (material)
            child->slot("material") = Stored::of_object(class_ptr(material));
        adopt(parent, child);
        return class_handle(child);
    });
}

const ClassInfo& kQorObject = standin_class_AE7C9C0E_QorObject;

// Dynamic properties of every named object: Property objects in the order they were first set,
// kept by their owner (a property knows its owner without owning it).
const ClassInfo& kProperty = standin_class_9A6B3CF5_Property;
const ClassInfo& kPropertyCollection = standin_class_64B7ABAC_PropertyCollection;

std::vector<ClassPtr>& property_list(ClassState& owner)
{
    return owner.slot("property_list").many();
}

std::u16string name_text(const StringArg* name)
{
    return required_text(name, "property");
}

ClassPtr find_named(ClassState& owner, const std::u16string& name)
{
    return find_by_text(property_list(owner), "name", name);
}

bool remove_from(ClassState& owner, const ClassPtr& property)
{
    auto& list = property_list(owner);
    auto it = std::find(list.begin(), list.end(), property);
    if (it == list.end())
        return false;
    (*it)->parent.reset();
    list.erase(it);
    return true;
}

// The object a collection lists the properties of.
ClassState& owner_of(const ClassState& collection)
{
    const Stored* owner = collection.find("owner");
    if (owner == nullptr || !owner->object())
        throw_managed("System.InvalidOperationException", "The property collection has no owner.");
    return *owner->object();
}

ClassState& collection_owner(void* handle)
{
    return owner_of(class_object(handle));
}

PyObjectOpaque* value_of(const ClassPtr& property)
{
    const Stored* value = property ? property->find("value") : nullptr;
    if (value == nullptr || value->kind() == Stored::Empty)
        return Boxed().to_python();
    return value->to_python();
}

void* find_in(const char* type, const char* member, ClassState& (*owner)(void*), void* handle, const StringArg* name)
{
    return managed_entry(type, member, "", static_cast<void*>(nullptr), [&]() -> void* {
        ClassPtr property = find_named(owner(handle), name_text(name));
        return property ? class_handle(property) : nullptr;
    });
}

bool remove_named(const char* type, const char* member, ClassState& (*owner)(void*), void* handle, const StringArg* name)
{
    return managed_entry(type, member, "", false, [&]() {
        ClassState& o = owner(handle);
        ClassPtr property = find_named(o, name_text(name));
        return property ? remove_from(o, property) : false;
    });
}

bool remove_object(const char* type, const char* member, ClassState& (*owner)(void*), void* handle, void* property)
{
    return managed_entry(type, member, "", false,
                         [&]() { return property != nullptr && remove_from(owner(handle), class_ptr(property)); });
}

ClassState& object_itself(void* handle) { return class_object(handle); }

// Collections enumerate their owner's properties; the generic containers of properties keep
// their own enumerators.
constexpr const char kPropertyEnumerable[] = "Velmor.Loomix.Generic.SiApiEnumerable_DD1D9FC2";

const ClassInfo& kScene = standin_class_2B399D41_Scene;

// A scene always has a root node, made with it.
void* new_scene(const char* member, void* entity, void* parent, const StringArg* name)
{
    return managed_entry(kScene.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        auto scene = std::make_shared<ClassState>(class_type(kScene).name);
        ClassPtr root = new_node(nullptr);
        if (entity)
            hold_entity(*root, class_ptr(entity));
        scene->slot("root_node") = Stored::of_object(root);
        if (name)
            scene->slot("name") = Stored::of(name);
        if (parent)  // where the parent's sub_scenes property finds it
            gn::object_collection_append(parent, "sub_scenes", "4CD62204", scene);
        return class_handle(scene);
    });
}

}  // namespace

std::shared_ptr<gn::ListRules> child_node_rules(const ClassPtr& node)
{
    return std::make_shared<ChildNodeRules>(node);
}

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).
void* behaviour::Node_5537FA29::ctor_000_Node() { return construct_node("ctor_000_Node", nullptr, nullptr); }

void* behaviour::Node_5537FA29::ctor_001_Node(const StringArg* name, void* entity)
{
    return construct_node("ctor_001_Node", name, entity);
}

void* behaviour::Node_5537FA29::ctor_002_Node(const StringArg* name)
{
    return construct_node("ctor_002_Node", name, nullptr);
}

void* behaviour::Node_5537FA29::call_000_CreateChildNode(void* h)
{
    return create_child(h, nullptr, nullptr, "call_000_CreateChildNode");
}

void* behaviour::Node_5537FA29::call_001_CreateChildNode(void* h, const StringArg* n)
{
    return create_child(h, n, nullptr, "call_001_CreateChildNode");
}

void* behaviour::Node_5537FA29::call_002_CreateChildNode(void* h, void* e)
{
    return create_child(h, nullptr, e, "call_002_CreateChildNode");
}

void* behaviour::Node_5537FA29::call_003_CreateChildNode(void* h, const StringArg* n, void* e)
{
    return create_child(h, n, e, "call_003_CreateChildNode");
}

void* behaviour::Node_5537FA29::call_004_CreateChildNode(void* h, const StringArg* n, void* e, void* m)
{
    return create_child(h, n, e, "call_004_CreateChildNode", m);
}

void* behaviour::Node_5537FA29::call_000_GetChild(void* handle, int32_t index)
{
    return managed_entry(
        kNode.wrapper_type, "call_000_GetChild", [&] { return "index=" + std::to_string(index); },
        static_cast<void*>(nullptr),
        [&]() {
            auto& list = children(class_object(handle));
            if (index < 0 || static_cast<size_t>(index) >= list.size())
                throw_managed("System.ArgumentOutOfRangeException",
                              "Index was out of range. Must be non-negative and less than the size "
                              "of the collection. (Parameter 'index')");
            return class_handle(list[static_cast<size_t>(index)]);
        });
}

void* behaviour::Node_5537FA29::call_001_GetChild(void* handle, const StringArg* name)
{
    return managed_entry(kNode.wrapper_type, "call_001_GetChild", "", static_cast<void*>(nullptr), [&]() {
        Stored wanted = Stored::of(name);
        for (const ClassPtr& child : children(class_object(handle))) {
            if (!child)
                continue;
            const Stored* own = child->find("name");
            if (own && own->kind() == Stored::Text && wanted.kind() == Stored::Text && own->text() == wanted.text())
                return class_handle(child);
        }
        return static_cast<void*>(nullptr);
    });
}

void behaviour::Node_5537FA29::call_000_Merge(void* handle, void* node)
{
    managed_entry_void(kNode.wrapper_type, "call_000_Merge", "", [&]() {
        if (!node)
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'node')");
        ClassPtr target = class_ptr(handle);
        ClassPtr source = class_ptr(node);
        // Null children stay behind: there is no node to move.
        std::vector<ClassPtr> moved = children(*source);
        for (const ClassPtr& child : moved)
            if (child)
                refuse_cycle(*target, child);  // before anything moves
        for (const ClassPtr& child : moved)
            if (child)
                adopt(*target, child);
        std::vector<ClassPtr> gained;
        gained.swap(entities(*source));
        gn::list_changed(*source, "entities");
        if (source != target) {
            for (const ClassPtr& entity : gained)
                hold_entity(*target, entity);
            gn::list_changed(*target, "entities");
        } else {
            entities(*target).swap(gained);
        }
    });
}

void behaviour::Node_5537FA29::call_000_AddEntity(void* handle, void* entity)
{
    managed_entry_void(kNode.wrapper_type, "call_000_AddEntity", "", [&]() {
        if (!entity)
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'entity')");
        ClassState& node = class_object(handle);
        hold_entity(node, class_ptr(entity));
        gn::list_changed(node, "entities");
    });
}

void behaviour::Node_5537FA29::call_000_AddChildNode(void* handle, void* node)
{
    managed_entry_void(kNode.wrapper_type, "call_000_AddChildNode", "", [&]() {
        if (!node)
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'node')");
        adopt(class_object(handle), class_ptr(node));
    });
}

void* behaviour::Node_5537FA29::get_Entity(void* handle)
{
    return managed_entry(kNode.wrapper_type, "get_Entity", "", static_cast<void*>(nullptr), [&]() {
        auto& list = entities(class_object(handle));
        return list.empty() ? nullptr : class_handle(list.front());
    });
}

void behaviour::Node_5537FA29::set_Entity(void* handle, void* entity)
{
    managed_entry_void(kNode.wrapper_type, "set_Entity", "", [&]() {
        ClassState& node = class_object(handle);
        ClassPtr kept = entity ? class_ptr(entity) : nullptr;
        auto& list = entities(node);
        list.clear();
        if (kept)
            hold_entity(node, kept);
        gn::list_changed(node, "entities");
    });
}

void* behaviour::Node_5537FA29::get_ParentNode(void* handle)
{
    return managed_entry(kNode.wrapper_type, "get_ParentNode", "", static_cast<void*>(nullptr),
                         [&]() { return class_handle(class_object(handle).parent.lock()); });
}

void behaviour::Node_5537FA29::set_ParentNode(void* handle, void* parent)
{
    managed_entry_void(kNode.wrapper_type, "set_ParentNode", "", [&]() {
        ClassPtr self = class_ptr(handle);
        if (parent) {
            adopt(class_object(parent), self);
        } else if (ClassPtr old = self->parent.lock()) {
            take_from(*old, self);
            self->parent.reset();
        }
    });
}

void behaviour::QorObject_AE7C9C0E::call_000_SetProperty(void* handle, const StringArg* name, const VariantValue* value)
{
    managed_entry_void(kQorObject.wrapper_type, "call_000_SetProperty", "", [&]() {
        ClassState& owner = class_object(handle);
        // The value is converted before the object changes: a value that fails adds no property.
        Stored stored = Stored::of(value);
        ClassPtr property = find_named(owner, name_text(name));
        if (!property) {
            property = std::make_shared<ClassState>(class_type(kProperty).name);
            property->slot("name") = Stored::of(name);
            property->parent = owner.shared_from_this();
            property_list(owner).push_back(property);
        }
        property->slot("value") = std::move(stored);
    });
}

PyObjectOpaque* behaviour::QorObject_AE7C9C0E::call_000_GetProperty(void* handle, const StringArg* name)
{
    return managed_entry(kQorObject.wrapper_type, "call_000_GetProperty", "", static_cast<PyObjectOpaque*>(nullptr),
                         [&]() { return value_of(find_named(class_object(handle), name_text(name))); });
}

void* behaviour::QorObject_AE7C9C0E::call_000_FindProperty(void* h, const StringArg* n)
{
    return find_in(kQorObject.wrapper_type, "call_000_FindProperty", object_itself, h, n);
}

bool behaviour::QorObject_AE7C9C0E::call_000_RemoveProperty(void* h, void* p)
{
    return remove_object(kQorObject.wrapper_type, "call_000_RemoveProperty", object_itself, h, p);
}

bool behaviour::QorObject_AE7C9C0E::call_001_RemoveProperty(void* h, const StringArg* n)
{
    return remove_named(kQorObject.wrapper_type, "call_001_RemoveProperty", object_itself, h, n);
}

// A new collection object over the object's properties on every read.
void* behaviour::QorObject_AE7C9C0E::get_Properties(void* handle)
{
    return managed_entry(kQorObject.wrapper_type, "get_Properties", "", static_cast<void*>(nullptr), [&]() {
        auto collection = std::make_shared<ClassState>(class_type(kPropertyCollection).name);
        collection->slot("owner") = Stored::of_object(class_ptr(handle));
        return class_handle(collection);
    });
}

void* behaviour::PropertyCollection_64B7ABAC::call_000_FindProperty(void* h, const StringArg* n)
{
    return find_in(kPropertyCollection.wrapper_type, "call_000_FindProperty", collection_owner, h, n);
}

bool behaviour::PropertyCollection_64B7ABAC::call_000_RemoveProperty(void* h, void* p)
{
    return remove_object(kPropertyCollection.wrapper_type, "call_000_RemoveProperty", collection_owner, h, p);
}

bool behaviour::PropertyCollection_64B7ABAC::call_001_RemoveProperty(void* h, const StringArg* n)
{
    return remove_named(kPropertyCollection.wrapper_type, "call_001_RemoveProperty", collection_owner, h, n);
}

PyObjectOpaque* behaviour::PropertyCollection_64B7ABAC::call_000_Get(void* handle, const StringArg* name)
{
    return managed_entry(kPropertyCollection.wrapper_type, "call_000_Get", "", static_cast<PyObjectOpaque*>(nullptr),
                         [&]() { return value_of(find_named(collection_owner(handle), name_text(name))); });
}

int32_t behaviour::PropertyCollection_64B7ABAC::get_Count(void* handle)
{
    return managed_entry(kPropertyCollection.wrapper_type, "get_Count", "", int32_t(-1),
                         [&]() { return static_cast<int32_t>(property_list(collection_owner(handle)).size()); });
}

int32_t behaviour::PropertyCollection_64B7ABAC::btp_SqGetItem(void* handle, int32_t index, void** out)
{
    *out = nullptr;
    return managed_entry(kPropertyCollection.wrapper_type, "btp_SqGetItem",
                         [&] { return "index=" + std::to_string(index); }, int32_t(-1), [&]() {
                             auto& list = property_list(collection_owner(handle));
                             if (index < 0 || static_cast<size_t>(index) >= list.size())
                                 return int32_t(2);
                             *out = class_handle(list[static_cast<size_t>(index)]);
                             return int32_t(0);
                         });
}

void* behaviour::Property_9A6B3CF5::get_Owner(void* handle)
{
    return managed_entry(kProperty.wrapper_type, "get_Owner", "", static_cast<void*>(nullptr), [&]() -> void* {
        ClassPtr owner = class_object(handle).parent.lock();
        return owner ? class_handle(owner) : nullptr;
    });
}

void* behaviour::Scene_2B399D41::ctor_000_Scene() { return new_scene("ctor_000_Scene", nullptr, nullptr, nullptr); }

void* behaviour::Scene_2B399D41::ctor_001_Scene(void* entity)
{
    return new_scene("ctor_001_Scene", entity, nullptr, nullptr);
}

void* behaviour::Scene_2B399D41::ctor_002_Scene(void* parent, const StringArg* name)
{
    return new_scene("ctor_002_Scene", nullptr, parent, name);
}

// The library's version, as Scene.VERSION reports it.
PyObjectOpaque* behaviour::Scene_2B399D41::getsa_Version()
{
    return managed_entry(standin_class_2B399D41_Scene.wrapper_type, "getsa_Version", "",
                         static_cast<PyObjectOpaque*>(nullptr), []() {
                             PyObjectOpaque* text = build_py_string("26.9.0.0");
                             if (text == nullptr)
                                 throw_managed("System.InvalidOperationException", "The string could not be built.");
                             return text;
                         });
}

int32_t behaviour::gn_Iterable_DD1D9FC2::GetEnumerator(void* handle, VariantValue* out)
{
    return enumerate_class_list("DD1D9FC2", kPropertyEnumerable, handle, out, [](const ClassPtr& collection) {
        return &property_list(owner_of(*collection));
    });
}

}  // namespace standin
