#!/usr/bin/env python3
"""Reads the resources of the Windows program with the mingw-w64 tools of the build (objdump
for the resource directory, objcopy for its bytes) and checks what Explorer and Windows read:
the icon in the sizes a desktop shows, the version information (product, version,
copyright) and the manifest (per-monitor DPI awareness, long paths, no code page of its own).
    check_resources.py PIMLET.EXE VERSION
"""
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


def fail(message: str) -> None:
    print(f"FAIL: {message}")
    sys.exit(1)


def resources(exe: str) -> dict[tuple[int, int], bytes]:
    """Every resource as (type, id) -> its bytes."""
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", exe], check=True,
                          capture_output=True, text=True).stdout
    start = re.search(r"Entry 2 ([0-9a-f]+) ([0-9a-f]+) Resource Directory", dump)
    if not start or int(start.group(2), 16) == 0:
        fail("the program has no resource directory")
    section_rva = int(start.group(1), 16)
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["x86_64-w64-mingw32-objcopy", f"--dump-section=.rsrc={folder}/rsrc", exe,
                        f"{folder}/copy.exe"], check=True, capture_output=True)
        data = open(f"{folder}/rsrc", "rb").read()
    found, kind, ident, tree = {}, None, None, dump.split("The .rsrc Resource Directory section:")[1]
    # The tree's entries are indented by level: type, then name, then language, then the leaf.
    for line in tree.splitlines():
        if m := re.match(r"[0-9a-f]{3}(\s+)Entry: ID: 0x([0-9a-f]+)", line):
            depth, value = len(m.group(1)), int(m.group(2), 16)
            if depth <= 3:
                kind = value
            elif depth <= 5:
                ident = value
        elif m := re.match(r"[0-9a-f]{3}\s+Leaf: Addr: 0x([0-9a-f]+), Size: 0x([0-9a-f]+)", line):
            at, size = int(m.group(1), 16) - section_rva, int(m.group(2), 16)
            found[(kind, ident)] = data[at:at + size]
    return found


def main() -> None:
    exe, version = sys.argv[1], sys.argv[2]
    found = resources(exe)

    groups = [v for (k, _), v in found.items() if k == RT_GROUP_ICON]
    if len(groups) != 1:
        fail(f"{len(groups)} icon groups")
    group = groups[0]
    _, kind, count = struct.unpack("<HHH", group[:6])
    sizes = set()
    for i in range(count):
        w, h, _, _, _, bits, size, ident = struct.unpack("<BBBBHHIH", group[6 + 14 * i:20 + 14 * i])
        icon = found.get((RT_ICON, ident))
        if icon is None or len(icon) != size:
            fail(f"icon {ident} of the group is missing or of another size")
        if icon[:8] != b"\x89PNG\r\n\x1a\n" and struct.unpack("<I", icon[:4])[0] != 40:
            fail(f"icon {ident} is neither a PNG nor a bitmap")
        sizes.add(w or 256)
    if kind != 1 or not {16, 24, 32, 48, 256} <= sizes:
        fail(f"the icon has the sizes {sorted(sizes)}")

    info = found.get((RT_VERSION, 1))
    if info is None:
        fail("no version information")
    fixed = info.find(struct.pack("<I", 0xFEEF04BD))
    if fixed < 0:
        fail("the version information has no fixed part")
    ms, ls = struct.unpack("<II", info[fixed + 8:fixed + 16])
    numbers = f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    if numbers != version + ".0":
        fail(f"the file version is {numbers}")
    text = info.decode("utf-16-le", errors="replace")
    for name, value in [("ProductName", "Pimlet"), ("ProductVersion", version),
                        ("FileVersion", version), ("OriginalFilename", "pimlet.exe")]:
        if not re.search(name + r"\x00+" + re.escape(value) + r"\x00", text):
            fail(f"the version information has no {name} {value}")
    if not re.search(r"LegalCopyright\x00+Copyright [^\x00]*Pimlet developers", text):
        fail("the version information has no copyright")

    manifest = found.get((RT_MANIFEST, 1))
    if manifest is None:
        fail("no manifest")
    root = ET.fromstring(manifest)
    settings = {el.tag.split("}")[1]: (el.text or "").strip() for el in root.iter()
                if el.tag.endswith(("dpiAware", "dpiAwareness", "longPathAware", "activeCodePage"))}
    if not settings.get("dpiAwareness", "").startswith("PerMonitorV2"):
        fail(f"the manifest's DPI awareness is {settings}")
    if settings.get("dpiAware") != "true/pm" or settings.get("longPathAware") != "true":
        fail(f"the manifest's settings are {settings}")
    if "activeCodePage" in settings:
        fail("the manifest sets a code page of the program's own")
    print(f"PASS: icon of {sorted(sizes)} pixels, version {numbers}, manifest {settings}")


main()
