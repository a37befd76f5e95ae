// Local transforms of the library's nodes: a node has one transform of its own, made on first
// use. Its fluent setters store the value they are given and hand the same transform back; its
// vectors read as zero (scaling as one) and its rotation as the identity until they are set.
//
// The local matrix (row vectors, p' = p M, as Matrix4) is built from those parts as
//   T(-scaling pivot) S T(scaling pivot) T(scaling offset) T(-rotation pivot)
//   Rpost^-1 R Rpre T(rotation pivot) T(rotation offset) T(translation)
// where R is the Euler rotation (Rx Ry Rz, radians) followed by the quaternion's. A node's global
// matrix is its local one followed by those of its ancestors; the global transform reads it live
// from its node.
#include <initializer_list>
#include <string>
#include <vector>

#include "behaviours.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "library_entries.h"
#include "transform_math.h"
#include "vector_access.h"

namespace standin {

namespace {

const ClassInfo& kNode = standin_class_5537FA29_Node;
const ClassInfo& kTransform = standin_class_71195157_Transform;
const ClassInfo& kGlobal = standin_class_E2490587_GlobalTransform;
const ClassInfo& kBone = standin_class_E3AD5DE1_Bone;

// A new value, through the value type's own constructor; the constructor reports its failure.
Stored vector3(double x, double y, double z)
{
    const double c[3] = {x, y, z};
    return stored_value(kVector3Shape, c);
}

Stored quaternion(double w, double x, double y, double z)
{
    const double c[4] = {w, x, y, z};
    return stored_value(kQuaternionShape, c);
}

// A fluent setter: the value is stored, the transform itself comes back.
void* set_vector(void* handle, const char* member, const char* key, double x, double y, double z)
{
    return managed_entry(kTransform.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        ClassState& transform = class_object(handle);
        transform.slot(key) = vector3(x, y, z);
        return class_handle(transform.shared_from_this());
    });
}

// A vector property: what was set, else its neutral value.
void* get_vector(void* handle, const char* member, const char* key, double neutral)
{
    if (floor_mode())
        return nullptr;
    return managed_entry(kTransform.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        const Stored* value = class_object(handle).find(key);
        if (value != nullptr && value->kind() != Stored::Empty)
            return value->new_handle();
        return vector3(neutral, neutral, neutral).new_handle();
    });
}

#define VELMOR_TRANSFORM_VECTOR(Name, key, neutral)                                                              \
    void* Get##Name(void* h) { return get_vector(h, "get_" #Name, key, neutral); }
VELMOR_TRANSFORM_VECTOR(GeometricTranslation, "geometric_translation", 0.0)
VELMOR_TRANSFORM_VECTOR(GeometricScaling, "geometric_scaling", 1.0)
VELMOR_TRANSFORM_VECTOR(GeometricRotation, "geometric_rotation", 0.0)
VELMOR_TRANSFORM_VECTOR(Translation, "translation", 0.0)
VELMOR_TRANSFORM_VECTOR(Scaling, "scaling", 1.0)
VELMOR_TRANSFORM_VECTOR(ScalingOffset, "scaling_offset", 0.0)
VELMOR_TRANSFORM_VECTOR(ScalingPivot, "scaling_pivot", 0.0)
VELMOR_TRANSFORM_VECTOR(PreRotation, "pre_rotation", 0.0)
VELMOR_TRANSFORM_VECTOR(RotationOffset, "rotation_offset", 0.0)
VELMOR_TRANSFORM_VECTOR(RotationPivot, "rotation_pivot", 0.0)
VELMOR_TRANSFORM_VECTOR(PostRotation, "post_rotation", 0.0)
VELMOR_TRANSFORM_VECTOR(EulerAngles, "euler_angles", 0.0)
#undef VELMOR_TRANSFORM_VECTOR

void* GetRotation(void* handle)
{
    if (floor_mode())
        return nullptr;
    return managed_entry(kTransform.wrapper_type, "get_Rotation", "", static_cast<void*>(nullptr), [&]() {
        const Stored* value = class_object(handle).find("rotation");
        if (value != nullptr && value->kind() != Stored::Empty)
            return value->new_handle();
        return quaternion(1.0, 0.0, 0.0, 0.0).new_handle();
    });
}

// --- matrices of transforms ---

struct Vec3 {
    double x, y, z;
};

Vec3 stored_vector(const ClassState& state, const char* key, double neutral)
{
    const double fallback[3] = {neutral, neutral, neutral};
    double c[3];
    stored_components(state, key, kVector3Shape, fallback, c);
    return {c[0], c[1], c[2]};
}

