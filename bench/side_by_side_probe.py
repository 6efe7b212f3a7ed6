#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What bench/side_by_side.sh measures of a running program, and its summary.

  watch PIDFILE T0FILE OUT READY [TIMEOUT] [SETTLE] [SHOTS]
      Connects to $DISPLAY, touches READY, waits for PIDFILE and then polls
      the screen until the program's main window shows drawn content and for
      SETTLE seconds more; writes the figures to OUT (JSON). T0FILE holds the
      wall-clock second at which the program was executed. With SHOTS, the
      window's first screenshot with content and its last one are saved as
      SHOTS-first.png and SHOTS-last.png.
  rss PID                  resident memory of the process tree, in MB
  cpu PID XVFB PULSE SECS  CPU over SECS seconds, in % of one core (JSON)
  digest X Y W H           a digest of that part of the screen
  changed X Y W H DIGEST TIMEOUT
                           waits until that part of the screen differs from
                           DIGEST and holds still for half a second; exits 1
                           when it did not within TIMEOUT s
  summary TSV              the table of the runs in TSV (see side_by_side.sh)

"Drawn content": a mapped top-level window whose _NET_WM_PID is the program
or one of its descendants, not override-redirect (menus, tooltips) and not a
splash screen, the largest such window being the main one, whose area as the
root window shows it has more than CONTENT_COLOURS distinct colours. An
unpainted window is one colour (its background) or shows what lay below it.
"Looks complete": the earliest screenshot from which on every screenshot of
the window until SETTLE seconds after the first content matches the last one
in at least 99.5 % of its pixels (compared at a quarter of the width and
height).
"""
import hashlib
import json
import os
import statistics
import sys
import time

CONTENT_COLOURS = 16
SAME_LOOK = 0.995


def read_stat(pid):
    """(ppid, utime + stime in ticks) of a process, or None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[1]), int(fields[11]) + int(fields[12])
    except (OSError, IndexError, ValueError):
        return None


