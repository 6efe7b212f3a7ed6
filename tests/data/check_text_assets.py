#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the text entries of the resource archive (assets/text) the way the
program will read them: byte layout, language files, wizard line layout,
message box fit, lesson playability, the page templates, the user
manuals and the first-run copy list that brings them and their pictures into
the user's data folder.

Needs python3-pil (Debian) for the text widths; run with the system python:
    /usr/bin/python3 tests/data/check_text_assets.py [--report]
Exits non-zero when a check fails; --report also prints the measured figures.
With --write-lesson-page it first rewrites the archive's sample page
"Lektion.html" from the template, filled in German for lesson "Intervall 1".
"""
import html
import itertools
import os
import re
import sys

from PIL import ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TEXT = os.path.join(ROOT, "assets", "text")
IMAGES = os.path.join(ROOT, "assets", "images")
DATA = os.path.join(ROOT, "tests", "data")
FONT_DIR = "/usr/share/fonts/truetype/liberation2/"
REGULAR = FONT_DIR + "LiberationSans-Regular.ttf"
BOLD = FONT_DIR + "LiberationSans-Bold.ttf"

LABEL_FONT = ImageFont.truetype(REGULAR, 18)    # wizard text
MESSAGE_FONT = ImageFont.truetype(REGULAR, 24)  # message box
BUTTON_FONT = ImageFont.truetype(BOLD, 19)      # canvas buttons

failures = []
REPORT = "--report" in sys.argv


def fail(msg):
    failures.append(msg)


def report(msg):
    if REPORT:
        print(msg)


def width(font, text):
    return font.getlength(text)


def line_height(font):
    ascent, descent = font.getmetrics()
    return ascent + descent


# ---------------------------------------------------------------- bytes

ENCODINGS = {
    "Setup.Lst": "utf8",
    "Listen.ini": "latin1",
    "English.ini": "utf8bom",
    "deutsch.ini": "utf8bom",
    "Czech.Ini": "utf8bom",
    "Lektionen.ini.de": "latin1",
    "Lektionen.ini.en": "latin1",
    "LektionenVoll.ini.de": "utf8bom",
    "LektionHtml.vorl": "latin1",
    "Lektion.html": "utf8",
    "info.html": "utf8",
    "Anleitung.html": "utf8",
    "Manual.html": "utf8",
    "Navod.html": "utf8",
}


def read_text(name):
    raw = open(os.path.join(TEXT, name), "rb").read()
    mode = ENCODINGS[name]
    if raw.startswith(b"\xef\xbb\xbf") != (mode == "utf8bom"):
        fail(f"{name}: byte-order mark {'missing' if mode == 'utf8bom' else 'not expected'}")
    if not raw.endswith(b"\r\n"):
        fail(f"{name}: last line does not end in CR LF")
    if re.search(rb"(?<!\r)\n", raw):
        fail(f"{name}: a line ends in LF without CR")
    if re.search(rb"\r(?!\n)", raw):
        fail(f"{name}: stray CR")
    if mode == "latin1":
        return raw.decode("latin-1")
    body = raw[3:] if mode == "utf8bom" else raw
    try:
        return body.decode("utf-8")
    except UnicodeDecodeError as e:
        fail(f"{name}: not UTF-8 ({e})")
        return body.decode("utf-8", "replace")


def check_bytes():
    present = set(os.listdir(TEXT))
    if present != set(ENCODINGS):
        fail(f"assets/text holds {sorted(present ^ set(ENCODINGS))} unexpectedly")
    texts = {}
    for name in ENCODINGS:
        if name in present:
            texts[name] = read_text(name)
    for name in ("Listen.ini", "Lektionen.ini.de", "Lektionen.ini.en", "LektionHtml.vorl"):
        if name in texts and any(ord(c) > 255 for c in texts[name]):
            fail(f"{name}: character above 255 in an 8-bit file")
    return texts


# ------------------------------------------------------- language files

ESCAPES = {"\\\\": "\\", "\\r": "\r", "\\n": "\n", "\\;": ";", "\\#": "#", "\\:": ":", "\\t": "\t"}


def cut_comment(line):
    eq = line.find("=")
    quote_after_eq = eq >= 0 and '"' in line[eq + 1:]
    if not quote_after_eq:
        i = line.find(";")
        return line if i < 0 else line[:i]
    # cut at the last unescaped ";" that no double quote follows
    for i in range(len(line) - 1, -1, -1):
        if line[i] == ";" and (i == 0 or line[i - 1] != "\\") and '"' not in line[i + 1:]:
            return line[:i]
    return line


def unquote(s):
    s = s.strip(" \t")
    if len(s) >= 2 and s[0] == '"' and s[-1] == '"':
        s = s[1:-1]
    return s


def load_language(text):
    """Returns (name, dict of lower-case token -> text, entry count)."""
    head = "[LanguageDefinition]\r\n"
    p = text.find(head)
    if p < 0 or "languageid" not in text[p + len(head):].lower():
        return None
    name, table, count = None, {}, 0
    for line in text[p + len(head):].split("\r\n"):
        if line.lstrip(" \t").startswith("["):
            break
        line = cut_comment(line).strip(" \t").rstrip("\r")
        if not line:
            continue
        line = re.sub(r"\\[\\rn;#:t]", lambda m: ESCAPES[m.group(0)], line)
        eq = line.find("=")
        if eq <= 0:
            continue
        key, val = unquote(line[:eq]), unquote(line[eq + 1:])
        if key == "LanguageId":
            name = val
        table[key.lower()] = val
        count += 1
    return name, table, count


def localize(text, table, active=()):
    """The engine's substitution: nested {{tokens}}, unknown tokens show themselves."""
    out, stack, i = "", [], 0
    while i < len(text):
        if text.startswith("{{", i):
            stack.append(len(out))
            out += "{{"
            i += 2
        elif text.startswith("}}", i) and stack:
            start = stack.pop()
            inner = out[start + 2:]
            key = inner.lower()
            if key in table:
                rep = "!ERROR!" if key in active else localize(table[key], table, active + (key,))
            else:
                rep = inner
            out = out[:start] + rep
            i += 2
        else:
            out += text[i]
            i += 1
    return out