Matrix4x4 translation_of(const Vec3& v, double sign = 1.0)
{
    return translation(sign * v.x, sign * v.y, sign * v.z);
}

Matrix4x4 euler_of(const Vec3& v)
{
    return euler_xyz(v.x, v.y, v.z);
}

// The inverse of a pure rotation: its transpose.
Matrix4x4 transposed(const Matrix4x4& m)
{
    Matrix4x4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.at(r, c) = m.at(c, r);
    return out;
}

Matrix4x4 product(std::initializer_list<Matrix4x4> steps)
{
    Matrix4x4 out = identity();
    for (const Matrix4x4& step : steps)
        out = multiply(out, step);
    return out;
}

Matrix4x4 local_matrix(const ClassState& t)
{
    static const double kNoRotation[4] = {1.0, 0.0, 0.0, 0.0};
    double q[4];
    stored_components(t, "rotation", kQuaternionShape, kNoRotation, q);
    const Vec3 s = stored_vector(t, "scaling", 1.0), sp = stored_vector(t, "scaling_pivot", 0.0),
               rp = stored_vector(t, "rotation_pivot", 0.0);
    const Matrix4x4 rotation = multiply(euler_of(stored_vector(t, "euler_angles", 0.0)), quaternion_rotation(q[0], q[1], q[2], q[3]));
    return product({translation_of(sp, -1.0), scaling(s.x, s.y, s.z), translation_of(sp),
                    translation_of(stored_vector(t, "scaling_offset", 0.0)), translation_of(rp, -1.0),
                    transposed(euler_of(stored_vector(t, "post_rotation", 0.0))), rotation,
                    euler_of(stored_vector(t, "pre_rotation", 0.0)), translation_of(rp),
                    translation_of(stored_vector(t, "rotation_offset", 0.0)),
                    translation_of(stored_vector(t, "translation", 0.0))});
}

Matrix4x4 geometric_matrix(const ClassState& t)
{
    const Vec3 s = stored_vector(t, "geometric_scaling", 1.0);
    return product({scaling(s.x, s.y, s.z), euler_of(stored_vector(t, "geometric_rotation", 0.0)),
                    translation_of(stored_vector(t, "geometric_translation", 0.0))});
}

const ClassState* transform_of(const ClassState& node)
{
    const Stored* slot = node.find("transform");
    return slot != nullptr ? slot->object().get() : nullptr;
}

// The node's matrix in the scene: its own, then each ancestor's in turn. The product is taken from
// the topmost node down, as a walk down the tree takes it, so that both give the same matrix.
Matrix4x4 global_matrix(const ClassState& node, bool with_geometric)
{
    const std::string& node_type = class_type(kNode).name;
    std::vector<ClassPtr> ancestors;  // held while they are read
    Matrix4x4 out = identity();
    if (node.type_name == node_type) {
        for (ClassPtr up = node.parent.lock(); up && up->type_name == node_type; up = up->parent.lock())
            ancestors.push_back(up);
        for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
            out = node_matrix_below(**it, out);
        out = node_matrix_below(node, out);
    }
    return with_geometric ? node_geometric_matrix(node, out) : out;
}

void* matrix_handle(const Matrix4x4& m)
{
    void* made = make_value(kMatrix4Shape, m.m);
    if (made == nullptr)
        throw_managed("System.InvalidOperationException", "The matrix could not be made.");
    return made;
}

// Translation, scaling and rotation of a matrix, through Matrix4's own decomposition; false for a
// matrix with a zero scaling, whose rotation is then the identity.
bool decompose(const Matrix4x4& m, void** parts)
{
    OwnedHandle matrix(matrix_handle(m));
    parts[0] = parts[1] = parts[2] = nullptr;
    const bool done = behaviour::Matrix4_E2E12ED3::call_000_Decompose(matrix.handle, &parts[0], &parts[1], &parts[2]);
    if (parts[0] == nullptr || parts[1] == nullptr || parts[2] == nullptr) {
        for (int i = 0; i < 3; ++i)
            if (parts[i] != nullptr)
                services().handle_free(parts[i]);
        throw_managed("System.InvalidOperationException", "The matrix could not be decomposed.");
    }
    return done;
}

Matrix4x4 global_of(void* handle)
{
    const Stored* node = class_object(handle).find("node");
    if (node == nullptr || !node->object())
        throw_managed("System.InvalidOperationException", "The global transform has no node.");
    return global_matrix(*node->object(), false);
}

// part: 0 translation, 1 scale, 2 rotation.
void* global_part(void* handle, const char* member, int part)
{
    if (floor_mode())
        return nullptr;
    return managed_entry(kGlobal.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        void* parts[3];
        decompose(global_of(handle), parts);
        for (int i = 0; i < 3; ++i)
            if (i != part)
                services().handle_free(parts[i]);
        return parts[part];
    });
}

