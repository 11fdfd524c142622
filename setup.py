"""Builds the compiled core voran._voran with the project's CMake for pip.

The extension is the CMake target voran_python of a Release build with
-DVORAN_PYTHON=ON (tests off); its flags, and so its numbers, are those of
every other build of the project.
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


def project_version() -> str:
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(voran VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext: Extension) -> None:
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        build.mkdir(parents=True, exist_ok=True)
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), *generator,
                        "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF", "-DVORAN_PYTHON=ON",
                        f"-DPython3_EXECUTABLE={sys.executable}"], check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "6")
        subprocess.run(["cmake", "--build", str(build), "--target", "voran_python", "-j", jobs],
                       check=True)
        built = next((build / "python" / "voran").glob("_voran*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    version=project_version(),
    packages=["voran"],
    package_dir={"voran": "bindings/python/voran"},
    package_data={"voran": ["py.typed", "*.pyi"]},
    ext_modules=[Extension("voran._voran", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
