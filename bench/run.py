#!/usr/bin/env python3
"""Runs every benchmark of ansimal in one go and prints the figures side by side.

Started by `make bench` after the RelWithDebInfo build in build/. It starts its own Xvfb
(-displayfd picks a free display), and measures:
  - ansimal_bench (Google Benchmark): canvas redraw against memset of the same pixels, window
    presents (whole new frame, one changed row, same frame) in CPU time of all threads and in
    wall time, through the window surface and again through SDL's renderer, the echo
    demo's idle CPU and key latency, and choosing a TheDraw file of 34 fonts and stamping 48
    letters from it;
  - ansimal-convert against ansilove on test pictures written by the editor's own ANSI writer
    (hyperfine), in the editor's look and with --look scene, and a batch of 10,000 of them
    against ansilove run once per file, how the batch scales with -j, and how far the same work
    with no files scales here;
  - the real editor build/ansimal in a window: exec to its first frame and to the main screen,
    idle CPU from /proc/PID/stat, idle and peak resident memory, and key press to the first
    frame that shows the key, for single keys and bursts.
Each figure is printed beside its goal and the ratio of the two; build/bench-run/figures.md
holds the same table, and docs/benchmarks.md gets it between its markers (the page's figures
too), its hand-written words around them kept.
The editor is watched through its window host's frame log (ANSIMAL_FRAME_LOG, see
src/hosts/sdl/sdl_host.h): a line per present with the monotonic time and the framebuffer's
fingerprint. Keys and clicks go in through XTest (libXtst, loaded with ctypes), whose send
time is known to the microsecond, unlike a spawned xdotool's.
Everything it writes goes to build/bench-run/.
"""
import ctypes
import glob
import json
import os
import random
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build")
OUT = os.path.join(BUILD, "bench-run")
BENCH = os.path.join(BUILD, "ansimal_bench")
EDITOR = os.path.join(BUILD, "ansimal")
CONVERT = os.path.join(BUILD, "ansimal-convert")
WEB_SITE = os.path.join(ROOT, "build-web", "site")
WEB_NODE = os.path.join(BUILD, "web-test")  # playwright-core, as the browser test installs it
FIGURES_PAGE = os.path.join(ROOT, "docs", "benchmarks.md")
SERVER = os.path.join(BUILD, "ansimal-server")
LOAD = os.path.join(BUILD, "ansimal-load")
CLK_TCK = os.sysconf("SC_CLK_TCK")

RETRACE_MS = 1000 / 70
SCREEN = (1280, 1024)             # Xvfb's screen; the editor's window opens centred on it
STARTUP_RUNS = 7
DESIGNED_STARTUP_RETRACES = 11 + 5  # start-up's pause, then the main screen's zoom
IDLE_SECONDS = 5.0
LATENCY_ROUNDS = 24               # single keys and bursts, at least 40 keys in all
BURST_MAX = 4                     # keys in a burst
BURST_GAP_MS = (2, 8)             # between the keys of a burst
ROUND_GAP_MS = (30, 90)           # random gaps, so keys meet the retrace at every phase
HYPERFINE_RUNS = 100              # per command: a single conversion varies by a tenth from run to run
BATCH_FILES = 10000               # pictures converted in one batch
ANSILOVE_SAMPLE = 400             # of them run through ansilove one by one; the rest in proportion
SCALING_FILES = 2000              # pictures for the cores scaling runs
SCALING_JOBS = (1, 2, 4, 8)


def monotonic_us():
    return time.monotonic_ns() // 1000  # CLOCK_MONOTONIC, the clock of the frame log


# --- Xvfb ---

def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], 0.5)
        if ready:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        stop(xvfb)
        sys.exit("bench: Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


# --- XTest ---

class XTest:
    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.display = None
        for _ in range(10):  # a busy server may turn a connection away for a moment
            self.display = self.x11.XOpenDisplay(display.encode())
            if self.display:
                break
            time.sleep(0.2)
        if not self.display:
            raise RuntimeError("cannot open display " + display)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, 0, x, y, 0)
        self.x11.XFlush(self.display)

    def button(self, down):
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1 if down else 0, 0)
        self.x11.XFlush(self.display)

    def key(self, keysym):
        code = self.x11.XKeysymToKeycode(self.display, keysym)
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)

    def close(self):
        self.x11.XCloseDisplay(self.display)


# --- The editor through its frame log ---

