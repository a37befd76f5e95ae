"""Installed beside the velmor package and imported at interpreter start-up by the line of
velmor-platform.pth: it gives the modules the platform folders installed with them, under
<prefix>/share/velmor, through the two variables they read, unless those are set already (a
variable the user sets wins). The modules themselves keep reading the variables alone."""
import os


def _provide():
    # site-packages is <prefix>/lib/pythonX.Y/site-packages in every scheme pip installs into
    # (a virtual environment, --user, the system's); the platform went to <prefix>/share/velmor.
    site = os.path.dirname(os.path.abspath(__file__))
    platform = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(site))), "share", "velmor")
    for name, folder in (("NETCORE_WRAPPER_NETCORE_DIR_velmor", "dotnet"),
                         ("NETCORE_WRAPPER_ASSEMBLY_DIR_velmor", "assemblies")):
        path = os.path.join(platform, folder)
        if name not in os.environ and os.path.isdir(path):
            os.environ[name] = path


_provide()