def wrap(text, font, limit):
    """The canvas word wrap: '|' forces a break, blanks break too wide lines."""
    lines, p = [], text
    while True:
        if width(font, p) > limit:
            cut, i = None, 0
            for i, ch in enumerate(p):
                if ch == " ":
                    if width(font, p[:i]) <= limit:
                        cut = i
                    else:
                        break
            line, rest = (p[:cut], p[cut + 1:]) if cut is not None else (p, "")
        else:
            line, rest = p, ""
        if "|" in line:
            k = p.index("|")
            line, rest = p[:k], p[k + 1:]
        lines.append(line)
        p = rest.strip()
        if not p:
            return lines


LANG_FILES = {"English": "English.ini", "Deutsch": "deutsch.ini", "Czech": "Czech.Ini"}


def check_languages(texts):
    langs = {}
    for lid, fname in LANG_FILES.items():
        loaded = load_language(texts.get(fname, ""))
        if loaded is None:
            fail(f"{fname}: not a language file")
            continue
        name, table, count = loaded
        if name != lid:
            fail(f"{fname}: LanguageId is {name!r}")
        report(f"{fname}: {count} entries, {len(table)} distinct tokens")
        for key, val in table.items():
            if any(c in val for c in ';\\"'):
                fail(f"{fname}: {key}: text holds a character the reader treats specially")
            if "[" in val:
                fail(f"{fname}: {key}: '[' in a text")
        langs[lid] = table

    used = [t for t in open(os.path.join(DATA, "tokens_used.txt"), encoding="utf-8").read().split("\n") if t]
    bare = [t for t in open(os.path.join(DATA, "tokens_untranslated.txt"), encoding="utf-8").read().split("\n") if t]
    for lid in ("Deutsch", "Czech"):
        for t in used:
            if t.lower() not in langs.get(lid, {}):
                fail(f"{lid}: no entry for token {t!r}")
    for lid, table in langs.items():
        for t in bare:
            if t.lower() in table:
                fail(f"{lid}: token {t!r} must have no entry")
    en = langs.get("English", {})
    for t, want in TELLING_EN.items():
        if en.get(t.lower()) != want:
            fail(f"English: {t} is {en.get(t.lower())!r}, expected {want!r}")
    for t in ("Time", "Right", "Wrong", "Credits"):
        if t.lower() in en:
            fail(f"English: {t} must show as itself")
    for lid, table in langs.items():
        for t in used:
            shown = localize("{{" + t + "}}", table)
            if "!ERROR!" in shown or re.search(r"\{\{(?!AKT)", shown):
                fail(f"{lid}: {t} localises to {shown!r}")
            if lid != "English" and re.fullmatch(r"(INT|CHO|TON|Phrase)_?\d+", shown):
                fail(f"{lid}: {t} shows its token name")
        for t in [f"INT_{i}" for i in range(17)] + [f"CHO_{i}" for i in range(13)] + [f"TON_{i}" for i in range(17)]:
            if t.lower() not in table:
                fail(f"{lid}: caption {t} missing")
        # Chord names on a root: a language spells out all chord types or none.
        names = [table.get(f"chn_{i}") for i in range(13)]
        if any(n is not None for n in names):
            for i, n in enumerate(names):
                if n is None or "{{AKTTON}}" not in n:
                    fail(f"{lid}: CHN_{i} must name the chord with {{{{AKTTON}}}} for its root, is {n!r}")
    return langs


