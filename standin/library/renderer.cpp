// The renderer of the library's software render model (see render_model.h), its render factory and
// its entity renderers.
//
// A renderer owns a factory, a variable table, a shader set of four programs, a list of asset
// directories, its post-processing effects ("copy" and "grayscale") and a fallback entity renderer
// (key "fallback"); its other properties keep what they are set to. Rendering into a target runs
// one frame: the frame_begin hooks of the registered entity renderers that ask for them, then every
// enabled viewport of the target in z-order (lowest first), cleared to its background colour, and
// the scene its camera is on drawn (each entity of a visible node by the entity renderer of its
// key, else by the fallback one, which queues it and draws what it queued), then the frame_end
// hooks. The hooks fill the renderer's own queue and command list, which it keeps for nothing else.
//
// An entity renderer keeps its key and its features. Its hooks work on any queue or command list,
// the renderer's own or a Python implementation, which they call back: frame_begin queues one
// BACKGROUND item and frame_end one OVERLAY item (when its features ask for that hook), both
// without a pipeline, its key's text as the resource; prepare_render_queue queues the entity as
// an OPAQUE item with a new pipeline and the entity's name; render_entity binds a new pipeline and
// draws.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "behaviours.h"
#include "generated_classes.h"
#include "library_entries.h"
#include "node_walk.h"
#include "render_model.h"
#include "render_variables.h"
#include "reverse_calls.h"
#include "vector_access.h"
#include "vertex_layout.h"

