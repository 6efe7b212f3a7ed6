# SPDX-License-Identifier: GPL-3.0-or-later
"""The underlined letters a student types to reach a menu entry.

    mnemonic.py TEXT_DIR LANGUAGE MENU ENTRY [SUBENTRY]

prints the letters (xdotool key names, one per line): the menu bar's letter
(typed with Alt) and then each entry's letter inside the open menu. The
labels are the menu bar's as the language shows them, read from the
language's file; each entry takes the first ASCII letter or digit of its
label that no entry before it in the same menu took. Prints nothing when a
label cannot be told for sure (the soak then uses the arrow keys).
"""
import sys

# Language slot -> file of the program's text folder (no file: the keys shown).
FILES = {0: "English.ini", 1: "deutsch.ini", 2: "Czech.Ini"}

# The menu bar as the main window builds it: each label's text template,
# "" for a separator; a tuple is a submenu.
SUB = ["{{Listening}}", "{{Dictation}}"]
MENUS = [
    ("{{File}}   ", ["{{Open}}", "{{Create exercise}}", "", "{{Exit}}"]),
    ("{{Theme}}   ", [("{{Intervalls}}", SUB), ("{{Chords}}", SUB), "{{Melody}}"]),
    ("{{Options}}   ", ["{{Info about}} Zelvio", "{{Parameter}}", "{{Statistics}}", "Homepage Karmund", "{{Help}}"]),
]


def read_texts(path):
    try:
        raw = open(path, "rb").read()
    except OSError:
        return {}
    text = raw[3:].decode("utf-8") if raw.startswith(b"\xef\xbb\xbf") else raw.decode("latin-1")
    texts, inside = {}, False
    for line in text.splitlines():
        stripped = line.strip()
        if stripped.startswith("["):
            if inside:
                break
            inside = stripped == "[LanguageDefinition]"
            continue
        if not inside or "=" not in stripped or stripped.startswith(";"):
            continue
        key, value = stripped.split("=", 1)
        key, value = key.strip().strip('"'), value.strip()
        if len(value) >= 2 and value[0] == value[-1] == '"':
            value = value[1:-1]
        texts[key.lower()] = value
    return texts


class Unsure(Exception):
    pass


def shown(template, texts):
    out, rest = "", template
    while "{{" in rest:
        before, after = rest.split("{{", 1)
        key, rest = after.split("}}", 1)
        value = texts.get(key.lower(), key)
        if "{{" in value or "\\" in value or ";" in value:
            raise Unsure(key)
        out += before + value
    return out + rest


def letters(labels):
    taken, result = "", []
    for label in labels:
        chosen = ""
        for c in label:
            if ord(c) < 0x80 and c.isalnum() and c.lower() not in taken:
                taken += c.lower()
                chosen = c.lower()
                break
        result.append(chosen)
    return result


def main():
    folder, language, path = sys.argv[1], int(sys.argv[2]), [int(a) for a in sys.argv[3:]]
    texts = read_texts(f"{folder}/{FILES[language]}") if language in FILES else {}
    try:
        level, keys = MENUS, []
        for index in path:
            labels = [shown(e[0] if isinstance(e, tuple) else e, texts) if e else "" for e in level]
            key = letters(labels)[index]
            if not key:
                return
            keys.append(key)
            entry = level[index]
            level = entry[1] if isinstance(entry, tuple) else []
    except Unsure:
        return
    print("\n".join(keys))


if __name__ == "__main__":
    main()