TELLING_EN = {
    "Phrase4": "First of all select a theme!",
    "Phrase2": "Start the exercise with the button",
    "Phrase19": "You are right.",
    "Phrase20": "You are wrong. Try again, or see the right answer with 'Show answer' (A).",
    "Phrase12": "Define the interval you hear!",
    "Phrase13": "{{AKTCHORD}}{{AKTRICHT}}: play this interval or write it down in notes! "
                "Then check it with the smiley or the return key.",
    "Phrase34": "ENABLE INTERVALS||{{Phrase343}}",
    "Phrase7": "Play {{AKTCHORD}} or write it down in notes! Then check it with the smiley or the return key.",
    "Phrase14": "This interval is not possible in the selected scale.",
    "Phrase16": "Interval added.",
    "Phrase17": "This Multi-Button is not selectable without the corresponding interval.",
    "Phrase8": "This chord is not possible in the selected scale.",
    "Phrase10": "Chord added.",
    "Phrase1": "Define, which melody jumps are allowed.",
    "Phrase3": "Define the melody you hear! Write or play it, then check it with the smiley or the return key.",
    "Next": "Next",
    "INT_8": "Tritone",
    "CHO_2": "Dom7",
    "CHO_3": "Maj7",
    "CHO_4": "Add9",
    "CHN_0": "{{AKTTON}} major",
    "CHN_2": "{{AKTTON}}7",
    "CHN_12": "the Tristan chord on {{AKTTON}}",
}

# ------------------------------------------------------------ the wizard

KINDS = ("interval", "chord", "melody")
STEP_LEVELS = ("• {{for absolute beginners}}||• {{for intermediate learner}}||• {{for avarage musician}}||"
               + "• {{for experienced musician}}||• {{for experts}}")
STEPS = {
    0: ("{{EXERCISE CREATION WIZZARD}}||{{Phrase24}}", "{{EXERCISE CREATION WIZZARD}}||{{Phrase25}}",
        "{{EXERCISE CREATION WIZZARD}}||{{Phrase26}}"),
    1: ("{{Step}} 1 {{Phrase28}}",) * 3,
    2: ("{{Step}} 1b||{{Phrase29}}", "{{Step}} 1b {{Phrase29}}", "{{Step}} 1b||{{Phrase29}}"),
    3: ("{{Step}} 1b||{{Phrase30}}", "{{Step}} 1b {{Phrase30}}", "{{Step}} 1b||{{Phrase30}}"),
    10: ("{{Step}} 2 {{Phrase31}}{{Phrase311}}{{Phrase313}}{{Phrase314}}  {{Phrase315}}",
         "{{Step}} 2 {{Phrase31}}{{Phrase312}}{{Phrase313}}{{Phrase314}}  {{Phrase315}}",
         "{{Step}} 2 {{Phrase31}}{{Phrase316}}{{Phrase313}}{{Phrase314}}  {{Phrase315}}"),
    11: ("{{Step}} 2b||{{Phrase33}}  {{Phrase315}}", "{{Step}} 2b {{Phrase32}}  {{Phrase315}}",
         "{{Step}} 2b||{{Phrase331}}  {{Phrase315}}"),
    20: ("{{Step}} 3 {{Phrase34}}", "{{Step}} 3 {{Phrase341}}", "{{Step}} 3 {{Phrase342}}"),
    21: ("{{Step}} 3b||{{Phrase35}}", "{{Step}} 3b {{Phrase351}}", "{{Step}} 3b||{{Phrase352}}"),
    30: ("{{Step}} 4 {{Phrase36}}{{Phrase362}}  {{Phrase315}}",
         "{{Step}} 4 {{Phrase361}}{{Phrase362}}  {{Phrase315}}",
         "{{Step}} 4 {{Phrase363}}{{Phrase362}}  {{Phrase315}}"),
    31: ("{{Step}} 4b||{{Phrase37}}  {{Phrase315}}", "{{Step}} 4b {{Phrase371}}  {{Phrase315}}",
         "{{Step}} 4b||{{Phrase372}}  {{Phrase315}}"),
    40: ("{{Step}} 5 {{Phrase38}}",) * 3,
    50: ("{{Step}} 6 {{Phrase39}}• {{Upwards}}||• {{Downwards}}||• {{Up- and Downwards}}||• {{Simultaniously}}||• {{Random}}",
         "{{Step}} 6 {{Phrase39}}• {{Upwards}}||• {{Downwards}}||• {{Up- And Downwards}}||• {{Simultaniously}}||• {{Random}}",
         "{{Step}} 6 {{Phrase391}}• 3 {{Notes}}||• 4 {{Notes}}||• 5 {{Notes}}||• 6 {{Notes}}||• 7 {{Notes}}"),
    51: ("{{Step}} 7 {{Phrase40}}" + STEP_LEVELS,) * 3,
    60: ("{{Step}} 8 {{Phrase41}}",) * 3,
    70: ("{{Ready}}",) * 3,
}
OPTION_LINES = {1: (4, 6, 8), 10: (4, 5, 7, 8, 9, 10, 11, 13), 20: (4, 6), 30: (4, 6, 8),
                50: (4, 6, 8, 10, 12), 51: (4, 6, 8, 10, 12)}
WIZARD_TOP = 20
WIZARD_MARGIN = 15
# Pictures below the text: its lines must end above them.
PICTURE_TOP = {2: 200, 3: 200, 11: 200, 31: 200, 21: 150}
CANVAS_H = 380


