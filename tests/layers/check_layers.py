#!/usr/bin/env python3
"""Checks the layers of the source tree.

A library may include only from the folders listed before it (its allowed
list below), and only the window libraries (ui/, app/ and every */windows/
folder) may include Qt's Gui, Widgets, PrintSupport or Svg headers: the
calculations and the storage build without a screen.

Usage: check_layers.py SOURCE_DIR QT_HEADERS_DIR
Prints every offending include and exits 1 when there is one.
"""
import os
import re
import sys

# Folder -> folders it may include from (itself always allowed).
ALLOWED = {
    "base": [],
    "platform": ["base"],
    "formats": ["base"],
    "core": ["base", "platform", "formats"],
    "domain": ["base"],
    "domain/indicators": ["base", "platform", "formats", "core", "domain"],
    "users": ["base", "platform", "formats", "core", "domain"],
    "ui": ["base", "platform"],
}
# Storage and service libraries of the subsystems: everything below the
# windows; their windows libraries also take ui/.
STORAGE = ["base", "platform", "formats", "core", "domain", "domain/indicators", "users"]
SUBSYSTEMS = ["contracts", "payroll/storage", "declarations", "documents", "ppk", "ezla",
              "transfers", "dbadmin", "messages"]
# The helpers every module's windows share (date and combo helpers, list
# gestures, confirmation function) live with the contract windows.
SHARED_WINDOW_HEADERS = ("contracts/windows/uContractWindowTools.h",)
GUI_MODULES = ("QtGui", "QtWidgets", "QtPrintSupport", "QtSvg", "QtSvgWidgets", "QtOpenGL")

INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(rel):
    """The library folder a source file belongs to (longest known prefix)."""
    parts = rel.split("/")
    if parts[0] in ("tests", "bench", "build", "cmake", "resources") or parts[0].startswith("build"):
        return None
    if "windows" in parts:
        return "/".join(parts[: parts.index("windows") + 1])
    for n in (2, 1):
        cand = "/".join(parts[:n])
        if cand in ALLOWED or cand in SUBSYSTEMS:
            return cand
    return parts[0]


def allowed_for(folder):
    if folder == "app":
        return None  # everything
    if folder.endswith("/windows"):
        owner = folder[: -len("/windows")]
        return STORAGE + ["ui", owner] + [s for s in SUBSYSTEMS if s != owner]
    if folder in ALLOWED:
        return ALLOWED[folder]
    if folder in SUBSYSTEMS:
        return STORAGE + [s for s in SUBSYSTEMS if s != folder]
    return STORAGE


def may_use_gui(folder):
    return folder in ("ui", "app") or folder.endswith("/windows")


def is_gui_header(name, qt_headers):
    first = name.split("/")[0]
    if first in GUI_MODULES:
        return True
    if "/" in name or not name.startswith("Q"):
        return False
    return any(os.path.exists(os.path.join(qt_headers, m, name)) for m in GUI_MODULES)


def included_folder(path):
    """The library folder a quoted include names, e.g. core/uLog.h -> core."""
    return folder_of(path)


def main():
    src, qt_headers = sys.argv[1], sys.argv[2]
    problems = []
    for root, dirs, files in os.walk(src):
        rel_root = os.path.relpath(root, src)
        dirs[:] = [d for d in dirs if not d.startswith(".") and not d.startswith("build")
                   and not (rel_root == "." and d in ("tests", "bench", "cmake"))]
        for f in files:
            if not f.endswith((".h", ".cpp")):
                continue
            rel = os.path.normpath(os.path.join(rel_root, f))
            folder = folder_of(rel)
            if folder is None:
                continue
            allowed = allowed_for(folder)
            with open(os.path.join(root, f), encoding="utf-8") as fh:
                for n, line in enumerate(fh, 1):
                    m = INCLUDE_RE.match(line)
                    if not m:
                        continue
                    kind, name = m.groups()
                    if kind == "<":
                        if not may_use_gui(folder) and is_gui_header(name, qt_headers):
                            problems.append(f"{rel}:{n}: {folder}/ must build without the GUI, "
                                            f"but includes <{name}>")
                        continue
                    target = included_folder(name)
                    if target is None or target == folder or allowed is None:
                        continue
                    if folder.endswith("/windows") and name in SHARED_WINDOW_HEADERS:
                        continue
                    if target not in allowed and not (folder.endswith("/windows") and target == folder[:-8]):
                        problems.append(f"{rel}:{n}: {folder}/ may not include from {target}/ ({name})")
    for p in problems:
        print(p)
    print(f"{0 if problems else 1} passed, {1 if problems else 0} failed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
