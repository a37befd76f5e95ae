"""The hosts of the scene, its asset information and axis systems, the file formats, their
families and the export and import exceptions: the generated listing binds every entry of each
published entry table, in table order, on the right managed wrapper type; and the Python members
that exist carry the published names."""
import json

import pytest

from isolated import run_python
from listing_support import CLASS_CASTS, assert_host_block

ROOT_NS = "WrpNs_Velmor.WrpNs_Polyra."

# class: (host, managed wrapper type, entry names in binding order)
HOSTS = {
    "Scene": ("PyHost_cs_2B399D41_Scene", "WrpCs_Scene_2B399D41", """
        ctor_000_Scene ctor_001_Scene ctor_002_Scene
        call_000_Open call_001_Open call_002_Open
        call_000_Save call_001_Save call_002_Save call_003_Save call_004_Save
        call_000_Render call_001_Render call_002_Render call_003_Render call_004_Render
        call_000_GetAnimationClip call_000_Clear call_000_CreateAnimationClip call_000_FromFile
        get_SubScenes get_Library get_AnimationClips
        get_CurrentAnimationClip set_CurrentAnimationClip get_AssetInfo set_AssetInfo
        get_Poses get_RootNode getsa_Version"""),
    "AssetInfo": ("PyHost_cs_1B03B14D_AssetInfo", "WrpCs_AssetInf_1B03B14D", """
        ctor_000_AssetInfo ctor_001_AssetInfo
        get_CreationTime set_CreationTime get_ModificationTime set_ModificationTime
        get_Ambient set_Ambient get_Url set_Url get_ApplicationVendor set_ApplicationVendor
        get_Copyright set_Copyright get_ApplicationName set_ApplicationName
        get_ApplicationVersion set_ApplicationVersion get_Title set_Title
        get_Subject set_Subject get_Author set_Author get_Keywords set_Keywords
        get_Revision set_Revision get_Comment set_Comment get_UnitName set_UnitName
        get_UnitScaleFactor set_UnitScaleFactor get_CoordinateSystem set_CoordinateSystem
        get_UpVector set_UpVector get_FrontVector set_FrontVector
        get_AxisSystem set_AxisSystem"""),
    "AxisSystem": ("PyHost_cs_FB95DEB8_AxisSystem", "WrpCs_AxisSyst_FB95DEB8", """
        ctor_000_AxisSystem ctor_001_AxisSystem ctor_002_AxisSystem ctor_003_AxisSystem
        call_000_TransformTo call_000_FromAssetInfo
        get_CoordinateSystem get_Up get_Front"""),
    "FileFormat": ("PyHost_cs_D008C472_FileFormat", "WrpCs_FileForm_D008C472", """
        call_000_Detect call_001_Detect call_000_GetFormatByExtension
        call_000_CreateLoadOptions call_000_CreateSaveOptions
        get_Version get_CanExport get_CanImport get_Extension get_Extensions
        get_ContentType get_FileFormatType
        getsa_Formats
        getsa_FBX6100ASCII getsa_FBX6100Binary getsa_FBX7200ASCII getsa_FBX7200Binary
        getsa_FBX7300ASCII getsa_FBX7300Binary getsa_FBX7400ASCII getsa_FBX7400Binary
        getsa_FBX7500ASCII getsa_FBX7500Binary getsa_FBX7600ASCII getsa_FBX7600Binary
        getsa_FBX7700ASCII getsa_FBX7700Binary getsa_MayaASCII getsa_MayaBinary
        getsa_STLBinary getsa_STLASCII getsa_WavefrontOBJ getsa_Discreet3DS getsa_Collada
        getsa_Universal3D getsa_GLTF getsa_GLTF2 getsa_GLTF_Binary getsa_GLTF2_Binary
        getsa_PDF getsa_Blender getsa_DXF getsa_PLY getsa_XBinary getsa_XText getsa_Draco
        getsa_Microsoft3MF getsa_RvmText getsa_RvmBinary getsa_ASE getsa_IFC
        getsa_SiemensJT8 getsa_SiemensJT9 getsa_SiemensJT10 getsa_AMF getsa_URDF getsa_XT
        getsa_VRML getsa_Velmor3DWeb getsa_HTML5 getsa_Zip getsa_USD getsa_USDA getsa_USDZ
        getsa_Xyz getsa_Pcd getsa_PcdBinary"""),
    "FileFormatType": ("PyHost_cs_786D8671_FileFormatType", "WrpCs_FileForm_786D8671", """
        get_Extension
        getsa_Maya getsa_Blender getsa_FBX getsa_STL getsa_WavefrontOBJ getsa_Discreet3DS
        getsa_COLLADA getsa_Universal3D getsa_PDF getsa_GLTF getsa_DXF getsa_PLY getsa_X
        getsa_Draco getsa_Microsoft3MF getsa_Rvm getsa_ASE getsa_Zip getsa_USD getsa_Pcd
        getsa_Xyz getsa_IFC getsa_SiemensJT getsa_XT getsa_AMF getsa_URDF getsa_VRML
        getsa_HTML5 getsa_Velmor3DWeb"""),
    "ExportException": ("PyHost_cs_9E3B6AD4_ExportException", "WrpCs_ExportEx_9E3B6AD4",
                        "ctor_000_ExportException"),
    "ImportException": ("PyHost_cs_D7A3A87D_ImportException", "WrpCs_ImportEx_D7A3A87D",
                        "ctor_000_ImportException"),
}

