#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Installs the build into a staging folder, as a package would, and checks
every installed file: the list itself, permissions, the program's answers,
the desktop entry, the AppStream data, the icons, the manual page and the
package documents.

Usage: check_install.py BUILD_DIR SOURCE_DIR VERSION APPLICATION_ID
"""
import configparser
import fnmatch
import gzip
import os
import re
import stat
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

from PIL import Image

BUILD, SOURCE, VERSION, APP_ID = sys.argv[1:5]
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256, 512]
HOMEPAGE = "https://www.karmund.de/zelvio/"
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"

failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
    return ok


def expected_files():
    files = {
        "usr/bin/zelvio",
        f"usr/share/applications/{APP_ID}.desktop",
        f"usr/share/metainfo/{APP_ID}.metainfo.xml",
        f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg",
        "usr/share/man/man1/zelvio.1.gz",
        "usr/share/doc/zelvio/changelog.gz",
        "usr/share/doc/zelvio/README.md.gz",
        "usr/share/doc/zelvio/copyright",
        "usr/share/lintian/overrides/zelvio",
    }
    files |= {f"usr/share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in ICON_SIZES}
    return files


def check_files(root):
    found = set()
    for folder, dirs, names in os.walk(root):
        for d in dirs:
            mode = stat.S_IMODE(os.stat(os.path.join(folder, d)).st_mode)
            check(mode == 0o755, f"folder {d} has mode {oct(mode)}")
        for n in names:
            path = os.path.join(folder, n)
            rel = os.path.relpath(path, root)
            found.add(rel)
            mode = stat.S_IMODE(os.lstat(path).st_mode)
            want = 0o755 if rel.startswith("usr/bin/") else 0o644
            check(mode == want, f"{rel} has mode {oct(mode)}, not {oct(want)}")
    missing, extra = expected_files() - found, found - expected_files()
    check(not missing, f"not installed: {sorted(missing)}")
    check(not extra, f"installed but not expected: {sorted(extra)}")


def check_program(root):
    exe = os.path.join(root, "usr/bin/zelvio")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    with tempfile.TemporaryDirectory() as data:
        env["XDG_DATA_HOME"] = data
        out = subprocess.run([exe, "--version"], env=env, capture_output=True, text=True, timeout=20)
        check(out.returncode == 0 and out.stdout == f"zelvio {VERSION}\n" and out.stderr == "",
              f"installed zelvio --version: {out.returncode} {out.stdout!r} {out.stderr!r}")
        out = subprocess.run([exe, "--help"], env=env, capture_output=True, text=True, timeout=20)
        check(out.returncode == 0 and out.stdout.startswith("Usage: zelvio"), f"installed zelvio --help: {out.stdout!r}")
        check(not os.listdir(data), "--version or --help wrote to the data folder")
    with open(exe, "rb") as f:
        check(f.read(4) == b"\x7fELF", "usr/bin/zelvio is not an ELF program")


def check_desktop_entry(root):
    path = os.path.join(root, f"usr/share/applications/{APP_ID}.desktop")
    entry = configparser.RawConfigParser(strict=True, interpolation=None)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    e = entry["Desktop Entry"]
    check(e.get("Type") == "Application", "desktop entry: Type")
    check(e.get("Exec") == "zelvio" and e.get("TryExec") == "zelvio", "desktop entry: Exec/TryExec")
    check(os.path.exists(os.path.join(root, "usr/bin", e.get("Exec", "-"))), "desktop entry: Exec not installed")
    check(e.get("Icon") == APP_ID, f"desktop entry: Icon is {e.get('Icon')}")
    check(e.get("StartupWMClass") == APP_ID, "desktop entry: StartupWMClass is not the application id")
    check(e.get("Terminal") == "false", "desktop entry: starts in a terminal")
    cats = e.get("Categories", "").split(";")
    check("Education" in cats and "Music" in cats, f"desktop entry: Categories {cats}")
    for lang in ("de", "cs"):
        for key in ("Name", "GenericName", "Comment", "Keywords"):
            check(e.get(f"{key}[{lang}]"), f"desktop entry: no {key}[{lang}]")
    check(e.get("Comment[de]") != e.get("Comment") and e.get("Comment[cs]") != e.get("Comment"),
          "desktop entry: comments are not translated")
    out = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
    check(out.returncode == 0 and not out.stdout.strip(), f"desktop-file-validate: {out.stdout}{out.stderr}")


def texts(parent, tag):
    return {el.get(XML_LANG, "en"): "".join(el.itertext()).strip() for el in parent.findall(tag)}


def check_metainfo(root):
    path = os.path.join(root, f"usr/share/metainfo/{APP_ID}.metainfo.xml")
    c = ET.parse(path).getroot()
    check(c.get("type") == "desktop-application", "metainfo: component type")
    check(c.findtext("id") == APP_ID, "metainfo: id")
    check(c.findtext("launchable") == f"{APP_ID}.desktop", "metainfo: launchable is not the desktop entry")
    check(c.findtext("url[@type='homepage']") == HOMEPAGE, "metainfo: homepage")
    # Where to report a bug, read the manual and browse the code: each a page
    # of its own under the home page.
    pages = [c.findtext(f"url[@type='{kind}']") or "" for kind in ("bugtracker", "help", "vcs-browser")]
    for kind, url in zip(("bugtracker", "help", "vcs-browser"), pages):
        check(url.startswith(HOMEPAGE) and len(url) > len(HOMEPAGE), f"metainfo: {kind} {url!r} is not under the home page")
    check(len(set(pages)) == len(pages), f"metainfo: the bugtracker, help and vcs-browser addresses repeat: {pages}")
    check(c.findtext("provides/binary") == "zelvio", "metainfo: provides binary")
    check(c.findtext("project_license") == "GPL-3.0-or-later", f"metainfo: project licence {c.findtext('project_license')}")
    check(c.findtext("metadata_license") == "CC0-1.0", f"metainfo: metadata licence {c.findtext('metadata_license')}")
    check(c.find("content_rating") is not None, "metainfo: no content rating")
    summaries = texts(c, "summary")
    check(set(summaries) == {"en", "de", "cs"} and len(set(summaries.values())) == 3, f"metainfo: summaries {summaries}")
    for lang in ("en", "de", "cs"):
        paragraphs = [p for p in c.find("description").iter() if p.tag in ("p", "li") and p.get(XML_LANG, "en") == lang]
        check(len(paragraphs) >= 3, f"metainfo: description in {lang} has {len(paragraphs)} paragraphs")
    releases = c.findall("releases/release")
    check(releases and releases[0].get("version") == VERSION, "metainfo: the newest release is not this version")
    shots = [s.findtext("image") for s in c.findall("screenshots/screenshot")]
    check(shots, "metainfo: no screenshots")
    for url in shots:
        name = url.rsplit("/", 1)[-1]
        check(url == f"{HOMEPAGE}screenshots/{name}", f"metainfo: screenshot {url} is not under the home page")
        shot = os.path.join(SOURCE, "packaging/screenshots", name)
        if check(os.path.exists(shot), f"metainfo: screenshot {name} is not in packaging/screenshots"):
            with Image.open(shot) as im:
                check(im.width >= 620 and im.height >= 350, f"screenshot {name} is {im.size}")
    out = subprocess.run(["appstreamcli", "validate", "--no-net", "--no-color", path], capture_output=True, text=True)
    check(out.returncode == 0, f"appstreamcli validate: {out.stdout}{out.stderr}")


def check_icons(root):
    hicolor = os.path.join(root, "usr/share/icons/hicolor")
    for size in ICON_SIZES:
        with Image.open(os.path.join(hicolor, f"{size}x{size}/apps/{APP_ID}.png")) as im:
            check(im.format == "PNG" and im.size == (size, size), f"icon {size}: {im.format} {im.size}")
            check(im.mode == "RGBA", f"icon {size} has no alpha channel")
    svg = ET.parse(os.path.join(hicolor, f"scalable/apps/{APP_ID}.svg")).getroot()
    check(svg.tag == "{http://www.w3.org/2000/svg}svg", "scalable icon is not SVG")


def check_documents(root):
    page = gzip.decompress(open(os.path.join(root, "usr/share/man/man1/zelvio.1.gz"), "rb").read()).decode()
    check(page.startswith(".TH ZELVIO 1 ") and f'"Zelvio {VERSION}"' in page, "manual page header or version")
    for option in ("--trace", "--help", "--version", "ZELVIO_TRACE", "Karmund/Zelvio"):
        check(f"\\-\\-{option[2:]}" in page if option.startswith("--") else option in page, f"manual page lacks {option}")
    out = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z",
                          os.path.join(root, "usr/share/man/man1/zelvio.1.gz")],
                         capture_output=True, text=True, env=dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ=""))
    check(out.returncode == 0 and not out.stderr.strip(), f"man --warnings: {out.stderr}")
    changelog = gzip.decompress(open(os.path.join(root, "usr/share/doc/zelvio/changelog.gz"), "rb").read()).decode()
    check(re.match(rf"zelvio \({re.escape(VERSION)}\) ", changelog), "changelog: the newest entry is not this version")
    readme = gzip.decompress(open(os.path.join(root, "usr/share/doc/zelvio/README.md.gz"), "rb").read())
    check(readme == open(os.path.join(SOURCE, "README.md"), "rb").read(), "README.md.gz is not the README of the source tree")
    copyright_text = open(os.path.join(root, "usr/share/doc/zelvio/copyright"), encoding="utf-8").read()
    check(copyright_text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"),
          "copyright is not in the machine-readable format")
    check_copyright(copyright_text)


def source_files():
    """The source tree's files, relative to it, without build folders."""
    found = set()
    for folder, dirs, names in os.walk(SOURCE):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
        found |= {os.path.relpath(os.path.join(folder, n), SOURCE) for n in names}
    return found


