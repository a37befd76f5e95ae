// The scene graph of the managed library behind the stand-in: nodes own their child nodes and
// entities, and know their parent without owning it; an entity knows the last node that took it.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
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

// The same lists as a read sees them: a node that keeps none gets none made by being read.
const std::vector<ClassPtr>& children_read(const ClassState& node)
{
    return kept_objects(node, "child_nodes");
}

const std::vector<ClassPtr>& entities_read(const ClassState& node)
{
    return kept_objects(node, "entities");
}

// Puts the entity on the node. An entity names the last node that took it while that node lives
// (a renderer reaches a camera's scene through it).
void hold_entity(ClassState& node, const ClassPtr& entity)
{
    entities(node).push_back(entity);
    if (entity)
        entity->parent = node.shared_from_this();
}

[[noreturn]] void refuse_descendant()
{
    throw_managed("System.InvalidOperationException", "A node cannot become its own descendant.");
}

// A node of no children is no node's ancestor: only the node itself is looked for, so that a node
// just made goes under one at any depth at the same cost.
bool may_be_ancestor(const ClassState& node)
{
    return !children_read(node).empty();
}

// A node goes under `parent` only when it is not `parent` itself or one of its ancestors.
void refuse_cycle(ClassState& parent, const ClassPtr& child)
{
    if (&parent == child.get())
        refuse_descendant();
    if (!may_be_ancestor(*child))
        return;
    size_t steps = 0;
    for (ClassPtr up = parent.parent.lock(); up; up = up->parent.lock(), ++steps)
        if (up == child) {
            gn::count_list_steps(steps);
            refuse_descendant();
        }
    gn::count_list_steps(steps);
}

// The same for the nodes of one operation: the ancestors of `parent` are walked once for all.
void refuse_cycles(ClassState& parent, const std::vector<ClassPtr>& arriving)
{
    std::unordered_set<const ClassState*> above;
    bool walked = false;
    for (const ClassPtr& child : arriving) {
        if (!child)
            continue;
        if (child.get() == &parent)
            refuse_descendant();
        if (!may_be_ancestor(*child))
            continue;
        if (!walked) {
            for (ClassPtr up = parent.parent.lock(); up; up = up->parent.lock())
                above.insert(up.get());
            gn::count_list_steps(above.size());
            walked = true;
        }
        if (above.count(child.get()) != 0)
            refuse_descendant();
    }
    gn::count_list_steps(arriving.size());
}

// Takes `child` out of the children of `node`; its position there, or -1.
long take_from(ClassState& node, const ClassPtr& child)
{
    auto& list = children(node);
    gn::count_list_steps(list.size());
    auto it = std::find(list.begin(), list.end(), child);
    if (it == list.end())
        return -1;
    long at = static_cast<long>(it - list.begin());
    list.erase(it);
    gn::list_changed(node, "child_nodes");
    return at;
}