def check_wizard(langs):
    lh = line_height(LABEL_FONT)
    report(f"wizard: LabelFont line height {lh} px")
    for lid, table in langs.items():
        widest = (0, "")
        for state, texts in STEPS.items():
            for kind, tmpl in zip(KINDS, texts):
                shown = localize(tmpl, table)
                lines = wrap(shown, LABEL_FONT, 500)
                # a margin for rasterisers that measure a little wider
                if len(wrap(shown, LABEL_FONT, 500 - WIZARD_MARGIN)) != len(shown.split("|")):
                    fail(f"{lid} state {state} {kind}: a line wraps at {500 - WIZARD_MARGIN} px")
                for ln in lines:
                    w = width(LABEL_FONT, ln)
                    if w > 500:
                        fail(f"{lid} state {state} {kind}: line wider than 500 px: {ln!r}")
                    if w > widest[0]:
                        widest = (w, ln)
                bullets = [i for i, ln in enumerate(lines) if ln.startswith("•")]
                if state in OPTION_LINES and tuple(bullets) != OPTION_LINES[state]:
                    fail(f"{lid} state {state} {kind}: options on lines {bullets}, "
                         f"expected {OPTION_LINES[state]}")
                if state not in OPTION_LINES and bullets:
                    fail(f"{lid} state {state} {kind}: stray option bullet")
                bottom = WIZARD_TOP + len(lines) * lh
                limit = PICTURE_TOP.get(state, CANVAS_H)
                if bottom > limit:
                    fail(f"{lid} state {state} {kind}: text reaches y {bottom}, limit {limit}")
                if state == 40:
                    # the captions sit just above the title field (y 200) and text area (y 250)
                    title = [i for i, ln in enumerate(lines) if ln.endswith(":")]
                    if len(title) != 2 or not (WIZARD_TOP + (title[0] + 1) * lh <= 200 and
                                               WIZARD_TOP + title[1] * lh >= 220 and
                                               WIZARD_TOP + (title[1] + 1) * lh <= 252):
                        fail(f"{lid} step 5: captions on lines {title} do not fit the fields")
        report(f"wizard {lid}: widest line {widest[0]:.0f} px: {widest[1]!r}")
        # the last page, for every theme and level, and the notice shown over
        # the answer grid (y 150) when only the either-size buttons are chosen
        pages = [ready_text(kind, 99, level) for kind in (1, 2, 3) for level in range(1, 6)]
        for what, tmpl, limit in [("ready", t, CANVAS_H) for t in pages] + [
                ("either-size notice", "{{WizardOnlyEitherSize}}", PICTURE_TOP[21])]:
            shown = localize(tmpl, table)
            if len(wrap(shown, LABEL_FONT, 500 - WIZARD_MARGIN)) != len(shown.split("|")):
                fail(f"{lid} {what}: a line wraps at {500 - WIZARD_MARGIN} px: {shown!r}")
            if WIZARD_TOP + len(shown.split("|")) * lh > limit:
                fail(f"{lid} {what}: text reaches below y {limit}")
        # the characters left, right of the title field (x 50, width 300) and
        # below the description (y 250, height 90) on the 630 x 380 canvas
        left = localize("{{CharsLeft}} 1000", table)
        if 50 + 300 + 10 + width(LABEL_FONT, left) > 630 or 250 + 90 + 3 + lh > CANVAS_H:
            fail(f"{lid}: {left!r} does not fit beside the title field")


READY_LEVELS = ("{{for absolute beginners}}", "{{for intermediate learner}}", "{{for avarage musician}}",
                "{{for experienced musician}}", "{{for experts}}")
BROWSER_FILTERS = ((0, "{{All}}"), (1, "{{Beginners}}"), (3, "{{Moderates}}"), (5, "{{Experts}}"))


def ready_text(kind, number, level):
    """The wizard's last page as LektionenAssistent::ReadyText builds it."""
    theme = {1: "{{Intervalls}}", 2: "{{Chords}}", 3: "{{Melody}}"}[kind]
    listed = [name for f, name in BROWSER_FILTERS if f == 0 or abs(level - f) < 2]
    return ("{{Ready}}||{{WizardSavedAs}} %d:|%s, %s||{{WizardListedUnder}}|" % (number, theme, READY_LEVELS[level - 1])
            + ", ".join("'%s'" % n for n in listed))


# ---------------------------------------------------- canvas messages

def chord_name(table, root, slot):
    """The chord a dictation names: the language's CHN_<slot>, else root-caption."""
    key = "chn_%d" % slot
    if key in table:
        return localize("{{%s}}" % key, dict(table, aktton=root))
    return root + "-" + localize("{{CHO_%d}}" % slot, table)


