"""A scene with a camera aimed at a node and a spot light: set their properties, aim them, and
read them back, through their own members and through the IOrientable interface."""
import velmor.polyra as polyra
from velmor.polyra import Scene, entities, utilities

Camera, IOrientable, Light = entities.Camera, entities.IOrientable, entities.Light
LightType, ProjectionType, Vector3 = entities.LightType, entities.ProjectionType, utilities.Vector3


def show(v):
    return "(%.2f, %.2f, %.2f)" % (v.x, v.y, v.z)


scene = Scene()
subject = scene.root_node.create_child_node("subject")
subject.transform.translation = Vector3(0.0, 4.0, -3.0)

camera = Camera("eye", ProjectionType.PERSPECTIVE)
camera.field_of_view = 60.0
camera.near_plane = 0.1
scene.root_node.create_child_node("camera", camera)
camera.target = subject               # in the fixed-target mode the target node is the aim

light = Light("spot", LightType.SPOT)
light.color = Vector3(1.0, 0.9, 0.8)
light.hot_spot = 30.0
light.falloff = 45.0
light.direction = Vector3(0.0, -1.0, 0.0)
scene.root_node.create_child_node("light", light)

print("camera %s: %s, field of view %.0f, near %.1f, far %.0f" % (
    camera.name, camera.projection_type.name, camera.field_of_view, camera.near_plane, camera.far_plane))
print("  looks at %s along %s (target %s)" % (show(camera.look_at), show(camera.direction), camera.target.name))
print("light %s: %s, colour %s, hot spot %.0f, falloff %.0f, looking along %s" % (
    light.name, light.light_type.name, show(light.color), light.hot_spot, light.falloff, show(light.direction)))

# A frustum is orientable: the interface reaches the same aim.
orientable = IOrientable._cast_to(light).value
orientable.direction = Vector3(1.0, -1.0, 0.0)
print("light turned through IOrientable: looking along %s" % show(light.direction))
print("renderer keys: cameras share one: %s; a light has its own: %s" % (
    camera.get_entity_renderer_key() == Camera().get_entity_renderer_key(),
    light.get_entity_renderer_key() != camera.get_entity_renderer_key()))
assert isinstance(camera.get_entity_renderer_key(), polyra.render.EntityRendererKey)