// A bone's matrices are the identity until set.
void* bone_matrix(void* handle, const char* member, const char* key)
{
    if (floor_mode())
        return nullptr;
    return managed_entry(kBone.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        const Stored* value = class_object(handle).find(key);
        if (value != nullptr && value->kind() != Stored::Empty)
            return value->new_handle();
        return matrix_handle(identity());
    });
}

}  // namespace

void node_global_translation(const ClassState& node, double* out)
{
    const Matrix4x4 m = global_matrix(node, false);
    for (int i = 0; i < 3; ++i)
        out[i] = m.at(3, i);
}

Matrix4x4 node_global_matrix(const ClassState& node, bool with_geometric)
{
    return global_matrix(node, with_geometric);
}

Matrix4x4 node_matrix_below(const ClassState& node, const Matrix4x4& above)
{
    const ClassState* t = transform_of(node);
    return t != nullptr ? multiply(local_matrix(*t), above) : above;
}

Matrix4x4 node_geometric_matrix(const ClassState& node, const Matrix4x4& global)
{
    const ClassState* t = transform_of(node);
    return t != nullptr ? multiply(geometric_matrix(*t), global) : global;
}

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

void* behaviour::Node_5537FA29::get_Transform(void* handle)
{
    return managed_entry(kNode.wrapper_type, "get_Transform", "", static_cast<void*>(nullptr), [&]() {
        Stored& slot = class_object(handle).slot("transform");
        if (!slot.object())
            slot = Stored::of_object(std::make_shared<ClassState>(class_type(kTransform).name));
        return slot.new_handle();
    });
}

void* behaviour::Transform_71195157::call_000_SetGeometricTranslation(void* h, double x, double y, double z)
{
    return set_vector(h, "call_000_SetGeometricTranslation", "geometric_translation", x, y, z);
}

void* behaviour::Transform_71195157::call_000_SetGeometricScaling(void* h, double x, double y, double z)
{
    return set_vector(h, "call_000_SetGeometricScaling", "geometric_scaling", x, y, z);
}

void* behaviour::Transform_71195157::call_000_SetGeometricRotation(void* h, double x, double y, double z)
{
    return set_vector(h, "call_000_SetGeometricRotation", "geometric_rotation", x, y, z);
}

void* behaviour::Transform_71195157::call_000_SetTranslation(void* h, double x, double y, double z)
{
    return set_vector(h, "call_000_SetTranslation", "translation", x, y, z);
}

void* behaviour::Transform_71195157::call_000_SetScale(void* h, double x, double y, double z)
{
    return set_vector(h, "call_000_SetScale", "scaling", x, y, z);
}

void* behaviour::Transform_71195157::call_000_SetEulerAngles(void* h, double x, double y, double z)
{
    return set_vector(h, "call_000_SetEulerAngles", "euler_angles", x, y, z);
}

void* behaviour::Transform_71195157::call_000_SetRotation(void* handle, double w, double x, double y, double z)
{
    return managed_entry(kTransform.wrapper_type, "call_000_SetRotation", "", static_cast<void*>(nullptr), [&]() {
        ClassState& transform = class_object(handle);
        transform.slot("rotation") = quaternion(w, x, y, z);
        return class_handle(transform.shared_from_this());
    });
}

void* behaviour::Transform_71195157::call_000_SetPreRotation(void* h, double x, double y, double z)
{
    return set_vector(h, "call_000_SetPreRotation", "pre_rotation", x, y, z);
}

void* behaviour::Transform_71195157::call_000_SetPostRotation(void* h, double x, double y, double z)
{
    return set_vector(h, "call_000_SetPostRotation", "post_rotation", x, y, z);
}

void* behaviour::Transform_71195157::get_GeometricTranslation(void* a0) { return GetGeometricTranslation(a0); }
void* behaviour::Transform_71195157::get_GeometricScaling(void* a0) { return GetGeometricScaling(a0); }
void* behaviour::Transform_71195157::get_GeometricRotation(void* a0) { return GetGeometricRotation(a0); }
void* behaviour::Transform_71195157::get_Translation(void* a0) { return GetTranslation(a0); }
void* behaviour::Transform_71195157::get_Scaling(void* a0) { return GetScaling(a0); }
void* behaviour::Transform_71195157::get_ScalingOffset(void* a0) { return GetScalingOffset(a0); }
void* behaviour::Transform_71195157::get_ScalingPivot(void* a0) { return GetScalingPivot(a0); }
void* behaviour::Transform_71195157::get_PreRotation(void* a0) { return GetPreRotation(a0); }
void* behaviour::Transform_71195157::get_RotationOffset(void* a0) { return GetRotationOffset(a0); }
void* behaviour::Transform_71195157::get_RotationPivot(void* a0) { return GetRotationPivot(a0); }
void* behaviour::Transform_71195157::get_PostRotation(void* a0) { return GetPostRotation(a0); }
void* behaviour::Transform_71195157::get_EulerAngles(void* a0) { return GetEulerAngles(a0); }
void* behaviour::Transform_71195157::get_Rotation(void* a0) { return GetRotation(a0); }