def check_messages(langs):
    lh = line_height(MESSAGE_FONT)
    # The text starts 30 px below the box's top; a longer one is centred in
    # the 198 px box, and keeps at least 12 px above and below it.
    max_lines = (198 - 2 * 12) // lh
    for lid, table in langs.items():
        ints = [localize("{{INT_%d}}" % i, table) for i in (1, 2, 4, 5, 8, 10, 11, 13, 14, 16)]
        chords = [chord_name(table, localize("{{TON_%d}}" % t, table), c) for t in range(17) for c in range(13)]
        dirs = [localize(" {{upwards}}", table), localize(" {{downwards}}", table)]
        samples = [localize("{{Phrase%d}}" % n, table) for n in (1, 3, 4, 5, 6, 8, 10, 11, 12, 14, 16,
                                                                  17, 18, 19, 20)]
        samples += [localize("{{Phrase2}}", table), localize("{{Phrase2}} '{{next}}'!", table)]
        samples += [localize("{{%s}}" % k, table) for k in ("AnswerShown", "AudioInNoDetector", "AudioInNoDevice",
                                                           "AudioInOutOfRange", "AudioInOutOfTune",
                                                           "NoSoundOutput", "SoundOutputLost", "SoundOutputBack",
                                                           "AudioInLost", "AudioInBack", "SoundLost", "SoundBack",
                                                           "MidiInNoDevice")]
        samples.append(localize("{{NoSoundOutput}} {{Phrase4}}", table))  # the start screen without sound
        samples.append(localize("{{AnswerLogKeptAside}}", table).replace("%s", "Answers.log.bad-20240503-140509"))
        samples.append(localize("{{FolderNotLocked}}", table))
        samples.append(localize("{{SettingsNotSaved}}", table).replace("%s", "Zelvio.Ini"))
        samples.append(localize("{{AnswersNotSaved}}", table).replace("%s", "Answers.log"))
        samples += [localize("{{Phrase15}}", table) + "(<39%)", localize("{{Phrase9}}", table) + " (<39%)"]
        for name, d in itertools.product(ints, dirs):
            t = dict(table, aktchord=name, aktricht=d)
            samples.append(localize("{{Phrase13}}", t))
        for name in chords:
            samples.append(localize("{{Phrase7}}", dict(table, aktchord=name)))
        most = max(samples, key=lambda s: len(wrap(s, MESSAGE_FONT, 300)))
        n = len(wrap(most, MESSAGE_FONT, 300))
        report(f"message box {lid}: at most {n} of {max_lines} lines ({most!r})")
        for s in samples:
            lines = wrap(s, MESSAGE_FONT, 300)
            if len(lines) > max_lines:
                fail(f"{lid}: message needs {len(lines)} lines: {s!r}")
            for ln in lines:
                if width(MESSAGE_FONT, ln) > 300 and " " in ln:
                    fail(f"{lid}: message line too wide: {ln!r}")


READOUT_CAPTION_GAP = 10  # least room between two readout captions


def check_readouts(langs):
    """Readout captions are centred above their boxes; neighbours must not touch."""
    rows = {"statistics": [(90, 3, "Time"), (209, 2, "Right"), (296, 2, "Wrong"), (383, 3, "Credits")],
            "adjust mode": [(209, 2, "Probability in %"), (383, 3, "Posibilities")]}
    for lid, table in langs.items():
        for row, readouts in rows.items():
            spans = []
            for x, digits, token in readouts:
                w = width(LABEL_FONT, localize("{{%s}}" % token, table))
                left = x + (digits * 32 - int(w) + 20) // 2
                spans.append((left, left + w, token))
            for (_, right, a), (left, _, b) in zip(spans, spans[1:]):
                if left - right < READOUT_CAPTION_GAP:
                    fail(f"{lid}: {row} readout captions {a!r} and {b!r} touch ({right:.0f} / {left})")
            report(f"readouts {lid} {row}: " + ", ".join(f"{t} {l:.0f}-{r:.0f}" for l, r, t in spans))


CONTROL_W = 130  # ButtonHoch.png
ANSWER_W = 180   # ButtonM.png


def button_lines(caption, button_w):
    """The canvas button caption: split at the first blank when too wide."""
    if width(BUTTON_FONT, caption) > button_w and " " in caption:
        return caption.split(" ", 1)
    return [caption]


def check_buttons(langs):
    for lid, table in langs.items():
        caps = [(localize("{{%s}}" % t, table), CONTROL_W) for t in
                ("Practice/ Adjust", "Next", "Help", "Repeat", "Upwards", "Downwards",
                 "Simultan- iously", "Up-and Downwards", "Random")]
        caps += [(localize("%d {{Notes}}" % n, table), CONTROL_W) for n in range(3, 8)]
        caps += [(localize("{{INT_%d}}" % i, table), ANSWER_W) for i in range(17)]
        caps += [(localize("{{CHO_%d}}" % i, table), ANSWER_W) for i in range(13)]
        worst = (0, "")
        for cap, bw in caps:
            lines = button_lines(cap, bw)
            for ln in lines:
                w = width(BUTTON_FONT, ln)
                worst = max(worst, (w / bw, ln))
                if w > bw:
                    fail(f"{lid}: button caption line {ln!r} wider than its button ({w:.0f} > {bw})")
            if len(lines) == 1 and "- " in cap:
                fail(f"{lid}: caption {cap!r} meant to break stays on one line")
        report(f"buttons {lid}: fullest caption line {worst[1]!r} at {worst[0]:.0%} of its button")


# ---------------------------------------------------------- Listen.ini