# class: every public Python name the type may carry besides the cast built-ins (members whose
# types cannot cross yet are absent until they can, so only the names that exist are checked).
PYTHON_NAMES = {
    "Scene": """open save render get_animation_clip clear create_animation_clip from_file
        sub_scenes library animation_clips current_animation_clip asset_info poses root_node
        VERSION""",
    "AssetInfo": """creation_time modification_time ambient url application_vendor copyright
        application_name application_version title subject author keywords revision comment
        unit_name unit_scale_factor coordinate_system up_vector front_vector axis_system""",
    "AxisSystem": "transform_to from_asset_info coordinate_system up front",
    "FileFormat": """detect get_format_by_extension create_load_options create_save_options
        version can_export can_import extension extensions content_type file_format_type formats
        FBX6100ASCII FBX6100_BINARY FBX7200ASCII FBX7200_BINARY FBX7300ASCII FBX7300_BINARY
        FBX7400ASCII FBX7400_BINARY FBX7500ASCII FBX7500_BINARY FBX7600ASCII FBX7600_BINARY
        FBX7700ASCII FBX7700_BINARY MAYA_ASCII MAYA_BINARY STL_BINARY STLASCII WAVEFRONT_OBJ
        DISCREET_3DS COLLADA UNIVERSAL_3D GLTF GLTF2 GLTF_BINARY GLTF2_BINARY PDF BLENDER DXF
        PLY X_BINARY X_TEXT DRACO MICROSOFT_3MF RVM_TEXT RVM_BINARY ASE IFC SIEMENS_JT8
        SIEMENS_JT9 SIEMENS_JT10 AMF URDF XT VRML VELMOR_3D_WEB HTML5 ZIP USD USDA USDZ XYZ PCD
        PCD_BINARY""",
    "FileFormatType": """extension MAYA BLENDER FBX STL WAVEFRONT_OBJ DISCREET_3DS COLLADA
        UNIVERSAL_3D PDF GLTF DXF PLY X DRACO MICROSOFT_3MF RVM ASE ZIP USD PCD XYZ IFC SIEMENS_JT
        XT AMF URDF VRML HTML5 VELMOR_3D_WEB""",
    "ExportException": "",
    "ImportException": "",
}


@pytest.mark.parametrize("cls", sorted(HOSTS))
def test_host_binds_the_published_entries_in_order(cls):
    host, wrapper, entries = HOSTS[cls]
    assert_host_block(host, ROOT_NS + wrapper, entries.split() + CLASS_CASTS)


_NAMES_SCRIPT = r"""
import json, velmor.polyra as p
print("NAMES " + json.dumps({n: sorted(k for k in vars(getattr(p, n)) if not k.startswith("_"))
                             for n in %r}))
"""


def test_existing_python_members_carry_the_published_names():
    done = run_python(_NAMES_SCRIPT % sorted(PYTHON_NAMES))
    lines = [l for l in done.stdout.splitlines() if l.startswith("NAMES ")]
    assert done.returncode == 0 and lines, done.stdout + done.stderr
    found = json.loads(lines[-1][len("NAMES "):])
    for cls, names in PYTHON_NAMES.items():
        stray = set(found[cls]) - set(names.split()) - {"get_type"}
        assert not stray, "%s has names no entry table gives: %s" % (cls, sorted(stray))
    # The constants whose wrapper types exist are all there under their published names.
    assert {"FBX6100_BINARY", "STLASCII", "MAYA_ASCII", "XYZ", "PCD_BINARY", "SIEMENS_JT10"} <= set(found["FileFormat"])
    assert {"COLLADA", "SIEMENS_JT", "VELMOR_3D_WEB"} <= set(found["FileFormatType"])