void* behaviour::Transform_71195157::get_TransformMatrix(void* handle)
{
    if (floor_mode())
        return nullptr;
    return managed_entry(kTransform.wrapper_type, "get_TransformMatrix", "", static_cast<void*>(nullptr),
                         [&]() { return matrix_handle(local_matrix(class_object(handle))); });
}

// The matrix replaces the transform's parts: its translation, scaling and rotation are kept, the
// other parts go back to their neutral values.
void behaviour::Transform_71195157::set_TransformMatrix(void* handle, const VariantValue* value)
{
    managed_entry_void(kTransform.wrapper_type, "set_TransformMatrix", "", [&]() {
        Matrix4x4 m;
        read_value_arg(kMatrix4Shape, value, "value", m.m);
        ClassState& t = class_object(handle);
        void* parts[3];
        decompose(m, parts);
        OwnedHandle a(parts[0]), s(parts[1]), q(parts[2]);
        for (const char* key : {"scaling_offset", "scaling_pivot", "pre_rotation", "rotation_offset",
                                "rotation_pivot", "post_rotation", "euler_angles"})
            t.slot(key) = Stored();
        t.slot("translation") = Stored::of_handle(a.handle);
        t.slot("scaling") = Stored::of_handle(s.handle);
        t.slot("rotation") = Stored::of_handle(q.handle);
    });
}

void* behaviour::Node_5537FA29::call_000_EvaluateGlobalTransform(void* handle, bool with_geometric)
{
    return managed_entry(kNode.wrapper_type, "call_000_EvaluateGlobalTransform",
                         [&] { return std::string("with_geometric_transform=") + (with_geometric ? "True" : "False"); },
                         static_cast<void*>(nullptr),
                         [&]() { return matrix_handle(global_matrix(class_object(handle), with_geometric)); });
}

// A new global transform of the node each read; each reads the node as it is then.
void* behaviour::Node_5537FA29::get_GlobalTransform(void* handle)
{
    return managed_entry(kNode.wrapper_type, "get_GlobalTransform", "", static_cast<void*>(nullptr), [&]() {
        ClassPtr node = class_ptr(handle);
        auto global = std::make_shared<ClassState>(class_type(kGlobal).name);
        global->slot("node") = Stored::of_object(node);
        return class_handle(global);
    });
}

void* behaviour::GlobalTransform_E2490587::get_Translation(void* h) { return global_part(h, "get_Translation", 0); }
void* behaviour::GlobalTransform_E2490587::get_Scale(void* h) { return global_part(h, "get_Scale", 1); }

// The Euler angles of the global rotation, as Quaternion's own conversion gives them.
void* behaviour::GlobalTransform_E2490587::get_EulerAngles(void* handle)
{
    if (floor_mode())
        return nullptr;
    return managed_entry(kGlobal.wrapper_type, "get_EulerAngles", "", static_cast<void*>(nullptr), [&]() {
        void* parts[3];
        decompose(global_of(handle), parts);
        services().handle_free(parts[0]);
        services().handle_free(parts[1]);
        OwnedHandle rotation(parts[2]);
        void* angles = behaviour::Quaternion_3566568D::call_000_EulerAngles(rotation.handle);
        if (angles == nullptr)
            throw_managed("System.InvalidOperationException", "The angles could not be made.");
        return angles;
    });
}

void* behaviour::GlobalTransform_E2490587::get_Rotation(void* h) { return global_part(h, "get_Rotation", 2); }

void* behaviour::GlobalTransform_E2490587::get_TransformMatrix(void* handle)
{
    if (floor_mode())
        return nullptr;
    return managed_entry(kGlobal.wrapper_type, "get_TransformMatrix", "", static_cast<void*>(nullptr),
                         [&]() { return matrix_handle(global_of(handle)); });
}

void* behaviour::Bone_E3AD5DE1::get_Transform(void* h) { return bone_matrix(h, "get_Transform", "transform"); }

void* behaviour::Bone_E3AD5DE1::get_BoneTransform(void* h)
{
    return bone_matrix(h, "get_BoneTransform", "bone_transform");
}

}  // namespace standin