def ini_get(text, section, key):
    h = text.find("[" + section + "]")
    if h < 0:
        return ""
    b = text.find("]", h)
    e = text.find("[", b)
    body = text[b:e if e >= 0 else len(text)]
    d = body.find("\n" + key + "=")
    if d < 0:
        return ""
    end = body.find("\n", d + 1)
    if end < 0:
        return ""
    line = body[d + 1:end - 1]
    return line[line.index("=") + 1:]


IV_SOL = ["00", "01", "02", "01|02", "03", "04", "03|04", "05", "06", "07", "08", "09", "08|09",
          "10", "11", "10|11", "12"]
CH_SOL = ["04|07", "04|07|09", "04|07|10", "04|07|11", "02|04|07", "03|07", "03|07|09", "03|07|10",
          "03|06", "03|06|09", "04|08", "05|07", "04|06|10"]
STAFF = [(0, 0, 0), (0, 1, 1), (1, 2, 1), (1, 0, 2), (1, 1, 3), (2, 2, 3), (2, 0, 4), (3, 0, 5),
         (3, 1, 6), (4, 2, 6), (4, 0, 7), (4, 1, 8), (5, 2, 8), (5, 0, 9), (5, 1, 10), (6, 2, 10),
         (6, 0, 11)]


def check_listen(text):
    for i in range(17):
        if ini_get(text, "IntervallButton", str(i)) != "{{INT_%d}}" % i:
            fail(f"Listen.ini IntervallButton {i}")
        if ini_get(text, "IntervallLoesung", str(i)) != IV_SOL[i]:
            fail(f"Listen.ini IntervallLoesung {i}")
        want = "%d|%d|%d|{{TON_%d}}" % (STAFF[i] + (i,))
        if ini_get(text, "NotenScroll", str(i)) != want:
            fail(f"Listen.ini NotenScroll {i}")
    for i in range(13):
        if ini_get(text, "AkkordButton", str(i)) != "{{CHO_%d}}" % i:
            fail(f"Listen.ini AkkordButton {i}")
        if ini_get(text, "AkkordLoesung", str(i)) != CH_SOL[i]:
            fail(f"Listen.ini AkkordLoesung {i}")
    for i in (13, 14, 15, 16):
        if ini_get(text, "AkkordButton", str(i)) or ini_get(text, "AkkordLoesung", str(i)):
            fail(f"Listen.ini: chord key {i} must not exist")
    gm = [ini_get(text, "GM", str(i)) for i in range(89)]
    if gm[0] != "Acoustic Grand Piano" or gm[82] != "Calliope Lead " or gm[87] != "Lead and Bass" or gm[88]:
        fail("Listen.ini: GM table")


# -------------------------------------------------------------- lessons

def int_of(s):
    m = re.match(r"\s*([+-]?\d+)", s)
    return int(m.group(1)) if m else 0


def int_list(s):
    return [int_of(e) for e in s.split("|") if e != ""]


def sections(text):
    return re.findall(r"^\[([^\]]+)\]\r$", text, re.M)


def interval_playable(lesson):
    """Some allowed interval fits the scales in a direction the lesson can play."""
    ids = int_list(lesson["Taster"])
    allowed = {int(x) for i in ids if 1 <= i <= 17 and i not in (4, 7, 13, 16) for x in IV_SOL[i - 1].split("|")}
    s2, s3 = set(int_list(lesson["Scala2"])), set(int_list(lesson["Scala3"]))
    d = int_of(lesson["Richtung"])
    dirs = {0: [1], 1: [-1], 2: [1], 3: [1, -1], 4: [1, -1]}.get(d, [1])
    ok = [(b, v, s) for b in s2 for v in allowed for s in dirs if (b + s * v) % 12 in s3]
    return bool(allowed and s2 and s3 and ok and set(int_list(lesson["Scala1"])))


def chord_playable(lesson):
    ids = [i for i in int_list(lesson["Taster"]) if 1 <= i <= 13]
    s2, s3 = set(int_list(lesson["Scala2"])), set(int_list(lesson["Scala3"]))
    ok = [(b, c) for b in s2 for c in ids
          if all((b + int(x)) % 12 in s3 for x in CH_SOL[c - 1].split("|"))]
    return bool(ids and ok and set(int_list(lesson["Scala1"])))


def melody_playable(lesson):
    """Every note the generator can reach must have a next note, for every key."""
    ids = int_list(lesson["Taster"])
    allowed = {int(x) for i in ids if 1 <= i <= 17 and i not in (4, 7, 13, 16) for x in IV_SOL[i - 1].split("|")}
    s1, s2, s3 = int_list(lesson["Scala1"]), set(int_list(lesson["Scala2"])), set(int_list(lesson["Scala3"]))
    n = int_of(lesson["Anzahl"])
    if not (allowed and s1 and s2 and s3 and 3 <= n <= 7):
        return False
    for key in s1:
        frontier = {b + 12 for b in range(12) if b in s2}
        for _ in range(n - 1):
            nxt = set()
            for x in frontier:
                succ = {x + s * v for v in allowed for s in (1, -1)
                        if (x + s * v) % 12 in s3 and 8 < x + s * v + key < 36}
                if not succ:
                    return False
                nxt |= succ
            frontier = nxt
    return True