namespace standin {

namespace {

const ClassInfo& kRenderer = standin_class_C0356501_Renderer;
const ClassInfo& kEntityRenderer = standin_class_1B899216_EntityRenderer;
const ClassInfo& kFactory = standin_class_B33EB51E_RenderFactory;
const ClassInfo& kShaderSet = standin_class_E622D818_ShaderSet;
const ClassInfo& kProgram = standin_class_C8004457_ShaderProgram;
const ClassInfo& kQueue = standin_class_57FFB281_IRenderQueue;
const ClassInfo& kCommandList = standin_class_39C38BC9_ICommandList;

constexpr char kEffects[] = "post_processings";
constexpr char kRegistered[] = "entity_renderers";
constexpr char kQueued[] = "queued";

// EntityRendererFeatures, RenderQueueGroupId and RenderStage values.
constexpr int32_t kFrameBegin = 1, kFrameEnd = 2;
constexpr int32_t kBackground = 0, kOpaque = 4, kOverlay = 5;
constexpr int32_t kIdle = 0, kScene = 2, kPostProcessing = 3;

const char* const kProgramKinds[] = {"lambert", "phong", "pbr", "fallback"};

ClassPtr new_of(const ClassInfo& info)
{
    return std::make_shared<ClassState>(class_type(info).name);
}

StringArg text_arg(const std::u16string& text)
{
    return StringArg{static_cast<int32_t>(text.size()), 2, text.data()};
}

// The text an object keeps under `key` as a new Python object; None when it keeps none.
PyObjectOpaque* stored_text(const ClassState& state, const char* key)
{
    const Stored* value = state.find(key);
    return value != nullptr && value->kind() == Stored::Text ? value->to_python() : python_none();
}

// The object a tagged argument of an interface type names: a managed one (kind 0), or null for a
// Python implementation (kind 2), which is called back instead.
ClassPtr managed_argument(const VariantValue* value, const char* parameter)
{
    required_argument(value, parameter);
    return value->kind == 2 ? nullptr : class_ptr(value->value);
}

// The call log's line for a hook the renderer runs itself, as its entry would write it.
void note_hook(const char* member, const char* summary = "")
{
    if (entry_controls() & kStandinEntryLog)
        services().log_call(assembly_name(), kEntityRenderer.wrapper_type, member, summary);
}

// --- queues and command lists: the renderer's own, or a Python implementation called back ---

struct QueueItem {
    int32_t group;
    ClassPtr pipeline;
    PyObjectOpaque* resource;  // a new reference, taken over
    int32_t sub_entity;
};

// An item kept by the renderer's own queue behind `handle`.
void keep_queued(void* handle, int32_t group, int32_t sub_entity)
{
    ClassPtr own = class_ptr(handle);
    if (own->find(kQueued) == nullptr)
        throw_managed("System.NotSupportedException", "Only the renderer's own queues and Python queues are filled.");
    auto entry = std::make_shared<ClassState>("Velmor.Polyra.Render.Software.QueueItem");
    entry->slot("group_id") = Stored::of(group);
    entry->slot("sub_entity") = Stored::of(sub_entity);
    own->slot(kQueued).many().push_back(entry);
}

void queue_add(const VariantValue* queue, const QueueItem& item)
{
    if (queue->kind == 2) {
        typedef int (*Add)(PyObjectOpaque*, int32_t, void*, PyObjectOpaque*, int32_t, PyObjectOpaque**);
        Add add = nullptr;
        try {
            add = reinterpret_cast<Add>(reverse_call(kQueueAdd));
        } catch (...) {
            py_release(item.resource);
            throw;
        }
        ReverseSlots slots;
        // The reverse call takes the pipeline's handle and the resource over.
        check_reverse_call(add(static_cast<PyObjectOpaque*>(queue->value), item.group, class_handle(item.pipeline),
                               item.resource, item.sub_entity, slots.items),
                           "IRenderQueue.add");
        return;
    }
    py_release(item.resource);
    keep_queued(queue->value, item.group, item.sub_entity);
}

// The renderer's own command list counts the draws recorded into it.
void count_draw(ClassState& own)
{
    own.slot("draws") = Stored::of(stored_int(own, "draws") + 1);
}

void record_drawing(const VariantValue* command_list)
{
    if (command_list->kind != 2) {
        count_draw(class_object(command_list->value));
        return;
    }
    auto* self = static_cast<PyObjectOpaque*>(command_list->value);
    {
        ReverseSlots slots;
        typedef int (*Bind)(PyObjectOpaque*, void*, PyObjectOpaque**);
        check_reverse_call(reinterpret_cast<Bind>(reverse_call(kFirstBind))(self, class_handle(new_pipeline()),
                                                                               slots.items),
                           "ICommandList.bind_pipeline");
    }
    ReverseSlots slots;
    typedef int (*Draw)(PyObjectOpaque*, PyObjectOpaque**);
    check_reverse_call(reinterpret_cast<Draw>(reverse_call(kDrawAll))(self, slots.items), "ICommandList.draw");
}

// The members of the renderer's own command list and queue, called on them from Python.
void draw_entry(const char* member, void* handle, const std::string& summary)
{
    managed_entry_void(kCommandList.wrapper_type, member, [&] { return summary; },
                       [&]() { count_draw(class_object(handle)); });
}

std::string range_summary(int32_t start, int32_t count)
{
    return "start=" + std::to_string(start) + " count=" + std::to_string(count);
}

void Add(void* handle, int32_t group, const VariantValue* pipeline, const VariantValue* resource, int32_t sub_entity)
{
    (void)resource;
    const auto summary = [&] {
        return "group=" + std::to_string(group) + " pipeline=" + presence(pipeline ? pipeline->value : nullptr)
               + " sub_entity=" + std::to_string(sub_entity);
    };
    managed_entry_void(kQueue.wrapper_type, "call_000_Add", summary,
                       [&]() { keep_queued(handle, group, sub_entity); });
}

// --- entity renderers ---

ClassPtr new_entity_renderer(const StringArg* key, uint8_t features)
{
    ClassPtr made = new_of(kEntityRenderer);
    made->slot("key") = Stored::of(key);
    made->slot("features") = Stored::of(features);
    return made;
}

ClassPtr live_renderer(void* handle);

ClassState& live_entity_renderer(void* handle)
{
    ClassState& self = class_object(handle);
    if (stored_int(self, "disposed") != 0)
        throw_managed("System.ObjectDisposedException", "Cannot access a disposed object. Object name: 'EntityRenderer'.");
    return self;
}

template <typename Body>
void entity_renderer_entry(const char* member, void* handle, void* renderer, Body body)
{
    managed_entry_void(kEntityRenderer.wrapper_type, member, "", [&]() {
        ClassState& self = live_entity_renderer(handle);
        required_argument(renderer, "renderer");
        live_renderer(renderer);
        body(self);
    });
}

// A frame hook: one item of the group when the features ask for the hook, else nothing.
void frame_hook(ClassState& self, const VariantValue* queue, int32_t feature, int32_t group)
{
    managed_argument(queue, "renderQueue");
    if ((stored_int(self, "features") & feature) == 0)
        return;
    queue_add(queue, QueueItem{group, nullptr, stored_text(self, "key"), 0});
}

// --- the renderer ---

ClassPtr new_shader_set()
{
    ClassPtr set = new_of(kShaderSet);
    for (const char* kind : kProgramKinds)
        set->slot(kind) = Stored::of_object(new_of(kProgram));
    return set;
}

// The renderer of a handle whose Dispose has not run: a disposed renderer refuses its methods, as a
// disposed entity renderer refuses its hooks.
ClassPtr live_renderer(void* handle)
{
    ClassPtr renderer = class_ptr(handle);
    if (object_of(handle).disposed)
        throw_managed("System.ObjectDisposedException", "Cannot access a disposed object. Object name: 'Renderer'.");
    return renderer;
}

// The target a tagged render-target argument names.
ClassPtr target_argument(const VariantValue* target, const char* parameter)
{
    ClassPtr object = managed_argument(target, parameter);
    if (object == nullptr || object->find("viewports") == nullptr)
        throw_managed("System.ArgumentException", std::string("Not a render target of this renderer. (Parameter '")
                                                      + parameter + "')");
    return object;
}

// The renderer's stage for the length of one step; IDLE again afterwards, whatever happens.
struct Stage {
    Stage(ClassState& renderer, int32_t stage) : renderer(renderer) { renderer.slot("render_stage") = Stored::of(stage); }
    ~Stage() { renderer.slot("render_stage") = Stored::of(kIdle); }
    ClassState& renderer;
};

void run_frame_hooks(const ClassPtr& renderer, const VariantValue& queue, int32_t feature)
{
    // A copy: a hook may register further entity renderers, which join the next frame.
    const std::vector<ClassPtr> registered = renderer->slot(kRegistered).many();
    for (const ClassPtr& entity_renderer : registered) {
        if ((stored_int(*entity_renderer, "features") & feature) == 0
            || stored_int(*entity_renderer, "disposed") != 0)
            continue;
        note_hook(feature == kFrameBegin ? "call_000_FrameBegin" : "call_000_FrameEnd");
        frame_hook(*entity_renderer, &queue, feature, feature == kFrameBegin ? kBackground : kOverlay);
    }
}

// --- the scene a viewport's camera looks at ---

const std::string& node_type()
{
    return class_type(standin_class_5537FA29_Node).name;
}

std::vector<ClassPtr>* kept_list(ClassState& state, const char* key)
{
    Stored* kept = const_cast<Stored*>(state.find(key));
    return kept != nullptr && kept->kind() == Stored::Many ? &kept->many() : nullptr;
}

// The topmost node above the node that holds the camera, while that node still holds it; null
// for a camera on no node.
ClassPtr scene_of(const ClassPtr& camera)
{
    ClassPtr node = camera ? camera->parent.lock() : nullptr;
    std::vector<ClassPtr>* held = node && node->type_name == node_type() ? kept_list(*node, "entities") : nullptr;
    if (held == nullptr || std::find(held->begin(), held->end(), camera) == held->end())
        return nullptr;
    for (ClassPtr up = node->parent.lock(); up && up->type_name == node_type(); up = up->parent.lock())
        node = up;
    return node;
}

// The registered entity renderer whose key is the entity's (the simple name of its class), else
// the fallback one.
ClassPtr entity_renderer_for(ClassState& renderer, const ClassState& entity)
{
    const std::u16string key = utf8_to_utf16(entity.type_name.substr(entity.type_name.rfind('.') + 1));
    if (ClassPtr found = find_by_text(renderer.slot(kRegistered).many(), "key", key))
        return found;
    const Stored* fallback = renderer.find("fallback_entity_renderer");
    return fallback != nullptr && fallback->kind() == Stored::Object ? fallback->object() : nullptr;
}

struct Frame {
    ClassPtr renderer;
    VariantValue queue;     // the renderer's own
    VariantValue commands;  // the renderer's own
    ClassState* variables;  // null when the renderer has none
};

// Draws the visible nodes of the tree, each entity by its entity renderer: the renderer tells the
// variable table the node's world matrix, the entity renderer queues the entity, and draws what it
// queued.
void draw_tree(const Frame& frame, const ClassPtr& top)
{
    walk_nodes(top, [&](const ClassPtr& node, const Matrix4x4& global) -> std::vector<ClassPtr>* {
        const Stored* visible = node->find("visible");
        if (visible != nullptr && visible->kind() != Stored::Empty && visible->as_int() == 0)
            return nullptr;  // nor its children
        std::vector<ClassPtr> held;
        if (std::vector<ClassPtr>* list = kept_list(*node, "entities"))
            held = *list;
        for (const ClassPtr& entity : held) {
            ClassPtr entity_renderer = entity ? entity_renderer_for(*frame.renderer, *entity) : nullptr;
            if (entity_renderer == nullptr || stored_int(*entity_renderer, "disposed") != 0)
                continue;
            if (frame.variables != nullptr)
                set_world_matrix(*frame.variables, node_geometric_matrix(*node, global));
            std::vector<ClassPtr>& queued = *kept_list(class_object(frame.queue.value), kQueued);
            const size_t before = queued.size();
            const std::string summary = "key=" + utf16_to_utf8(entity_renderer->slot("key").text());
            note_hook("call_000_PrepareRenderQueue", summary.c_str());
            queue_add(&frame.queue, QueueItem{kOpaque, new_pipeline(), stored_text(*entity, "name"), 0});
            for (size_t i = before; i < queued.size(); ++i) {
                note_hook("call_000_RenderEntity", summary.c_str());
                record_drawing(&frame.commands);
            }
        }
        return kept_list(*node, "child_nodes");
    });
}

}  // namespace

ClassPtr new_command_list()
{
    return software_object("CommandList", kCommandList);
}

ClassPtr new_render_queue()
{
    ClassPtr queue = software_object("RenderQueue", kQueue);
    queue->slot(kQueued).many();
    return queue;
}

namespace {

// The effect's pixel: the input's as it is, or its luminance.
void apply_effect(const std::u16string& effect, const uint8_t* in, uint8_t* out)
{
    if (effect == u"grayscale") {
        const auto l = static_cast<uint8_t>((299 * in[0] + 587 * in[1] + 114 * in[2] + 500) / 1000);
        out[0] = out[1] = out[2] = l;
        out[3] = in[3];
        return;
    }
    std::copy(in, in + 4, out);
}

// --- the render factory ---

void check_size(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        throw_managed("System.ArgumentOutOfRangeException", "A render texture needs a positive width and height.");
}

template <typename Make>
void* factory_entry(const char* member, void* handle, Make make)
{
    return managed_entry(kFactory.wrapper_type, member, "", static_cast<void*>(nullptr), [&]() {
        class_object(handle);
        return class_handle(make());
    });
}

}  // namespace

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

void behaviour::ICommandList_39C38BC9::call_000_Draw(void* handle, int32_t start, int32_t count)
{
    draw_entry("call_000_Draw", handle, range_summary(start, count));
}

void behaviour::ICommandList_39C38BC9::call_001_Draw(void* handle)
{
    draw_entry("call_001_Draw", handle, "");
}

void behaviour::ICommandList_39C38BC9::call_000_DrawIndex(void* handle)
{
    draw_entry("call_000_DrawIndex", handle, "");
}

void behaviour::ICommandList_39C38BC9::call_001_DrawIndex(void* handle, int32_t start, int32_t count)
{
    draw_entry("call_001_DrawIndex", handle, range_summary(start, count));
}

void behaviour::IRenderQueue_57FFB281::call_000_Add(void* a0, int32_t a1, const VariantValue* a2, const VariantValue* a3, int32_t a4)
{
    Add(a0, a1, a2, a3, a4);
}

void behaviour::Renderer_C0356501::call_000_ClearCache(void* handle)
{
    managed_entry_void(kRenderer.wrapper_type, "call_000_ClearCache", "", [&]() { live_renderer(handle); });
}

void* behaviour::Renderer_C0356501::call_000_GetPostProcessing(void* handle, const StringArg* name)
{
    return managed_entry(kRenderer.wrapper_type, "call_000_GetPostProcessing", "", static_cast<void*>(nullptr),
                         [&]() -> void* {
        ClassState& renderer = *live_renderer(handle);
        if (name == nullptr || name->length < 0)
            return nullptr;
        const Stored text = Stored::of(name);
        return class_handle(find_by_text(renderer.slot(kEffects).many(), "name", text.text()));
    });
}

void behaviour::Renderer_C0356501::call_000_Execute(void* handle, void* post_processing, const VariantValue* result)
{
    managed_entry_void(kRenderer.wrapper_type, "call_000_Execute", "", [&]() {
        ClassPtr held = live_renderer(handle);
        ClassState& renderer = *held;
        required_argument(post_processing, "postProcessing");
        ClassState& effect = class_object(post_processing);
        ClassPtr target = target_argument(result, "result");
        const Stored* name = effect.find("name");
        const std::u16string effect_name = name != nullptr ? name->text() : std::u16string();
        if (effect_name != u"copy" && effect_name != u"grayscale")
            throw_managed("System.NotSupportedException", "The effect '" + utf16_to_utf8(effect_name)
                                                              + "' is not one of this renderer's.");
        const Stored* input = effect.find("input");
        const ClassPtr source = input != nullptr && input->kind() == Stored::Object ? input->object() : nullptr;
        const Stored* source_pixels = source ? source->find("pixels") : nullptr;
        if (source_pixels == nullptr || stored_int(*source, "type") != kTexture2D)
            throw_managed("System.InvalidOperationException", "The effect has no 2D input texture.");
        const int32_t width = stored_int(*source, "width"), height = stored_int(*source, "height");
        // A depth texture keeps no colours: there is nothing to run the effect on.
        if (source_pixels->kind() == Stored::Empty
            || source_pixels->bits().size() != static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * 4)
            throw_managed("System.InvalidOperationException", "The effect's input texture keeps no colours.");
        Stage stage(renderer, kPostProcessing);
        const std::string in = source_pixels->bits();
        const Stored* colours = target->find("targets");
        if (colours == nullptr || colours->kind() != Stored::Many)
            return;  // a window keeps no pixels
        for (const ClassPtr& unit : const_cast<Stored*>(colours)->many()) {
            if (unit == nullptr || stored_int(*unit, "type") != kTexture2D)
                continue;
            if (stored_int(*unit, "width") != width || stored_int(*unit, "height") != height)
                throw_managed("System.ArgumentException", "The input and the result differ in size. (Parameter 'result')");
            std::string out(in.size(), '\0');
            for (size_t at = 0; at + 4 <= in.size(); at += 4)
                apply_effect(effect_name, reinterpret_cast<const uint8_t*>(in.data()) + at,
                             reinterpret_cast<uint8_t*>(&out[at]));
            unit->slot("pixels") = Stored::of_bits(out.data(), out.size());
        }
    });
}

void* behaviour::Renderer_C0356501::call_000_CreateRenderer()
{
    return managed_entry(kRenderer.wrapper_type, "call_000_CreateRenderer", "", static_cast<void*>(nullptr), [&]() {
        ClassPtr renderer = new_of(kRenderer);
        renderer->slot("render_factory") = Stored::of_object(new_of(kFactory));
        renderer->slot("variables") = Stored::of_object(new_renderer_variables());
        renderer->slot("shader_set") = Stored::of_object(new_shader_set());
        renderer->slot("preset_shaders") = Stored::of(int32_t(0));
        renderer->slot("enable_shadows") = Stored::of(false);
        renderer->slot("render_stage") = Stored::of(kIdle);
        std::vector<ClassPtr>& effects = renderer->slot(kEffects).many();
        for (const std::u16string name : {u"copy", u"grayscale"}) {
            const StringArg arg = text_arg(name);
            effects.push_back(new_post_processing(&arg));
        }
        const std::u16string fallback = u"fallback";
        const StringArg key = text_arg(fallback);
        renderer->slot("fallback_entity_renderer") = Stored::of_object(new_entity_renderer(&key, 0));
        renderer->slot(kRegistered).many();
        return class_handle(renderer);
    });
}

void behaviour::Renderer_C0356501::call_000_RegisterEntityRenderer(void* handle, void* entity_renderer)
{
    managed_entry_void(kRenderer.wrapper_type, "call_000_RegisterEntityRenderer", "", [&]() {
        ClassState& renderer = *live_renderer(handle);
        required_argument(entity_renderer, "renderer");
        ClassPtr added = class_ptr(entity_renderer);
        std::vector<ClassPtr>& registered = renderer.slot(kRegistered).many();
        if (std::find(registered.begin(), registered.end(), added) == registered.end())
            registered.push_back(added);
    });
}

void behaviour::Renderer_C0356501::call_000_Render(void* handle, const VariantValue* render_target)
{
    managed_entry_void(kRenderer.wrapper_type, "call_000_Render", "", [&]() {
        ClassPtr renderer = live_renderer(handle);
        ClassPtr target = target_argument(render_target, "renderTarget");
        renderer->slot("render_target") = Stored::of_object(target);
        Stage stage(*renderer, kScene);
        ClassPtr queue = new_render_queue();
        OwnedHandle queue_handle(class_handle(queue));
        OwnedHandle commands_handle(class_handle(new_command_list()));
        const VariantValue own_queue{0, queue_handle.handle};
        run_frame_hooks(renderer, own_queue, kFrameBegin);
        // The list is the user's too: a null entry stands for no viewport.
        std::vector<ClassPtr> viewports = target_viewports(*target);
        viewports.erase(std::remove(viewports.begin(), viewports.end(), nullptr), viewports.end());
        std::stable_sort(viewports.begin(), viewports.end(), [](const ClassPtr& a, const ClassPtr& b) {
            return stored_int(*a, "z_order") < stored_int(*b, "z_order");
        });
        double size[2];
        const double none[2] = {0, 0};
        stored_components(*target, "size", kVector2Shape, none, size);
        const Stored* variables = renderer->find("variables");
        const Frame frame{renderer, own_queue, VariantValue{0, commands_handle.handle},
                          variables != nullptr && variables->kind() == Stored::Object ? variables->object().get()
                                                                                      : nullptr};
        // Drawn into a copy taken now and handed over once every viewport is drawn: a render
        // that fails on the way leaves its target as it was.
        DrawnPixels drawn = target_pixels(*target);
        for (const ClassPtr& viewport : viewports) {
            if (stored_int(*viewport, "enabled") == 0)
                continue;
            int32_t x, y, w, h;
            if (frame.variables != nullptr
                && viewport_pixels(*viewport, static_cast<int32_t>(size[0]), static_cast<int32_t>(size[1]), &x, &y,
                                   &w, &h))
                set_viewport_size(*frame.variables, w, h);
            clear_viewport(drawn, *viewport);
            const Stored* camera = viewport->find("frustum");
            if (ClassPtr scene = scene_of(camera != nullptr && camera->kind() == Stored::Object ? camera->object()
                                                                                                : nullptr))
                draw_tree(frame, scene);
        }
        commit_pixels(drawn);
        run_frame_hooks(renderer, own_queue, kFrameEnd);
    });
}

VariantValue behaviour::Renderer_C0356501::get_PostProcessings(void* handle)
{
    return kept_objects_view(kRenderer, "get_PostProcessings", handle, kEffects, "1588A005");
}

void* behaviour::EntityRenderer_1B899216::ctor_000_EntityRenderer(const StringArg* key, uint8_t features)
{
    return managed_entry(kEntityRenderer.wrapper_type, "ctor_000_EntityRenderer",
                         [&] { return "features=" + std::to_string(features); }, static_cast<void*>(nullptr),
                         [&]() { return class_handle(new_entity_renderer(key, features)); });
}

void* behaviour::EntityRenderer_1B899216::ctor_001_EntityRenderer(const StringArg* key)
{
    return managed_entry(kEntityRenderer.wrapper_type, "ctor_001_EntityRenderer", "", static_cast<void*>(nullptr),
                         [&]() { return class_handle(new_entity_renderer(key, 0)); });
}

void behaviour::EntityRenderer_1B899216::call_000_Initialize(void* handle, void* renderer)
{
    entity_renderer_entry("call_000_Initialize", handle, renderer,
                          [&](ClassState& self) { self.parent = class_ptr(renderer); });
}

void behaviour::EntityRenderer_1B899216::call_000_ResetSceneCache(void* handle)
{
    managed_entry_void(kEntityRenderer.wrapper_type, "call_000_ResetSceneCache", "",
                       [&]() { live_entity_renderer(handle); });
}

void behaviour::EntityRenderer_1B899216::call_000_FrameBegin(void* handle, void* renderer, const VariantValue* queue)
{
    entity_renderer_entry("call_000_FrameBegin", handle, renderer,
                          [&](ClassState& self) { frame_hook(self, queue, kFrameBegin, kBackground); });
}

void behaviour::EntityRenderer_1B899216::call_000_FrameEnd(void* handle, void* renderer, const VariantValue* queue)
{
    entity_renderer_entry("call_000_FrameEnd", handle, renderer,
                          [&](ClassState& self) { frame_hook(self, queue, kFrameEnd, kOverlay); });
}

void behaviour::EntityRenderer_1B899216::call_000_PrepareRenderQueue(void* handle, void* renderer,
                                                                     const VariantValue* queue, void* node,
                                                                     void* entity)
{
    entity_renderer_entry("call_000_PrepareRenderQueue", handle, renderer, [&](ClassState&) {
        managed_argument(queue, "queue");
        required_argument(entity, "entity");
        if (node != nullptr)
            class_object(node);
        queue_add(queue, QueueItem{kOpaque, new_pipeline(), stored_text(class_object(entity), "name"), 0});
    });
}

void behaviour::EntityRenderer_1B899216::call_000_RenderEntity(void* handle, void* renderer,
                                                               const VariantValue* command_list, void* node,
                                                               const VariantValue* resource, int32_t sub_entity)
{
    (void)node;
    (void)resource;
    entity_renderer_entry("call_000_RenderEntity", handle, renderer, [&](ClassState&) {
        managed_argument(command_list, "commandList");
        if (sub_entity < 0)
            throw_managed("System.ArgumentOutOfRangeException",
                          "The sub-entity cannot be negative. (Parameter 'subEntity')");
        record_drawing(command_list);
    });
}

void behaviour::EntityRenderer_1B899216::call_000_Dispose(void* handle)
{
    managed_entry_void(kEntityRenderer.wrapper_type, "call_000_Dispose", "",
                       [&]() { class_object(handle).slot("disposed") = Stored::of(true); });
}

void* behaviour::RenderFactory_B33EB51E::call_000_CreateRenderTexture(void* h, void* parameters, int32_t targets,
                                                                      int32_t width, int32_t height)
{
    (void)parameters;
    return factory_entry("call_000_CreateRenderTexture", h, [&]() {
        check_size(width, height);
        if (targets < 1)
            throw_managed("System.ArgumentOutOfRangeException", "A render texture needs a colour target. (Parameter 'targets')");
        return new_render_texture(width, height, targets);
    });
}

void* behaviour::RenderFactory_B33EB51E::call_001_CreateRenderTexture(void* h, void* parameters, int32_t width,
                                                                      int32_t height)
{
    (void)parameters;
    return factory_entry("call_001_CreateRenderTexture", h, [&]() {
        check_size(width, height);
        return new_render_texture(width, height, 1);
    });
}

void* behaviour::RenderFactory_B33EB51E::call_000_CreateTextureUnit(void* h, int32_t type)
{
    return factory_entry("call_000_CreateTextureUnit", h, [&]() {
        if (type < kTexture1D || type > kArray2D)
            throw_managed("System.ArgumentOutOfRangeException", "Unknown texture type. (Parameter 'textureType')");
        return new_texture_unit(type, 0, 0, 1);
    });
}

void* behaviour::RenderFactory_B33EB51E::call_001_CreateTextureUnit(void* h)
{
    return factory_entry("call_001_CreateTextureUnit", h, [&]() { return new_texture_unit(kTexture2D, 0, 0, 1); });
}

void* behaviour::RenderFactory_B33EB51E::call_000_CreateDescriptorSet(void* h, void* shader)
{
    return factory_entry("call_000_CreateDescriptorSet", h, [&]() {
        required_argument(shader, "shader");
        return new_descriptor_set();
    });
}

void* behaviour::RenderFactory_B33EB51E::call_000_CreateCubeRenderTexture(void* h, void* parameters, int32_t width,
                                                                          int32_t height)
{
    (void)parameters;
    return factory_entry("call_000_CreateCubeRenderTexture", h, [&]() {
        check_size(width, height);
        return new_render_texture(width, height, 1, true);
    });
}

void* behaviour::RenderFactory_B33EB51E::call_000_CreateVertexBuffer(void* h, void* declaration)
{
    (void)declaration;
    return factory_entry("call_000_CreateVertexBuffer", h,
                         [&]() { return new_buffer(standin_class_2418E672_IVertexBuffer); });
}

void* behaviour::RenderFactory_B33EB51E::call_000_CreateIndexBuffer(void* h)
{
    return factory_entry("call_000_CreateIndexBuffer", h, [&]() { return new_buffer(standin_class_82935345_IIndexBuffer); });
}

void* behaviour::RenderFactory_B33EB51E::call_000_CreateShaderProgram(void* h, void* source)
{
    return factory_entry("call_000_CreateShaderProgram", h, [&]() {
        required_argument(source, "shaderSource");
        ClassPtr program = new_of(kProgram);
        program->slot("source") = Stored::of_handle(source);
        return program;
    });
}

void* behaviour::RenderFactory_B33EB51E::call_000_CreatePipeline(void* h, void* shader, void* render_state,
                                                                 void* declaration, int32_t operation)
{
    (void)render_state;
    (void)declaration;
    (void)operation;
    return factory_entry("call_000_CreatePipeline", h, [&]() {
        required_argument(shader, "shader");
        return new_pipeline();
    });
}

void* behaviour::RenderFactory_B33EB51E::call_000_CreateUniformBuffer(void* h, int32_t size)
{
    return factory_entry("call_000_CreateUniformBuffer", h, [&]() {
        if (size < 0)
            throw_managed("System.ArgumentOutOfRangeException", "The size cannot be negative. (Parameter 'size')");
        ClassPtr buffer = new_buffer(standin_class_E4AD2D12_IBuffer);
        const std::string zeros(static_cast<size_t>(size), '\0');
        buffer->slot("data") = Stored::of_bits(zeros.data(), zeros.size());
        buffer->slot("size") = Stored::of(size);
        return buffer;
    });
}

}  // namespace standin
