#!/usr/bin/env python3
"""Writes the installer's list of the program's files (the component group Program, under
INSTALLDIR) for wixl: a component for each file, and in each folder one that takes the
folder away as the program is uninstalled, so that nothing of it stays behind.
    msi_files.py FOLDER > files.wxs
"""
import hashlib
import os
import sys
from xml.sax.saxutils import quoteattr


def ident(kind: str, path: str) -> str:
    return kind + hashlib.sha1(path.encode()).hexdigest()[:24].upper()


def folder_xml(root: str, relative: str, depth: int) -> list[str]:
    pad = "  " * depth
    here = os.path.join(root, relative)
    lines = []
    for name in sorted(os.listdir(here)):
        path = os.path.join(relative, name) if relative else name
        if os.path.isfile(os.path.join(root, path)):
            lines += [f'{pad}<Component Id="{ident("c", path)}" Guid="*" Win64="yes">',
                      f'{pad}  <File Id="{ident("f", path)}" KeyPath="yes" '
                      f'Source={quoteattr("$(var.Stage)/" + path)}/>',
                      f"{pad}</Component>"]
    lines += [f'{pad}<Component Id="{ident("r", relative)}" Guid="*" Win64="yes">',
              f'{pad}  <RemoveFolder Id="{ident("d", relative)}" On="uninstall"/>',
              f'{pad}  <RegistryValue Root="HKCU" Key="Software\\Pimlet developers\\Pimlet\\Folders" '
              f'Name={quoteattr(relative or ".")} Type="integer" Value="1" KeyPath="yes"/>',
              f"{pad}</Component>"]
    for name in sorted(os.listdir(here)):
        path = os.path.join(relative, name) if relative else name
        if os.path.isdir(os.path.join(root, path)):
            lines.append(f'{pad}<Directory Id="{ident("D", path)}" Name={quoteattr(name)}>')
            lines += folder_xml(root, path, depth + 1)
            lines.append(f"{pad}</Directory>")
    return lines


def components(root: str, relative: str = "") -> list[str]:
    ids = []
    for dirpath, _, files in os.walk(os.path.join(root, relative)):
        rel = os.path.relpath(dirpath, root)
        rel = "" if rel == "." else rel
        ids.append(ident("r", rel))
        ids += [ident("c", os.path.join(rel, f) if rel else f) for f in files]
    return sorted(ids)


def main() -> None:
    root = sys.argv[1]
    print('<?xml version="1.0" encoding="utf-8"?>')
    print('<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">')
    print("  <Fragment>")
    print('    <DirectoryRef Id="INSTALLDIR">')
    print("\n".join(folder_xml(root, "", 3)))
    print("    </DirectoryRef>")
    print('    <ComponentGroup Id="Program">')
    for c in components(root):
        print(f'      <ComponentRef Id="{c}"/>')
    print("    </ComponentGroup>")
    print("  </Fragment>")
    print("</Wix>")


main()