def check_lessons(texts):
    kinds = {"Intervall": interval_playable, "Akkord": chord_playable, "Melodie": melody_playable}
    for fname in ("Lektionen.ini.de", "Lektionen.ini.en", "LektionenVoll.ini.de"):
        text = texts.get(fname, "")
        counts = {k: 0 for k in kinds}
        for sec in sections(text):
            kind, _, num = sec.partition(" ")
            if kind not in kinds or not num.isdigit() or str(int(num)) != num:
                fail(f"{fname}: odd section [{sec}]")
                continue
            keys = ("Name", "Level", "Beschreibung", "Taster", "Scala1", "Scala2", "Scala3",
                    "Richtung", "Anzahl")
            lesson = {k: ini_get(text, sec, k) for k in keys}
            if not lesson["Name"]:
                fail(f"{fname}: [{sec}] has no Name")
            if not lesson["Beschreibung"]:
                fail(f"{fname}: [{sec}] has no Beschreibung")
            if any(c in lesson["Beschreibung"] + lesson["Name"] for c in "<>&{"):
                fail(f"{fname}: [{sec}] text holds markup characters")
            if not kinds[kind](lesson):
                fail(f"{fname}: [{sec}] is not playable")
            counts[kind] += 1
        for k in kinds:
            if not ini_get(text, f"{k} 1", "Name"):
                fail(f"{fname}: lesson {k} 1 missing")
        report(f"{fname}: {counts['Melodie']} melody, {counts['Intervall']} interval, "
               f"{counts['Akkord']} chord lessons, all playable" if not failures else
               f"{fname}: {counts}")
        if len(set(sections(text))) != len(sections(text)):
            fail(f"{fname}: a section occurs twice")


# ---------------------------------------------------------------- pages

def check_pages(texts):
    vorl = texts.get("LektionHtml.vorl", "")
    lines = vorl.split("\r\n")
    for code in ("001", "002"):
        hits = [ln for ln in lines if "{" + code + "}" in ln]
        if len(hits) != 1 or not hits[0].startswith(" ") or hits[0].strip() != "{" + code + "}":
            fail(f"LektionHtml.vorl: placeholder {{{code}}} must stand alone after a blank")
    for ln in lines:
        plain = re.sub(r"\{\{[^{}]*\}\}", "", ln)
        if "{" in plain and plain.strip() not in ("{001}", "{002}"):
            fail(f"LektionHtml.vorl: stray brace in {ln!r}")
    for tok in ("{{Exercise}}:", "{{Description}}:", "logo.png", "InfoFoto.png", "styles.css"):
        if tok not in vorl:
            fail(f"LektionHtml.vorl: {tok} missing")
    # The page made of it is UTF-8, whatever the lesson texts hold.
    if 'content="text/html; charset=utf-8"' not in vorl:
        fail("LektionHtml.vorl: must declare the page UTF-8")
    info = texts.get("info.html", "")
    for tok in ("{{Ear training}}", "{{Phrase21}}", "{{Author}}:", "{{Contact}}:", "logo.png",
                "InfoFoto.png", "InfoName.png", "1.04", "charset=utf-8"):
        if tok not in info:
            fail(f"info.html: {tok} missing")
    for page in ("LektionHtml.vorl", "Lektion.html", "info.html") + tuple(MANUALS):
        t = texts.get(page, "")
        if re.search(r"position\s*:", t, re.I):
            fail(f"{page}: CSS positioning")
        opened = re.findall(r"<(table|tr|td|font|a|b|i|p|center|ul|ol|h[1-6])[\s>]", t, re.I)
        closed = re.findall(r"</(table|tr|td|font|a|b|i|center|ul|ol|h[1-6])>", t, re.I)
        for tag in ("table", "tr", "td", "font", "ul", "ol"):
            o = sum(1 for x in opened if x.lower() == tag)
            c = sum(1 for x in closed if x.lower() == tag)
            if o != c:
                fail(f"{page}: <{tag}> opened {o} times, closed {c} times")


# ------------------------------------------------------------ manuals

# The manual the help window shows for each language: German, Czech, else English.
MANUALS = {"Anleitung.html": "de", "Manual.html": "en", "Navod.html": "cs"}
# The help window is 630 pixels wide; a wider picture would need scrolling.
MANUAL_IMAGE_WIDTH = 600
# All manual pictures together, in bytes: they are packed into the program.
MANUAL_IMAGES_BUDGET = 1_500_000
SETUP_BASE = ["Lektionen.ini.XX", "InfoFoto.png", "InfoName.png", "logo.png", "info.html"] + list(MANUALS)


def png_size(path):
    """(width, height) from a PNG's header."""
    head = open(path, "rb").read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def attributes(tag):
    return {k.lower(): v for k, v in re.findall(r'(\w+)\s*=\s*"([^"]*)"', tag)}