class Editor:
    """build/ansimal in the window, with its presents read from the frame log as they come."""

    def __init__(self, display, log, extra_env=None, args=()):
        self.log_path = log
        if os.path.exists(log):
            os.remove(log)
        # A home of its own for each start: the recovery copy a killed editor leaves would
        # otherwise be offered by the next start, and the user's own state stays untouched.
        home = tempfile.mkdtemp(prefix="home-", dir=OUT)
        env = dict(os.environ, DISPLAY=display, ANSIMAL_FRAME_LOG=log, HOME=home,
                   XDG_STATE_HOME=os.path.join(home, "state"), XDG_CONFIG_HOME=os.path.join(home, "config"),
                   **(extra_env or {}))
        self.started_us = monotonic_us()
        self.process = subprocess.Popen([EDITOR, *args], cwd=OUT, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.presents = []  # (monotonic us when done, present us, fingerprint)
        self.pending = b""
        self.log = None

    def poll(self):
        if self.log is None:
            if not os.path.exists(self.log_path):
                return
            self.log = open(self.log_path, "rb")
        self.pending += self.log.read()
        *lines, self.pending = self.pending.split(b"\n")
        for line in lines:
            done, took, fingerprint = line.split()
            self.presents.append((int(done), int(took), fingerprint.decode()))

    def wait_for(self, predicate, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.poll()
            if predicate():
                return True
            if self.process.poll() is not None:
                return False
            time.sleep(0.0005)
        return False

    def wait_quiet(self, quiet_s, timeout):
        """Until no present came for quiet_s."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.poll()
            last = self.presents[-1][0] if self.presents else self.started_us
            if monotonic_us() - last >= quiet_s * 1e6:
                return True
            time.sleep(0.005)
        return False

    def memory_mb(self):
        """Resident memory now and its peak so far, in MB."""
        fields = {}
        with open("/proc/%d/status" % self.process.pid) as f:
            for line in f:
                name, _, value = line.partition(":")
                fields[name] = value.split()
        return int(fields["VmRSS"][0]) / 1024, int(fields["VmHWM"][0]) / 1024

    def threads(self):
        return len(os.listdir("/proc/%d/task" % self.process.pid))

    def cpu_seconds(self):
        """CPU time of all its threads, to the nanosecond (schedstat), not in clock ticks."""
        total = 0
        task_dir = "/proc/%d/task" % self.process.pid
        for task in os.listdir(task_dir):
            try:
                with open(os.path.join(task_dir, task, "schedstat")) as f:
                    total += int(f.read().split()[0])
            except FileNotFoundError:  # a thread that ended meanwhile
                pass
        return total / 1e9

    def kill(self):
        self.process.kill()
        self.process.wait()
        if self.log:
            self.log.close()


def main_screen_fingerprint():
    out = subprocess.run([BENCH, "--main-screen-fingerprint"], check=True, capture_output=True, text=True)
    return out.stdout.strip()


def measure_startup(display, fingerprint):
    first, main = [], []
    for _ in range(STARTUP_RUNS):
        editor = Editor(display, os.path.join(OUT, "startup-frames.log"))
        shown = editor.wait_for(lambda: any(p[2] == fingerprint for p in editor.presents), 20)
        editor.kill()
        if not shown:
            raise RuntimeError("the editor never showed the main screen (frame log %s)" % editor.log_path)
        first.append((editor.presents[0][0] - editor.started_us) / 1000)
        at = next(p for p in editor.presents if p[2] == fingerprint)
        main.append((at[0] - editor.started_us) / 1000)
    between = [m - f for f, m in zip(first, main)]
    return {"first_present_ms": statistics.median(first), "main_screen_ms": statistics.median(main),
            "window_to_main_screen_ms": statistics.median(between),
            "main_screen_min_ms": min(main), "main_screen_max_ms": max(main)}


def dismiss_about_box(editor, xtest):
    # The About box's zoom has ended when the frames stop; a click anywhere in the box ends it.
    editor.wait_quiet(0.3, 10)
    xtest.move(SCREEN[0] // 2, SCREEN[1] // 2)
    time.sleep(0.05)
    xtest.button(True)
    time.sleep(0.05)
    xtest.button(False)
    editor.wait_quiet(0.5, 10)


def measure_idle(editor):
    time.sleep(1.0)  # start-up settled
    editor.poll()
    presents_before = len(editor.presents)
    cpu_before, wall_before = editor.cpu_seconds(), time.monotonic()
    time.sleep(IDLE_SECONDS)
    cpu, wall = editor.cpu_seconds() - cpu_before, time.monotonic() - wall_before
    editor.poll()
    rss, peak = editor.memory_mb()
    return {"cpu_percent": 100 * cpu / wall, "seconds": wall, "presents": len(editor.presents) - presents_before,
            "rss_mb": rss, "peak_mb": peak}


XK_BACKSPACE = 0xFF08


def typed_frames(editor, xtest):
    """The frames the editor presents for each of 1..BURST_MAX 'a's typed slowly (the glyph,
    then what follows it), and the frame before, to which as many backspaces return. A key is
    on screen once a frame of it or of a later key is presented, so bursts can be timed key by
    key."""
    editor.wait_quiet(0.3, 10)
    before = editor.presents[-1][2]
    frames = []
    for _ in range(BURST_MAX):
        frames.append([p[2] for p in press(editor, xtest, ord("a"))])
    erase(editor, xtest, BURST_MAX)
    if editor.presents[-1][2] != before:
        raise RuntimeError("backspaces did not bring the frame back; keys cannot be told apart")
    return frames


def press(editor, xtest, keysym):
    """One key, and the presents it brings once they have stopped."""
    editor.poll()
    seen = len(editor.presents)
    xtest.key(keysym)
    if not editor.wait_for(lambda: len(editor.presents) > seen, 5):
        raise RuntimeError("a key never reached the screen")
    editor.wait_quiet(0.1, 5)
    return editor.presents[seen:]


def erase(editor, xtest, n):
    for _ in range(n):
        press(editor, xtest, XK_BACKSPACE)


def measure_keys(editor, xtest):
    """Single keys and bursts of keys 2-8 ms apart: from each key's send to the first present of
    a frame that shows it."""
    frames = typed_frames(editor, xtest)
    rng = random.Random(7)
    single, burst, later_in_burst, settled = [], [], [], []
    for round_ in range(LATENCY_ROUNDS):
        n = 1 if round_ % 2 == 0 else rng.randint(2, BURST_MAX)
        time.sleep(rng.uniform(*ROUND_GAP_MS) / 1000)
        editor.poll()
        seen = len(editor.presents)
        sent = []
        for k in range(n):
            if k:
                time.sleep(rng.uniform(*BURST_GAP_MS) / 1000)
            sent.append(monotonic_us())
            xtest.key(ord("a"))
        last = frames[n - 1][-1]
        if not editor.wait_for(lambda: any(p[2] == last for p in editor.presents[seen:]), 5):
            raise RuntimeError("a burst of keys never reached the screen")
        mine = editor.presents[seen:]
        for k in range(n):
            later = {f for j in range(k, n) for f in frames[j]}
            shown = next(p for p in mine if p[2] in later)
            (single if n == 1 else burst if k < 2 else later_in_burst).append((shown[0] - sent[k]) / 1000)
        settled.append((next(p for p in mine if p[2] == last)[0] - sent[-1]) / 1000)
        editor.wait_quiet(0.1, 5)
        erase(editor, xtest, n)
    every = single + burst
    return {"median_ms": statistics.median(every), "max_ms": max(every), "keys": len(every + later_in_burst),
            "later_median_ms": statistics.median(later_in_burst), "later_max_ms": max(later_in_burst),
            "later_keys": len(later_in_burst),
            "single_median_ms": statistics.median(single), "single_max_ms": max(single),
            "burst_median_ms": statistics.median(burst), "burst_max_ms": max(burst), "burst_keys": len(burst),
            "settled_median_ms": statistics.median(settled), "settled_max_ms": max(settled)}


def measure_way(display, fingerprint, way):
    """One start of the editor drawing the given way: exec to first frame, then idle CPU,
    resident memory and threads with the main screen up."""
    editor = Editor(display, os.path.join(OUT, "way-%s-frames.log" % way), {"ANSIMAL_VIDEO": way})
    try:
        if not editor.wait_for(lambda: any(p[2] == fingerprint for p in editor.presents), 20):
            raise RuntimeError("the editor never showed the main screen drawing through the " + way)
        first_ms = (editor.presents[0][0] - editor.started_us) / 1000
        result = measure_idle(editor)
        result.update(first_present_ms=first_ms, threads=editor.threads())
        return result
    finally:
        editor.kill()


def tall_picture():
    """A picture of 9,999 rows, about 4 MB, as the tall picture benchmark makes it."""
    path = os.path.join(OUT, "tall.ans")
    with open(path, "wb") as f:
        for y in range(9999):
            row = bytearray()
            for x in range(80):
                if x % 5:
                    row += b"\x1b[3%dm" % (1 + (x + y) % 7)
                row.append(ord("A") + (x * 7 + y) % 26)
            f.write(bytes(row) + b"\r\n")
    return path


def measure_tall_idle(display, fingerprint, xtest):
    """Idle CPU and resident memory with a picture of 9,999 rows open (from the command line)."""
    editor = Editor(display, os.path.join(OUT, "tall-frames.log"), args=(tall_picture(),))
    try:
        if not editor.wait_for(lambda: any(p[2] == fingerprint for p in editor.presents), 20):
            raise RuntimeError("the editor never showed the main screen")
        dismiss_about_box(editor, xtest)
        return measure_idle(editor)
    finally:
        editor.kill()


def measure_editor(display, fingerprint):
    results = {"startup": measure_startup(display, fingerprint),
               "ways": {way: measure_way(display, fingerprint, way) for way in ("surface", "renderer")}}
    xtest = XTest(display)
    editor = Editor(display, os.path.join(OUT, "editor-frames.log"))
    try:
        if not editor.wait_for(lambda: any(p[2] == fingerprint for p in editor.presents), 20):
            raise RuntimeError("the editor never showed the main screen")
        dismiss_about_box(editor, xtest)
        results["idle"] = measure_idle(editor)
        results["keys"] = measure_keys(editor, xtest)
        presents = editor.presents
        results["present_ms_median"] = statistics.median(p[1] for p in presents) / 1000
        editor.kill()
        results["tall_idle"] = measure_tall_idle(display, fingerprint, xtest)
    finally:
        editor.kill()
        xtest.close()
    return results


# --- Google Benchmark ---

def run_google_benchmark(display, name="ansimal_bench", only=None, env=None):
    out = os.path.join(OUT, name + ".json")
    args = [BENCH, "--benchmark_out=" + out, "--benchmark_out_format=json"]
    if only:
        args.append("--benchmark_filter=" + only)
    with open(os.path.join(OUT, name + ".txt"), "w") as console:
        subprocess.run(args, check=True, env=dict(os.environ, DISPLAY=display, **(env or {})), stdout=console,
                       stderr=subprocess.STDOUT)
    with open(out) as f:
        runs = json.load(f)["benchmarks"]
    return {run["name"].split("/")[0]: run for run in runs}


def microseconds(run):
    scale = {"ns": 1e-3, "us": 1, "ms": 1e3, "s": 1e6}[run["time_unit"]]
    return run["real_time"] * scale


# --- ansimal-convert against ansilove ---

def hyperfine(commands, json_out, log):
    subprocess.run(["hyperfine", "--shell=none", "--warmup", "3", "--runs", str(HYPERFINE_RUNS), "--style", "none",
                    "--export-json", json_out] + commands, check=True, stdout=subprocess.DEVNULL,
                   stderr=log)
    with open(json_out) as f:
        return [(r["mean"] * 1000, (r["user"] + r["system"]) * 1000) for r in json.load(f)["results"]]


def measure_convert():
    pictures = os.path.join(OUT, "pictures")
    os.makedirs(pictures, exist_ok=True)
    subprocess.run([BENCH, "--write-pictures", pictures], check=True)
    rows = []
    for name in sorted(os.listdir(pictures)):
        if not name.endswith(".ans"):
            continue
        stem = os.path.join(pictures, name[:-4])
        ours = "%s %s.ans %s-ansimal.png" % (CONVERT, stem, stem)
        # 81 columns: ansilove wraps after column 80, and the full rows would each gain an empty one.
        theirs = "ansilove -q -f 80x50 -c 81 -o %s-ansilove.png %s.ans" % (stem, stem)
        # The scene's sixteen colours, as ansilove paints them.
        scene = "%s --look scene %s.ans %s-scene.png" % (CONVERT, stem, stem)
        for command in (ours, theirs, scene):
            subprocess.run(command.split(), check=True, stdout=subprocess.DEVNULL)
        with open(stem + "-hyperfine.txt", "w") as log:
            ours_ms, theirs_ms, scene_ms = hyperfine([ours, theirs, scene], stem + "-hyperfine.json", log)
        rows.append((name, os.path.getsize(stem + ".ans"), ours_ms, theirs_ms, scene_ms))
    return rows


def copies(folder, count, sources):
    """count pictures in folder, copies of the sources in turn: an archive's files are files of
    their own (links to a few would have every worker share those few files' pages)."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    names = []
    for i in range(count):
        src = sources[i % len(sources)]
        name = os.path.join(folder, "%05d-%s" % (i, os.path.basename(src)))
        shutil.copyfile(src, name)
        names.append(name)
    return names


def timed(command):
    """Wall seconds and CPU seconds of the children (user + system) of one run."""
    before = os.times()
    start = time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.monotonic() - start
    after = os.times()
    return wall, (after.children_user - before.children_user) + (after.children_system - before.children_system)


def measure_batch():
    pictures = os.path.join(OUT, "pictures")
    sources = sorted(os.path.join(pictures, n) for n in os.listdir(pictures) if n.endswith(".ans"))
    folders = [os.path.join(OUT, "batch-" + part) for part in ("in", "out", "ansilove")]
    # Every file the batches make is removed only at the end: ext4 passes over the inodes of
    # files deleted in the last minutes when it makes new ones, which would slow the runs
    # measured after a removal (the scaling runs most, their workers waiting for each other).
    for folder in folders:
        shutil.rmtree(folder, ignore_errors=True)
    try:
        return batch_runs(sources, *folders)
    finally:
        for folder in folders + glob.glob(folders[1] + "-*"):
            shutil.rmtree(folder, ignore_errors=True)


def batch_runs(sources, batch_in, out, theirs_out):
    names = copies(batch_in, BATCH_FILES, sources)
    ours_wall, ours_cpu = timed([CONVERT, "--to", "png", "--out-dir", out] + names)
    os.makedirs(theirs_out)
    start, cpu_before = time.monotonic(), os.times()
    for name in names[:ANSILOVE_SAMPLE]:
        target = os.path.join(theirs_out, os.path.basename(name)[:-4] + ".png")
        subprocess.run(["ansilove", "-q", "-f", "80x50", "-c", "81", "-o", target, name], check=True,
                       stdout=subprocess.DEVNULL)
    cpu_after = os.times()
    theirs_wall = (time.monotonic() - start) * BATCH_FILES / ANSILOVE_SAMPLE
    theirs_cpu = ((cpu_after.children_user - cpu_before.children_user) +
                  (cpu_after.children_system - cpu_before.children_system)) * BATCH_FILES / ANSILOVE_SAMPLE
    scaling = {}
    few = names[:SCALING_FILES]
    runs = 0
    for jobs in SCALING_JOBS:
        times = []
        for _ in range(2):  # each into a folder of its own; the better of two
            runs += 1
            times.append(timed([CONVERT, "--to", "png", "--out-dir", "%s-%d" % (out, runs), "-j", str(jobs)] + few)[0])
        scaling[jobs] = min(times)
    return {"ours_s": ours_wall, "ours_cpu_s": ours_cpu, "ansilove_s": theirs_wall, "ansilove_cpu_s": theirs_cpu,
            "scaling_s": scaling, "probe_ms": scaling_probe(),
            "cores": len(os.sched_getaffinity(0))}


def scaling_probe():
    """Wall ms of the work with no files (the conversion in memory, a loop over buffers) in 1
    and in the most processes of the scaling runs, the better of two each."""
    probe = {}
    for jobs in (1, SCALING_JOBS[-1]):
        runs = [subprocess.run([BENCH, "--scaling-probe", str(jobs), str(SCALING_FILES)], check=True,
                               capture_output=True, text=True).stdout.split() for _ in range(2)]
        probe[jobs] = [min(float(r[k]) for r in runs) for k in (0, 1)]
    return probe


# --- The table ---

# A row: what was measured, the figure, the goal, and the figure as a share of the goal (or the
# goal as a share of the figure where more is better), with how it was got. A new column (say
# the web page's own figures) is one more name in COLUMNS and one more key in the rows.
COLUMNS = [("what", "What"), ("figure", "Figure"), ("goal", "Goal"), ("ratio", "Figure / goal"), ("note", "How")]


def row(what, figure, goal="", ratio=None, note=""):
    return {"what": what, "figure": figure, "goal": goal, "note": note,
            "ratio": "" if ratio is None else ("%.2f %s" % (ratio, "met" if ratio <= 1 else "MISSED"))}


def markdown(rows):
    lines = ["| " + " | ".join(title for _, title in COLUMNS) + " |", "|" + "---|" * len(COLUMNS)]
    for r in rows:
        lines.append("| " + " | ".join(r.get(key, "") for key, _ in COLUMNS) + " |")
    return "\n".join(lines)


def table(lines):
    """Rows given as (what, figure, note) triples, printed as the table is."""
    print(plain([row(what, figure, note=note) for what, figure, note in lines]))


def plain(rows):
    widths = {key: max([len(title)] + [len(r.get(key, "")) for r in rows]) for key, title in COLUMNS}
    lines = ["  ".join(title.ljust(widths[key]) for key, title in COLUMNS)]
    for r in rows:
        lines.append("  ".join(r.get(key, "").ljust(widths[key]) for key, _ in COLUMNS).rstrip())
    return "\n".join(lines)


def present_rows(gb, what_suffix):
    rows = []
    goals = {"BM_WindowPresentNewFrame": ("present, whole new frame", 5.0),
             "BM_WindowPresentOneRow": ("present, one row changed", 0.5),
             "BM_WindowPresentSameFrame": ("present, same frame again", None)}
    for key, (what, goal) in goals.items():
        run = gb.get(key)
        if not run or "cpu_ms" not in run:
            continue
        rows.append(row("%s%s [%s]" % (what, what_suffix, run.get("label", "")),
                        "%.2f %% of a retrace (CPU %.3f ms, all threads)" % (run["cpu_retrace_percent"], run["cpu_ms"]),
                        "<= %.1f %%" % goal if goal else "",
                        run["cpu_retrace_percent"] / goal if goal else None,
                        "wall %.3f ms = %.2f %% of a retrace" % (run["wall_ms"], run["wall_retrace_percent"])))
    return rows


def summary(gb, gpu, convert, batch, editor, load):
    rows = []
    redraw = microseconds(gb["BM_CanvasRedrawRows"])
    same_px = microseconds(gb["BM_MemsetCanvasPixels"])
    rows.append(row("canvas redraw RedrawRows(0, 29)", "%.1f us = %.1fx memset" % (redraw, redraw / same_px), "<= 10x",
                    redraw / same_px / 10, "memset of the same 153,600 pixels: %.2f us" % same_px))
    undo, record = gb.get("BM_UndoRedoWholeCanvasStep"), gb.get("BM_StepRecordingThatKeepsNothing")
    if undo:
        rows.append(row("undo + redo of a step of all 2,400 cells", "%.1f us" % microseconds(undo),
                        note="%.2fx the canvas redraw; the step keeps %d bytes"
                        % (microseconds(undo) / redraw, undo["step_bytes"])))
    if record:
        rows.append(row("undo recording around a key", "%.1f us" % microseconds(record),
                        note="%.2fx the canvas redraw; paid on every key and click" % (microseconds(record) / redraw)))
    typed = gb.get("BM_ThousandTypedCharacters")
    if typed:
        rows.append(row("undo history of 1,000 typed characters", "%.0f bytes a step" % typed["bytes_per_step"],
                        note="%d steps; the largest possible step: %d bytes"
                        % (typed["steps"], undo["step_bytes"] if undo else 0)))
    rows += present_rows(gb, "")
    rows += present_rows(gpu, " with SDL's renderer")
    echo_idle, echo_keys = gb.get("BM_WindowIdleCpu"), gb.get("BM_WindowKeyToScreen")
    if echo_idle and "cpu_percent" in echo_idle:
        rows.append(row("echo demo idle CPU", "%.2f %% of a core" % echo_idle["cpu_percent"], "<= 0.3 %",
                        echo_idle["cpu_percent"] / 0.3, "%d presents in 3 s" % echo_idle["frames_presented"]))
    if echo_keys and "screen_median_ms" in echo_keys:
        rows.append(row("echo demo key to screen", "median %.1f ms, worst %.1f ms"
                        % (echo_keys["screen_median_ms"], echo_keys["screen_max_ms"]),
                        "worst <= %.1f ms (a retrace)" % RETRACE_MS, echo_keys["screen_max_ms"] / RETRACE_MS,
                        "%d keys" % echo_keys["keys"]))
    s, i, k = editor["startup"], editor["idle"], editor["keys"]
    rows.append(row("editor exec to first frame", "%.0f ms" % s["first_present_ms"], "<= 40 ms",
                    s["first_present_ms"] / 40, "median of %d starts" % STARTUP_RUNS))
    rows.append(row("editor exec to main screen", "%.0f ms" % s["main_screen_ms"], "",
                    None, "median (min %.0f, max %.0f); %d retraces = %.0f ms are start-up's own pauses"
                    % (s["main_screen_min_ms"], s["main_screen_max_ms"], DESIGNED_STARTUP_RETRACES,
                       DESIGNED_STARTUP_RETRACES * RETRACE_MS)))
    rows.append(row("key to its frame on screen", "median %.1f ms, worst %.1f ms" % (k["median_ms"], k["max_ms"]),
                    "worst <= %.1f ms (a retrace)" % RETRACE_MS, k["max_ms"] / RETRACE_MS,
                    "single keys and the first two of bursts 2-8 ms apart (%d of them: median %.1f, worst %.1f ms)"
                    % (k["burst_keys"], k["burst_median_ms"], k["burst_max_ms"])))
    rows.append(row("third and fourth key of a burst", "median %.1f ms, worst %.1f ms"
                    % (k["later_median_ms"], k["later_max_ms"]),
                    note="%d keys; the editor reads one key a retrace (its status line waits for one), so"
                    " these wait their turn; %d keys in all; the last frame a key or burst brings: median %.1f,"
                    " worst %.1f ms after its last key" % (k["later_keys"], k["keys"], k["settled_median_ms"],
                                                          k["settled_max_ms"])))
    rows.append(row("editor idle CPU", "%.2f %% of a core" % i["cpu_percent"], "<= 0.3 %", i["cpu_percent"] / 0.3,
                    "over %.1f s, %d presents" % (i["seconds"], i["presents"])))
    rows.append(row("editor idle resident memory", "%.1f MB" % i["rss_mb"], "<= 30 MB", i["rss_mb"] / 30,
                    "peak %.1f MB (VmHWM)" % i["peak_mb"]))
    t = editor.get("tall_idle")
    if t:
        rows.append(row("editor idle CPU, a picture of 9,999 rows open", "%.2f %% of a core" % t["cpu_percent"],
                        "<= 0.3 %", t["cpu_percent"] / 0.3, "over %.1f s, %d presents; opened from the command line"
                        % (t["seconds"], t["presents"])))
        rows.append(row("editor idle resident memory, 9,999 rows open", "%.1f MB" % t["rss_mb"], "<= 30 MB",
                        t["rss_mb"] / 30, "peak %.1f MB (VmHWM)" % t["peak_mb"]))
    for way, w in editor["ways"].items():
        rows.append(row("editor drawing through the %s" % way,
                        "first frame %.0f ms, idle %.1f MB, %.2f %% CPU" % (w["first_present_ms"], w["rss_mb"],
                                                                          w["cpu_percent"]),
                        note="%d threads; one start each way, side by side (ANSIMAL_VIDEO=%s)" % (w["threads"], way)))
    for name, size, (ours, ours_cpu), (theirs, theirs_cpu), (scene, scene_cpu) in convert:
        rows.append(row("convert %s (%d bytes) to PNG" % (name, size), "%.2f ms = %.1fx faster" % (ours, theirs / ours),
                        ">= 5x faster than ansilove", 5 / (theirs / ours),
                        "wall time, one process each; ansilove %.2f ms; CPU time %.2f ms against %.2f ms = %.1fx"
                        " (the rest of ours is waiting for the disk: the safe save syncs file and folder)"
                        % (theirs, ours_cpu, theirs_cpu, theirs_cpu / ours_cpu)))
        rows.append(row("convert %s to PNG, --look scene" % name,
                        "%.2f ms CPU = %.1fx less" % (scene_cpu, theirs_cpu / scene_cpu),
                        ">= 5x less CPU than ansilove", 5 / (theirs_cpu / scene_cpu),
                        "CPU time (user + system), one process each; ansilove %.2f ms; wall time %.2f ms against"
                        " %.2f ms" % (theirs_cpu, scene, theirs)))
    speedup = batch["ansilove_s"] / batch["ours_s"]
    rows.append(row("convert %d pictures in one batch" % BATCH_FILES, "%.2f s = %.0fx faster" % (batch["ours_s"], speedup),
                    ">= 50x faster than ansilove", 50 / speedup,
                    "wall time, all %d cores; ansilove once per file %.1f s (from %d files); CPU time %.1f s"
                    " against %.1f s = %.0fx" % (batch["cores"], batch["ansilove_s"], ANSILOVE_SAMPLE,
                                               batch["ours_cpu_s"], batch["ansilove_cpu_s"],
                                               batch["ansilove_cpu_s"] / batch["ours_cpu_s"])))
    base = batch["scaling_s"][1]
    for jobs, seconds in sorted(batch["scaling_s"].items()):
        if jobs == 1:
            continue
        efficiency = base / (jobs * seconds)
        rows.append(row("batch of %d with -j %d" % (SCALING_FILES, jobs), "%.0f %% of linear" % (100 * efficiency),
                        ">= 80 %", 0.8 / efficiency, "%.2f s against %.2f s with -j 1" % (seconds, base)))
    probe, most = batch["probe_ms"], SCALING_JOBS[-1]
    convert_eff, loop_eff = (probe[1][k] / (most * probe[most][k]) for k in (0, 1))
    rows.append(row("the same work with no files in %d processes" % most, "%.0f %% of linear" % (100 * convert_eff),
                    note="the machine's own ceiling for -j %d: %d conversions painted and encoded in memory,"
                    " %.0f ms against %.0f ms in one process; a plain loop over buffers of the same size %.0f %%"
                    % (most, SCALING_FILES, probe[most][0], probe[1][0], 100 * loop_eff)))
    tall_open, tall_scroll = gb.get("BM_OpenAndShowTallPicture"), gb.get("BM_PageScrollTallPicture")
    if tall_open and "open_ms" in tall_open:
        rows.append(row("open and show a picture of 9,999 rows (%.1f MB)" % tall_open["file_MB"],
                        "%.1f ms = %.0fx memchr" % (tall_open["open_ms"], tall_open["reader_vs_memchr"]), "<= 50 ms",
                        tall_open["open_ms"] / 50, "ReadAnsi through the DOS layer and the first 30 rows painted,"
                        " headless; a memchr over the same bytes %.3f ms" % tall_open["memchr_ms"]))
    if tall_scroll and "exchange_us" in tall_scroll:
        rows.append(row("page scroll beyond its repaint", "%.2f us = %.3f %% of a retrace"
                        % (tall_scroll["exchange_us"], tall_scroll["exchange_retrace_percent"]),
                        "<= 0.5 % of a retrace", tall_scroll["exchange_retrace_percent"] / 0.5,
                        "30 rows exchanged between the picture and the canvas planes; the repaint it needs"
                        " %.1f us" % tall_scroll["repaint_us"]))
    tdf = gb.get("BM_ChooseTdfFileAndStamp48Letters")
    if tdf and "ms_per_choice" in tdf:
        rows.append(row("TheDraw file of 34 fonts chosen, 48 letters stamped", "%.2f ms" % tdf["ms_per_choice"],
                        "<= 5 ms", tdf["ms_per_choice"] / 5,
                        "%.0f bytes read through the DOS layer, every glyph checked, the last font made current,"
                        " 48 glyphs of 30 x 12 stamped" % tdf["file_bytes"]))
    shown = {"BM_OpenAndShowTallPicture", "BM_PageScrollTallPicture", "BM_ChooseTdfFileAndStamp48Letters", "BM_CanvasRedrawRows", "BM_MemsetCanvasPixels", "BM_MemsetFramebuffer", "BM_WindowPresentNewFrame",
             "BM_WindowPresentOneRow", "BM_WindowPresentSameFrame", "BM_WindowIdleCpu", "BM_WindowKeyToScreen",
             "BM_UndoRedoWholeCanvasStep", "BM_StepRecordingThatKeepsNothing", "BM_ThousandTypedCharacters"}
    for name, run in sorted(gb.items()):
        if name not in shown and run.get("run_type") != "aggregate":
            rows.append(row(name, "%.1f us" % microseconds(run), note="Google Benchmark, real time"))
    machine = ("%d cores, load average %.1f before and %.1f after (other builds running on the machine when it is"
               " above 1); Xvfb %dx%d; one retrace = %.2f ms" % (os.cpu_count(), load[0], load[1], SCREEN[0], SCREEN[1],
                                                              RETRACE_MS))
    print("\nansimal benchmarks (RelWithDebInfo; %s)\n" % machine)
    print(plain(rows))
    with open(os.path.join(OUT, "figures.md"), "w") as f:
        f.write("Measured on %s.\n\n%s\n" % (machine, markdown(rows)))
    update_figures_page("window", "Measured on %s.\n\n%s" % (machine, markdown(rows)))
    print("\nDetails: %s; the table is in %s" % (os.path.relpath(OUT, ROOT), os.path.relpath(FIGURES_PAGE, ROOT)))


def update_figures_page(block, text):
    """Puts text between the markers of one block of docs/benchmarks.md; the rest stays."""
    begin = "<!-- %s figures: written by make bench -->\n" % block
    end = "<!-- end of %s figures -->" % block
    with open(FIGURES_PAGE) as f:
        page = f.read()
    start = page.index(begin) + len(begin)
    page = page[:start] + text.rstrip("\n") + "\n" + page[page.index(end, start):]
    with open(FIGURES_PAGE, "w") as f:
        f.write(page)


def main():
    if sys.argv[1:] == ["--web"]:  # the page alone (make bench-web)
        os.makedirs(OUT, exist_ok=True)
        web_summary(measure_web(), None)
        return
    if sys.argv[1:] == ["--rooms"]:  # the collaboration server alone
        os.makedirs(OUT, exist_ok=True)
        rooms_summary(measure_rooms())
        return
    for tool in (BENCH, EDITOR, CONVERT):
        if not os.access(tool, os.X_OK):
            sys.exit("bench: %s is missing; build first (make bench does)" % tool)
    for tool in ("Xvfb", "hyperfine", "ansilove"):
        if not shutil.which(tool):
            sys.exit("bench: %s is missing (scripts/install-deps.sh bench installs it)" % tool)
    os.makedirs(OUT, exist_ok=True)
    load_before = os.getloadavg()[0]
    xvfb, display = start_xvfb()
    try:
        print("bench: Xvfb on %s" % display, flush=True)
        print("bench: Google Benchmark (ansimal_bench) ...", flush=True)
        gb = run_google_benchmark(display)
        # The same presents through SDL's renderer, side by side, for the choice between the two.
        gpu = run_google_benchmark(display, "ansimal_bench_renderer", "Present", {"ANSIMAL_VIDEO": "renderer"})
        print("bench: ansimal-convert against ansilove ...", flush=True)
        convert = measure_convert()
        print("bench: %d pictures in one batch ..." % BATCH_FILES, flush=True)
        batch = measure_batch()
        print("bench: the editor in a window ...", flush=True)
        editor = measure_editor(display, main_screen_fingerprint())
        with open(os.path.join(OUT, "editor.json"), "w") as f:
            json.dump(editor, f, indent=2)
    finally:
        stop(xvfb)
    summary(gb, gpu, convert, batch, editor, (load_before, os.getloadavg()[0]))
    print("bench: the page in headless Chromium ...", flush=True)
    web_summary(measure_web(), editor)
    print("bench: ansimal-server and its load tool ...", flush=True)
    rooms_summary(measure_rooms())


# --- The page (make web) in headless Chromium: bench/web_bench.mjs ---

def measure_web():
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser or not os.path.exists(os.path.join(WEB_SITE, "ansimal.wasm")):
        return None
    subprocess.run(["bash", os.path.join(ROOT, "tests", "web", "browser_test.sh"), "--setup", WEB_NODE], check=True)
    script = os.path.join(WEB_NODE, "web_bench.mjs")
    shutil.copy(os.path.join(ROOT, "bench", "web_bench.mjs"), script)
    out = subprocess.run(["node", script, WEB_SITE, browser], check=True, capture_output=True, text=True)
    with open(os.path.join(OUT, "web.json"), "w") as f:
        f.write(out.stdout)
    return json.loads(out.stdout)


def web_summary(web, editor):
    if web is None:
        print("\nweb page: not measured (make web builds it; scripts/install-deps.sh web installs Chromium)")
        return
    load = os.getloadavg()[0]
    print("\nThe page (make web) in headless Chromium on localhost%s; load average %.1f:\n"
          % (", beside the window above" if editor else "", load))
    window = (lambda text: "; window: " + text) if editor else (lambda text: "")
    weights = web["gzip_bytes"]
    code = weights["ansimal.wasm"] + weights["ansimal.js"] + weights["page.js"]
    pacing = abs(web["pacing_error_percent"])
    rows = [
        row("page start to first frame", "%.0f ms" % web["first_frame_ms"], "<= 150 ms", web["first_frame_ms"] / 150,
            "median of %d loads, max %.0f ms%s" % (web["loads"], web["first_frame_max_ms"],
            window("%.0f ms" % editor["startup"]["first_present_ms"]) if editor else "")),
        row("retrace pacing while boxes zoom", "%.2f ms, %+.2f %%" % (web["pacing_mean_ms"], web["pacing_error_percent"]),
            "within 2 %% of %.2f ms" % RETRACE_MS, pacing / 2,
            "mean of %d gaps one retrace apart, longest %.1f ms" % (web["pacing_gaps"], web["pacing_max_ms"])),
        row("key event to the frame drawn for it", "median %.1f ms, worst %.1f ms" % (web["key_median_ms"], web["key_max_ms"]),
            "median <= %.1f ms (a retrace)" % RETRACE_MS, web["key_median_ms"] / RETRACE_MS,
            "%d keys%s" % (web["keys"], window("median %.1f ms" % editor["keys"]["median_ms"]) if editor else "")),
        row("page idle CPU, every browser process", "%.2f %% of a core" % web["idle_cpu_percent"], "<= 2 %",
            web["idle_cpu_percent"] / 2, "over %d s%s" % (web["idle_seconds"],
            window("%.2f %%" % editor["idle"]["cpu_percent"]) if editor else "")),
        row("wasm + JavaScript, gzip -9", "%.1f kB" % (code / 1000), "<= 120 kB", code / 120000,
            "wasm %.1f, ansimal.js %.1f, page.js %.1f kB"
            % (weights["ansimal.wasm"] / 1000, weights["ansimal.js"] / 1000, weights["page.js"] / 1000)),
    ]
    print(plain(rows))
    print("\n" + markdown(rows))
    update_figures_page("page", "Load average %.1f.\n\n%s" % (load, markdown(rows)))

# --- ansimal-server under tools/ansimal-load: one busy room, many quiet rooms, kills ---

class RoomServer:
    """ansimal-server on the loopback address with its rooms in a fresh folder under OUT."""

    def __init__(self, rooms, port=0):
        self.rooms = rooms
        self.start(port)

    def start(self, port):
        self.process = subprocess.Popen([SERVER, "--listen", "127.0.0.1:%d" % port, "--rooms", self.rooms],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        self.port = int(line.rsplit(":", 1)[1].split(",")[0])

    def cpu_seconds(self):
        with open("/proc/%d/stat" % self.process.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / CLK_TCK

    def rss_kib(self):
        with open("/proc/%d/status" % self.process.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def kill(self):
        self.process.kill()
        self.process.wait()

    def stop(self):
        self.process.terminate()
        self.process.wait()


def fresh_rooms(name):
    folder = os.path.join(OUT, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def load_tool(port, *args):
    return subprocess.Popen([LOAD, "--port", str(port)] + [str(a) for a in args], stdout=subprocess.PIPE, text=True)


def load_result(tool, on_joined=None):
    """The tool's two JSON lines; on_joined runs between them, as the changes begin."""
    joined = json.loads(tool.stdout.readline())
    if on_joined:
        on_joined(joined)
    done = json.loads(tool.stdout.readline())
    tool.wait()
    return done


def busy_room():
    """50 clients in one room, each 20 changes a second for 30 s."""
    server = RoomServer(fresh_rooms("rooms-busy"))
    marks = {}
    tool = load_tool(server.port, "--rooms", 1, "--clients-per-room", 50, "--rate", 20, "--seconds", 30)
    done = load_result(tool, lambda j: marks.update(cpu=server.cpu_seconds(), t=time.monotonic()))
    done["cpu_percent"] = 100 * (server.cpu_seconds() - marks["cpu"]) / (time.monotonic() - marks["t"])
    server.stop()
    return done


def many_rooms():
    """1,000 rooms of 2 clients, each client a change a second for 20 s."""
    server = RoomServer(fresh_rooms("rooms-many"))
    base = server.rss_kib()
    marks = {}
    tool = load_tool(server.port, "--rooms", 1000, "--clients-per-room", 2, "--rate", 1, "--seconds", 20)
    done = load_result(tool, lambda j: marks.update(cpu=server.cpu_seconds(), t=time.monotonic(),
                                                    rss=server.rss_kib()))
    done["cpu_percent"] = 100 * (server.cpu_seconds() - marks["cpu"]) / (time.monotonic() - marks["t"])
    done["rss_base_kib"] = base
    done["rss_joined_kib"] = marks["rss"]
    done["rss_end_kib"] = server.rss_kib()
    server.stop()
    return done


def killed_server(kills=100):
    """Clients changing on while the server is killed with SIGKILL and started again."""
    server = RoomServer(fresh_rooms("rooms-killed"))
    tool = load_tool(server.port, "--rooms", 2, "--clients-per-room", 5, "--rate", 20, "--seconds", 25)
    counts = {}

    def kill_again(joined):
        rnd = random.Random(22)
        for _ in range(kills):
            time.sleep(rnd.uniform(0.05, 0.2))
            server.kill()
            server.start(server.port)
        counts["kills"] = kills

    done = load_result(tool, kill_again)
    done.update(counts)
    server.stop()
    return done


def measure_rooms():
    for tool in (SERVER, LOAD):
        if not os.access(tool, os.X_OK):
            sys.exit("bench: %s is missing; build first (make bench does)" % tool)
    result = {"busy": busy_room(), "many": many_rooms(), "killed": killed_server()}
    with open(os.path.join(OUT, "rooms.json"), "w") as f:
        json.dump(result, f, indent=2)
    return result


def rooms_summary(r):
    busy, many, killed = r["busy"], r["many"], r["killed"]
    load = os.getloadavg()[0]

    def whole(d):
        return d["unordered"] == 0 and d["disagreeing"] == 0 and d["lost_acked"] == 0

    per_room_kib = (many["rss_joined_kib"] - many["rss_base_kib"]) / 1000
    rows = [
        row("50 clients x 20 changes/s x 30 s, one room: pictures agree, nothing lost",
            "yes" if whole(busy) else "NO", "all identical, none lost", 0 if whole(busy) else 2,
            "%d changes, %d deliveries to the other clients, %d unordered, %d clients differing"
            % (busy["sent"], busy["deliveries"], busy["unordered"], busy["disagreeing"])),
        row("change to the other clients, median", "%.2f ms" % busy["median_ms"], "<= 20 ms", busy["median_ms"] / 20,
            "loopback, from the sender's send to each other client's read"),
        row("change to the other clients, 99th percentile", "%.2f ms" % busy["p99_ms"], "<= 100 ms",
            busy["p99_ms"] / 100, "the same %d deliveries" % busy["deliveries"]),
        row("server CPU with the 50 clients", "%.1f %% of a core" % busy["cpu_percent"], "<= 10 %",
            busy["cpu_percent"] / 10, "/proc/PID/stat from the first change to the last one settled"),
        row("1,000 rooms x 2 clients: resident memory per room", "%.1f KiB" % per_room_kib, "stated", None,
            "VmRSS %d KiB with the rooms joined, %d KiB before" % (many["rss_joined_kib"], many["rss_base_kib"])),
        row("1,000 rooms x 2 clients: CPU per room", "%.4f %% of a core" % (many["cpu_percent"] / 1000), "stated", None,
            "each client a change a second; %.1f %% for all 1,000; pictures %s"
            % (many["cpu_percent"], "agree" if whole(many) else "DIFFER")),
        row("server killed with SIGKILL %d times while 10 clients change" % killed["kills"],
            "%d acknowledged changes lost" % killed["lost_acked"], "none lost, all identical",
            0 if whole(killed) else 2,
            "%d changes, %d rejoins, %d unordered at the end, %d clients differing"
            % (killed["sent"], killed["rejoins"], killed["unordered"], killed["disagreeing"])),
    ]
    print("\nansimal-server on the loopback address, load average %.1f:\n" % load)
    print(plain(rows))
    update_figures_page("rooms", "Load average %.1f.\n\n%s" % (load, markdown(rows)))


if __name__ == "__main__":
    main()