// Takes the nodes of `leaving` out of the children of `node` in one pass.
void take_all_from(ClassState& node, const std::unordered_set<const ClassState*>& leaving)
{
    auto& list = children(node);
    gn::count_list_steps(list.size());
    auto end = std::remove_if(list.begin(), list.end(),
                              [&](const ClassPtr& child) { return child && leaving.count(child.get()) != 0; });
    if (end == list.end())
        return;
    list.erase(end, list.end());
    gn::list_changed(node, "child_nodes");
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

    void check_all(const std::vector<ClassPtr>& arriving) override
    {
        if (ClassPtr parent = owner.lock())
            refuse_cycles(*parent, arriving);
    }

    // Each node leaves the node whose list holds it, all of one node's in one pass over its list.
    void admit_all(std::vector<ClassPtr>&, const std::vector<ClassPtr>& arriving) override
    {
        if (!owner.lock())
            return;
        std::vector<std::pair<ClassPtr, std::unordered_set<const ClassState*>>> by_parent;
        std::unordered_map<const ClassState*, size_t> at;
        for (const ClassPtr& child : arriving) {
            ClassPtr old = child ? child->parent.lock() : nullptr;
            if (!old)
                continue;
            auto found = at.emplace(old.get(), by_parent.size());
            if (found.second)
                by_parent.emplace_back(old, std::unordered_set<const ClassState*>());
            by_parent[found.first->second].second.insert(child.get());
        }
        for (auto& group : by_parent)
            take_all_from(*group.first, group.second);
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
        const auto& list = children_read(*parent);
        gn::count_list_steps(list.size());
        if (std::find(list.begin(), list.end(), child) == list.end())
            child->parent.reset();
    }

    void gone(const ClassPtr& child) override
    {
        ClassPtr parent = owner.lock();
        if (child && parent && child->parent.lock() == parent)
            child->parent.reset();
    }

    // One pass over the list for all the nodes that left it.
    void left_all(const std::vector<ClassPtr>& gone) override
    {
        ClassPtr parent = owner.lock();
        if (!parent)
            return;
        std::unordered_set<const ClassState*> out;
        for (const ClassPtr& child : gone)
            if (child && child->parent.lock() == parent)
                out.insert(child.get());
        if (out.empty())
            return;
        const auto& list = children_read(*parent);
        gn::count_list_steps(list.size() + gone.size());
        for (const ClassPtr& child : list)
            if (child)
                out.erase(child.get());
        for (const ClassPtr& child : gone)
            if (child && out.count(child.get()) != 0)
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

// The properties as a read sees them: an object that has none gets no list made by being read.
const std::vector<ClassPtr>& properties_read(const ClassState& owner)
{
    return kept_objects(owner, "property_list");
}

ClassPtr find_named(ClassState& owner, const std::u16string& name)
{
    return find_by_text(properties_read(owner), "name", name);
}

bool remove_from(ClassState& owner, const ClassPtr& property)
{
    if (properties_read(owner).empty())
        return false;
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

}  // namespace standin

// Exported for the tests (the library is otherwise reached through its entries only): the work
// the list operations did so far, and the property values the library's objects were given.
extern "C" __attribute__((visibility("default"))) uint64_t velmor_standin_list_steps()
{
    return standin::gn::list_steps();
}

extern "C" __attribute__((visibility("default"))) uint64_t velmor_standin_slots_made()
{
    return standin::slots_made();
}

namespace standin {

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
            const auto& list = children_read(class_object(handle));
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
        for (const ClassPtr& child : children_read(class_object(handle))) {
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
        // Null children stay behind: there is no node to move. The nodes move as adding each in
        // turn moves it (a node merged into itself keeps its children, after its null ones), in
        // one operation: every one is checked before any moves, then all leave at once.
        std::vector<ClassPtr> moved;
        for (const ClassPtr& child : children_read(*source))
            if (child)
                moved.push_back(child);
        ChildNodeRules rules(target);
        rules.check_all(moved);
        moved = gn::last_of_each(moved);
        auto& list = children(*target);
        list.reserve(list.size() + moved.size());  // a failure here changes nothing
        rules.admit_all(list, moved);
        list.insert(list.end(), moved.begin(), moved.end());
        for (const ClassPtr& child : moved)
            rules.placed(child);
        gn::list_changed(*target, "child_nodes");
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
        const auto& list = entities_read(class_object(handle));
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
                         [&]() { return static_cast<int32_t>(properties_read(collection_owner(handle)).size()); });
}

int32_t behaviour::PropertyCollection_64B7ABAC::btp_SqGetItem(void* handle, int32_t index, void** out)
{
    *out = nullptr;
    return managed_entry(kPropertyCollection.wrapper_type, "btp_SqGetItem",
                         [&] { return "index=" + std::to_string(index); }, int32_t(-1), [&]() {
                             const auto& list = properties_read(collection_owner(handle));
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