def process_tree(pid):
    """The pid and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            stat = read_stat(entry)
            if stat:
                children.setdefault(stat[0], []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
    except OSError:
        return False


def grab(root, x, y, w, h):
    from PIL import Image
    from Xlib import X
    image = root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
    return Image.frombytes("RGB", (w, h), image.data, "raw", "BGRX")


def watch(pidfile, t0file, out, ready, timeout=60.0, settle=3.0, shots=None):
    import numpy as np
    from Xlib import X, display
    from Xlib import error as xerror

    d = display.Display()
    screen = d.screen()
    root = screen.root
    sw, sh = screen.width_in_pixels, screen.height_in_pixels
    wm_pid = d.intern_atom("_NET_WM_PID")
    wm_type = d.intern_atom("_NET_WM_WINDOW_TYPE")
    splash_type = d.intern_atom("_NET_WM_WINDOW_TYPE_SPLASH")
    open(ready, "w").close()
    while not os.path.exists(pidfile):
        time.sleep(0.0005)
    pid = int(open(pidfile).read())
    started = time.time()
    pids, tree_at = set(process_tree(pid)), time.time()
    owners = {}  # window id -> (pid, splash)
    result = {"first_content_ms": None, "complete_ms": None, "first_any_ms": None, "splash": False,
              "window": None, "ended": False}
    frames = []  # (time, size, quarter-size pixels) from the first content on, when changed
    polls = []
    first = None
    while True:
        now = time.time()
        if now - started > timeout or (first is not None and now - first > settle):
            break
        if not alive(pid):
            result["ended"] = True
            break
        if now - tree_at > 0.1:
            pids, tree_at = set(process_tree(pid)), now
        polls.append(now)
        main = None
        try:
            for w in root.query_tree().children:
                attributes = w.get_attributes()
                if attributes.map_state != X.IsViewable or attributes.override_redirect:
                    continue
                owner = owners.get(w.id)
                if owner is None:
                    prop = w.get_full_property(wm_pid, X.AnyPropertyType)
                    if prop is None or not len(prop.value):
                        continue
                    kind = w.get_full_property(wm_type, X.AnyPropertyType)
                    owner = (int(prop.value[0]), kind is not None and splash_type in kind.value)
                    owners[w.id] = owner
                if owner[0] not in pids:
                    continue
                g = w.get_geometry()
                x0, y0 = max(g.x, 0), max(g.y, 0)
                x1, y1 = min(g.x + g.width, sw), min(g.y + g.height, sh)
                if x1 <= x0 or y1 <= y0:
                    continue
                if owner[1]:
                    result["splash"] = True
                    if result["first_any_ms"] is None and grab(root, x0, y0, x1 - x0, y1 - y0).getcolors(
                            CONTENT_COLOURS) is None:
                        result["first_any_ms"] = now
                    continue
                if main is None or (x1 - x0) * (y1 - y0) > main[2] * main[3]:
                    main = (x0, y0, x1 - x0, y1 - y0)
            if main is not None:
                im = grab(root, *main)
                if first is None and im.getcolors(CONTENT_COLOURS) is None:
                    first = now
                    if shots:
                        im.save(shots + "-first.png")
                    result["first_content_ms"] = now
                    if result["first_any_ms"] is None:
                        result["first_any_ms"] = now
                if first is not None:
                    small = im.reduce(4)
                    pixels = np.frombuffer(small.tobytes(), np.uint8).reshape(-1, 3)
                    if not frames or frames[-1][1] != main or not np.array_equal(frames[-1][2], pixels):
                        frames.append((now, main, pixels))
                    result["window"] = list(main)
                    last_image = im
        except xerror.XError:
            pass  # a window went away while it was looked at
        time.sleep(0.002)
    t0 = float(open(t0file).read())
    if shots and frames:
        last_image.save(shots + "-last.png")
    if frames:
        last = frames[-1]
        complete = last[0]
        for t, where, pixels in reversed(frames):
            if where[2:] != last[1][2:] or np.all(pixels == last[2], axis=1).mean() < SAME_LOOK:
                break
            complete = t
        result["complete_ms"] = complete
    for key in ("first_content_ms", "complete_ms", "first_any_ms"):
        if result[key] is not None:
            result[key] = round((result[key] - t0) * 1000, 1)
    gaps = [b - a for a, b in zip(polls, polls[1:])]
    result["poll_ms"] = round(statistics.median(gaps) * 1000, 1) if gaps else None
    with open(out, "w") as f:
        json.dump(result, f)


def rss(pid):
    total = 0
    for p in process_tree(pid):
        try:
            with open(f"/proc/{p}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    print(f"{total / 1024:.1f}")


def busy_ticks():
    with open("/proc/stat") as f:
        v = [int(x) for x in f.readline().split()[1:]]
    # user nice system idle iowait irq softirq steal: all but idle and iowait
    return v[0] + v[1] + v[2] + v[5] + v[6] + (v[7] if len(v) > 7 else 0)


def ticks_of(pids):
    found = {}
    for p in pids:
        stat = read_stat(p)
        if stat:
            found[p] = stat[1]
    return found


def cpu(pid, xvfb, pulse, seconds):
    hz = os.sysconf("SC_CLK_TCK")
    single = [p for p in (xvfb, pulse) if p > 0]
    tree0, single0, busy0, t0 = ticks_of(process_tree(pid)), ticks_of(single), busy_ticks(), time.monotonic()
    time.sleep(seconds)
    tree1, single1, busy1, t1 = ticks_of(process_tree(pid)), ticks_of(single), busy_ticks(), time.monotonic()
    scale = 100.0 / hz / (t1 - t0)
    tree = sum(v - tree0.get(p, 0) for p, v in tree1.items())
    one = {p: single1.get(p, 0) - single0.get(p, 0) for p in single}
    x, s = one.get(xvfb, 0), one.get(pulse, 0)
    other = max(busy1 - busy0 - tree - x - s, 0)
    print(json.dumps({"cpu": round(tree * scale, 2), "xvfb": round(x * scale, 2),
                      "pulse": round(s * scale, 2) if pulse > 0 else None,
                      "other": round(other * scale, 2)}))


def digest(x, y, w, h):
    from Xlib import display
    return hashlib.md5(grab(display.Display().screen().root, x, y, w, h).tobytes()).hexdigest()


def changed(x, y, w, h, before, timeout, still=0.5):
    """Waits until the region differs from BEFORE and then has held still
    for STILL seconds (a page that slides in is not clicked on midway)."""
    from Xlib import display
    root = display.Display().screen().root
    end = time.time() + timeout
    last, since = before, time.time()
    while time.time() < end:
        now = hashlib.md5(grab(root, x, y, w, h).tobytes()).hexdigest()
        if now != last:
            last, since = now, time.time()
        elif last != before and time.time() - since >= still:
            return 0
        time.sleep(0.05)
    return 1


# The rows of the table: TSV column, label, digits, whether ratios are shown.
FIGURES = [
    ("first_ms", "exec to first drawn content (ms)", 0, True),
    ("complete_ms", "exec to complete look (ms)", 0, True),
    ("rss_mb", "resident memory, exercise open (MB)", 1, True),
    ("cpu", "idle CPU of the program (% of a core)", 2, True),
    ("xvfb", "X server CPU meanwhile (% of a core)", 2, True),
    ("pulse", "sound server CPU meanwhile (% of a core)", 2, True),
    ("other", "rest of the machine meanwhile (% of a core)", 1, False),
]
CONDITIONS = {
    "fresh-nopulse": "fresh X server, no sound server",
    "fresh-pulse": "fresh X server, PulseAudio with a null sink",
    "warm-nopulse": "warm X server, no sound server",
    "warm-pulse": "warm X server, PulseAudio with a null sink",
}


def summary(tsv, names):
    rows = []
    with open(tsv) as f:
        header = f.readline().rstrip("\n").split("\t")
        for line in f:
            rows.append(dict(zip(header, line.rstrip("\n").split("\t"))))
    programs = names.split(",")
    conditions = []
    for r in rows:
        if r["condition"] not in conditions:
            conditions.append(r["condition"])
    width = 22

    def cell(values, digits):
        if not values:
            return "-"
        m = statistics.median(values)
        return f"{m:.{digits}f} [{min(values):.{digits}f}-{max(values):.{digits}f}]"

    ratio_heads = [f"Z/{p[0]}" for p in programs[1:]]
    print(f"{'':48}" + "".join(f"{p:<{width}}" for p in programs) + "".join(f"{h:>7}" for h in ratio_heads))
    for c in conditions:
        print(CONDITIONS.get(c, c))
        mine = [r for r in rows if r["condition"] == c]
        for key, label, digits, ratios in FIGURES:
            values = {p: [float(r[key]) for r in mine if r["program"] == p and r[key] not in ("", "NA")]
                      for p in programs}
            if not any(values.values()):
                continue
            line = f"  {label:<46}" + "".join(f"{cell(values[p], digits):<{width}}" for p in programs)
            z = values[programs[0]]
            for p in programs[1:] if ratios else []:
                if z and values[p] and statistics.median(values[p]) > 0:
                    line += f"{statistics.median(z) / statistics.median(values[p]):>7.2f}"
                else:
                    line += f"{'-':>7}"
            print(line)
        opened = []
        for p in programs:
            runs = [r for r in mine if r["program"] == p]
            shown = [r for r in runs if r["first_ms"] not in ("", "NA")]
            if not runs:
                opened.append("-")
            elif not shown:
                opened.append(runs[0]["state"] if runs[0]["state"] != "exercise" else "no window")
            else:
                n = sum(r["state"] == "exercise" for r in runs)
                opened.append(f"{n}/{len(runs)}")
        print(f"  {'runs with the exercise open':<46}" + "".join(f"{o:<{width}}" for o in opened))
        polls = [float(r["poll_ms"]) for r in mine if r["poll_ms"] not in ("", "NA")]
        if polls:
            print(f"  {'screen poll period (ms, median)':<46}{statistics.median(polls):.1f}")


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "watch":
        watch(args[0], args[1], args[2], args[3], *(float(a) for a in args[4:6]), *args[6:7])
    elif command == "rss":
        rss(int(args[0]))
    elif command == "cpu":
        cpu(int(args[0]), int(args[1]), int(args[2]), float(args[3]))
    elif command == "digest":
        print(digest(*(int(a) for a in args[:4])))
    elif command == "changed":
        sys.exit(changed(*(int(a) for a in args[:4]), args[4], float(args[5])))
    elif command == "summary":
        summary(args[0], args[1])
    else:
        sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    main()