def check_setup_list(texts):
    """The first-run copy list: plain names of archive entries, the base files
    and the manuals; returns its entries."""
    entries = texts.get("Setup.Lst", "").split("\r\n")[:-1]
    if entries[:len(SETUP_BASE)] != SETUP_BASE:
        fail(f"Setup.Lst must begin with {SETUP_BASE}, not {entries[:len(SETUP_BASE)]}")
    if len(set(e.lower() for e in entries)) != len(entries):
        fail("Setup.Lst: an entry occurs twice")
    archive = set(os.listdir(TEXT)) | set(f for f in os.listdir(IMAGES) if f.endswith(".png"))
    for e in entries:
        if not e or "/" in e or "\\" in e or e in (".", ".."):
            fail(f"Setup.Lst: {e!r} is not a plain file name")
        elif e.endswith(".XX"):
            if not any(a.startswith(e[:-2]) for a in archive):
                fail(f"Setup.Lst: no language file for {e}")
        elif e not in archive:
            fail(f"Setup.Lst: {e} is not in the archive")
    return entries


def check_manuals(texts, setup):
    used = set()
    for page, lang in MANUALS.items():
        t = texts.get(page, "")
        if not re.search(r'<meta http-equiv="Content-Type" content="text/html; charset=utf-8">', t):
            fail(f"{page}: no meta tag declaring charset=utf-8")
        if "{{" in t:
            fail(f"{page}: holds a localisation token")
        if re.search(r"<(style|script|link)\b|\s(style|class|onclick|onload)\s*=", t, re.I):
            fail(f"{page}: CSS or scripts, which the help window does not render")
        names = re.findall(r'<a\s+name="([^"]+)"', t, re.I)
        if len(set(names)) != len(names):
            fail(f"{page}: an anchor name occurs twice")
        hrefs = re.findall(r'<a\s+href="([^"]*)"', t, re.I)
        if not hrefs:
            fail(f"{page}: no table of contents")
        for h in hrefs:
            if not h.startswith("#"):
                fail(f"{page}: link {h!r} leaves the page")
            elif h[1:] not in names:
                fail(f"{page}: link {h!r} has no <a name=\"{h[1:]}\">")
        images = re.findall(r"<img\b[^>]*>", t, re.I)
        shots = 0
        for tag in images:
            a = attributes(tag)
            src = a.get("src", "")
            used.add(src)
            path = os.path.join(IMAGES, src)
            if "/" in src or not os.path.isfile(path):
                fail(f"{page}: picture {src!r} is not in assets/images")
                continue
            if src not in setup:
                fail(f"{page}: picture {src} is not copied by Setup.Lst")
            if not a.get("alt"):
                fail(f"{page}: picture {src} has no alt text")
            size = png_size(path)
            if size is None or (a.get("width"), a.get("height")) != tuple(str(v) for v in size):
                fail(f"{page}: {src} is {size}, the page says {a.get('width')} x {a.get('height')}")
            elif size[0] > MANUAL_IMAGE_WIDTH:
                fail(f"{page}: {src} is {size[0]} pixels wide, more than {MANUAL_IMAGE_WIDTH}")
            if src.startswith("Manual"):
                shots += 1
                if not src.endswith(f"_{lang}.png"):
                    fail(f"{page}: {src} is a picture of another language")
        if not shots:
            fail(f"{page}: no pictures of the screens")
        report(f"{page}: {len(names)} anchors, {len(hrefs)} links, {shots} screen pictures")
    pictures = [f for f in os.listdir(IMAGES) if f.startswith("Manual") and f.endswith(".png")]
    for f in pictures:
        if f not in used:
            fail(f"assets/images/{f} is shown by no manual")
    total = sum(os.path.getsize(os.path.join(IMAGES, f)) for f in pictures)
    report(f"manual pictures: {len(pictures)} files, {total} bytes")
    if total > MANUAL_IMAGES_BUDGET:
        fail(f"the manual pictures take {total} bytes, more than {MANUAL_IMAGES_BUDGET}")


def write_lesson_page():
    """Fills the template the way the lesson browser does (UTF-8 out)."""
    table = load_language(read_text("deutsch.ini"))[1]
    lessons = read_text("LektionenVoll.ini.de")
    out = []
    for line in read_text("LektionHtml.vorl").split("\r\n")[:-1]:
        line = localize(line, table)
        m = re.search(r"\{(\d{3})\}", line)
        if m:
            key = {1: "Name", 2: "Beschreibung"}.get(int(m.group(1)))
            value = html.escape(ini_get(lessons, "Intervall 1", key), quote=True) if key else "!PARSER-ERROR!"
            line = line[:m.start()] + value + line[m.end():]
        out.append(line + "\r\n")
    open(os.path.join(TEXT, "Lektion.html"), "wb").write("".join(out).encode("utf-8"))


def main():
    if "--write-lesson-page" in sys.argv:
        write_lesson_page()
    texts = check_bytes()
    setup = check_setup_list(texts)
    check_listen(texts.get("Listen.ini", ""))
    langs = check_languages(texts)
    check_wizard(langs)
    check_messages(langs)
    check_buttons(langs)
    check_readouts(langs)
    check_lessons(texts)
    check_pages(texts)
    check_manuals(texts, setup)
    for f in failures:
        print("FAIL:", f)
    print("ok" if not failures else f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