def copyright_paragraphs(text):
    """Each paragraph of a machine-readable copyright file as {field: value}."""
    paragraphs = []
    for block in re.split(r"\n\s*\n", text.strip()):
        fields, name = {}, None
        for line in block.split("\n"):
            if line[:1] in (" ", "\t") and name:
                fields[name] += "\n" + line
            else:
                name, _, value = line.partition(":")
                fields[name] = value.strip()
        paragraphs.append(fields)
    return paragraphs


def check_copyright(text):
    """Every Files pattern names files the package is made of, the program's own files are under the GPL, every
    licence named has its text, and every file the build packs from outside the source tree is named."""
    paragraphs = copyright_paragraphs(text)
    files = [p for p in paragraphs if "Files" in p]
    licence_texts = {p["License"].split("\n")[0] for p in paragraphs if "Files" not in p and "License" in p}
    ours = source_files()
    with zipfile.ZipFile(os.path.join(BUILD, "tools/archive/DATEN.ZIP")) as z:
        entries = set(z.namelist())
    named_entries = set()
    for p in files:
        patterns = p["Files"].split()
        first, *rest = p["License"].split("\n", 1)
        check(rest or first in licence_texts, f"copyright: licence {first} of {patterns} has no text")
        check(p.get("Copyright"), f"copyright: {patterns} has no copyright holder")
        for pattern in patterns:
            in_tree = [f for f in ours if fnmatch.fnmatchcase(f, pattern)]
            in_archive = [e for e in entries if fnmatch.fnmatchcase(e, pattern)]
            check(in_tree or in_archive, f"copyright: {pattern} names no file of the source tree or the archive")
            if pattern != "*":
                named_entries |= set(in_archive)
    check(files and files[0]["Files"] == "*" and files[0]["License"] == "GPL-3+",
          "copyright: the first Files paragraph does not give the program's own files as GPL-3+")
    packed_from_elsewhere = {e for e in entries if not any(os.path.basename(f) == e for f in ours)}
    packed_from_elsewhere -= {"Digital Readout Upright.ttf"}  # drawn at build time by tools/fonts/
    check(packed_from_elsewhere <= named_entries,
          f"copyright: archive entries from outside the source tree not named: {sorted(packed_from_elsewhere - named_entries)}")


with tempfile.TemporaryDirectory() as stage:
    env = dict(os.environ, DESTDIR=stage)
    subprocess.run(["cmake", "--install", BUILD, "--prefix", "/usr"], env=env, check=True, stdout=subprocess.DEVNULL)
    for step in (check_files, check_program, check_desktop_entry, check_metainfo, check_icons, check_documents):
        try:
            step(stage)
        except Exception as e:  # a missing file fails its step, not the whole run
            failures.append(f"{step.__name__}: {type(e).__name__}: {e}")

for f in failures:
    print("FAIL:", f)
if failures:
    sys.exit(1)
print(f"ok: {len(expected_files())} installed files checked")
