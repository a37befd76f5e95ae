"""The generated host blocks of the frustum, camera, light and skeleton classes and of the render
resource, key and error classes: host class, managed wrapper type and entry names in binding
order, as the published entry tables give them."""
import pytest

from listing_support import CLASS_CASTS, assert_host_block
from listing_support import ENT, REN


FRUSTUM = ("get_RotationMode set_RotationMode get_NearPlane set_NearPlane get_FarPlane set_FarPlane"
           " get_Aspect set_Aspect get_OrthoHeight set_OrthoHeight get_Up set_Up get_LookAt set_LookAt"
           " get_Direction set_Direction get_Target set_Target")

# host class: (managed wrapper type, entry names in binding order before the cast operations)
EXPECTED = {
    "PyHost_cs_F345BC27_Frustum": (ENT + "WrpCs_Frustum_F345BC27", FRUSTUM),
    "PyHost_cs_44BB7725_Camera": (
        ENT + "WrpCs_Camera_44BB7725",
        "ctor_000_Camera ctor_001_Camera ctor_002_Camera ctor_003_Camera call_000_MoveForward"
        " get_ApertureMode set_ApertureMode get_FieldOfView set_FieldOfView get_FieldOfViewX set_FieldOfViewX"
        " get_FieldOfViewY set_FieldOfViewY get_Width set_Width get_Height set_Height"
        " get_AspectRatio set_AspectRatio get_Magnification set_Magnification"
        " get_ProjectionType set_ProjectionType"),
    "PyHost_cs_9B359D1B_Light": (
        ENT + "WrpCs_Light_9B359D1B",
        "ctor_000_Light ctor_001_Light ctor_002_Light get_Color set_Color get_LightType set_LightType"
        " get_CastLight set_CastLight get_Intensity set_Intensity get_HotSpot set_HotSpot"
        " get_Falloff set_Falloff get_ConstantAttenuation set_ConstantAttenuation"
        " get_LinearAttenuation set_LinearAttenuation get_QuadraticAttenuation set_QuadraticAttenuation"
        " get_CastShadows set_CastShadows get_ShadowColor set_ShadowColor"),
    "PyHost_cs_CC02AABB_Skeleton": (
        ENT + "WrpCs_Skeleton_CC02AABB",
        "ctor_000_Skeleton ctor_001_Skeleton ctor_002_Skeleton get_Size set_Size get_Type set_Type"),
    "PyHost_cs_D58EC95C_RenderResource": (REN + "WrpCs_RenderRe_D58EC95C", ""),
    "PyHost_cs_E470FA43_EntityRendererKey": (REN + "WrpCs_EntityRe_E470FA43", "ctor_000_EntityRendererKey"),
    "PyHost_cs_42E83A19_InitializationException": (
        REN + "WrpCs_Initiali_42E83A19", "ctor_000_InitializationException ctor_001_InitializationException"),
    "PyHost_cs_6C416BA6_DriverException": (
        REN + "WrpCs_DriverEx_6C416BA6", "ctor_000_DriverException get_ErrorCode"),
}

# Slots per host record, as the data model gives them.
SLOTS = {"PyHost_cs_F345BC27_Frustum": 23, "PyHost_cs_44BB7725_Camera": 28, "PyHost_cs_9B359D1B_Light": 30,
         "PyHost_cs_CC02AABB_Skeleton": 12, "PyHost_cs_D58EC95C_RenderResource": 5,
         "PyHost_cs_E470FA43_EntityRendererKey": 6, "PyHost_cs_42E83A19_InitializationException": 7,
         "PyHost_cs_6C416BA6_DriverException": 7}


@pytest.mark.parametrize("host", sorted(EXPECTED))
def test_host_block_follows_the_entry_table(host):
    managed, names = EXPECTED[host]
    entries = names.split() + CLASS_CASTS
    assert len(entries) == SLOTS[host]
    assert_host_block(host, managed, entries)
