"""Where the programs under test are: the build folder and the source folder, from the
environment that ctest sets (PARCELO_BUILD_DIR, PARCELO_SOURCE_DIR), else this checkout."""

import os

_HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.environ.get("PARCELO_SOURCE_DIR") or os.path.normpath(
    os.path.join(_HERE, "..", "..", ".."))


def build_dir():
    return os.environ.get("PARCELO_BUILD_DIR") or os.path.join(SOURCE_DIR, "build")


def _existing(path):
    if not os.access(path, os.X_OK):
        raise FileNotFoundError(f"{path} is not built (scripts/build builds it)")
    return path


def parcelo(build=None):
    return _existing(os.path.join(build or build_dir(), "parcelo"))


def test_peer(build=None):
    return _existing(os.path.join(build or build_dir(), "parcelo-test-peer"))


def fixture(build=None):
    return _existing(os.path.join(build or build_dir(), "tests", "uilab", "uilab-fixture"))


def dnd_helper(build=None):
    return _existing(os.path.join(build or build_dir(), "tests", "uilab", "uilab-dnd"))
