#!/usr/bin/env python3
"""Runs every benchmark of ansimal in one go and prints the figures side by side.

Started by `make bench` after the RelWithDebInfo build in build/. It starts its own Xvfb
(-displayfd picks a free display), and measures:
  - ansimal_bench (Google Benchmark): canvas redraw against memset, one window present, and the
    echo demo's idle CPU and key latency;
  - ansimal-convert against ansilove on test pictures written by the editor's own ANSI writer
    (hyperfine);
  - the real editor build/ansimal in a window: start-up to the first frame of the main screen,
    idle CPU from /proc/PID/stat, and key press to the frame showing its glyph.
The editor is watched through its window host's frame log (ANSIMAL_FRAME_LOG, see
src/platform/sdl/sdl_host.h): a line per present with the monotonic time and the framebuffer's
fingerprint. Keys and clicks go in through XTest (libXtst, loaded with ctypes), whose send
time is known to the microsecond, unlike a spawned xdotool's.
Everything it writes goes to build/bench-run/.
"""
import ctypes
import json
import os
import random
import select
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build")
OUT = os.path.join(BUILD, "bench-run")
BENCH = os.path.join(BUILD, "ansimal_bench")
EDITOR = os.path.join(BUILD, "ansimal")
CONVERT = os.path.join(BUILD, "ansimal-convert")
WEB_SITE = os.path.join(ROOT, "build-web", "site")
WEB_NODE = os.path.join(BUILD, "web-test")  # playwright-core, as the browser test installs it

RETRACE_MS = 1000 / 70
SCREEN = (1280, 1024)             # Xvfb's screen; the editor's window opens centred on it
STARTUP_RUNS = 7
DESIGNED_STARTUP_RETRACES = 11 + 5  # start-up's pause, then the main screen's zoom
IDLE_SECONDS = 5.0
LATENCY_KEYS = 40
KEY_GAP_MS = (30, 90)             # random gaps, so keys meet the retrace at every phase
HYPERFINE_RUNS = 30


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

    def __init__(self, display, log):
        self.log_path = log
        if os.path.exists(log):
            os.remove(log)
        env = dict(os.environ, DISPLAY=display, ANSIMAL_FRAME_LOG=log)
        self.started_us = monotonic_us()
        self.process = subprocess.Popen([EDITOR], cwd=OUT, env=env, stdout=subprocess.DEVNULL,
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

    def cpu_seconds(self):
        with open("/proc/%d/stat" % self.process.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # utime + stime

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
    return {"cpu_percent": 100 * cpu / wall, "seconds": wall, "presents": len(editor.presents) - presents_before}


def measure_keys(editor, xtest):
    rng = random.Random(7)
    first, begun, settled, presents_per_key = [], [], [], []
    for _ in range(LATENCY_KEYS):
        time.sleep(rng.uniform(*KEY_GAP_MS) / 1000)
        editor.poll()
        seen = len(editor.presents)
        sent = monotonic_us()
        xtest.key(ord("a"))
        if not editor.wait_for(lambda: len(editor.presents) > seen, 5):
            raise RuntimeError("a key press never reached the screen")
        # What else the same key draws comes within a retrace or two.
        time.sleep(2 * RETRACE_MS / 1000)
        editor.poll()
        mine = editor.presents[seen:]
        first.append((mine[0][0] - sent) / 1000)
        begun.append((mine[0][0] - mine[0][1] - sent) / 1000)
        settled.append((mine[-1][0] - sent) / 1000)
        presents_per_key.append(len(mine))
    return {"median_ms": statistics.median(first), "mean_ms": statistics.mean(first), "max_ms": max(first),
            "present_begun_median_ms": statistics.median(begun), "settled_median_ms": statistics.median(settled), "settled_max_ms": max(settled),
            "presents_per_key_max": max(presents_per_key), "keys": len(first)}


def measure_editor(display, fingerprint):
    results = {"startup": measure_startup(display, fingerprint)}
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
    finally:
        editor.kill()
        xtest.close()
    return results


# --- Google Benchmark ---

def run_google_benchmark(display):
    out = os.path.join(OUT, "ansimal_bench.json")
    with open(os.path.join(OUT, "ansimal_bench.txt"), "w") as console:
        subprocess.run([BENCH, "--benchmark_out=" + out, "--benchmark_out_format=json"], check=True,
                       env=dict(os.environ, DISPLAY=display), stdout=console, stderr=subprocess.STDOUT)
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
        return [r["mean"] * 1000 for r in json.load(f)["results"]]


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
        for command in (ours, theirs):
            subprocess.run(command.split(), check=True, stdout=subprocess.DEVNULL)
        with open(stem + "-hyperfine.txt", "w") as log:
            ours_ms, theirs_ms = hyperfine([ours, theirs], stem + "-hyperfine.json", log)
        rows.append((name, os.path.getsize(stem + ".ans"), ours_ms, theirs_ms))
    return rows


# --- The table ---

def table(lines):
    width = max(len(name) for name, _, _ in lines)
    vwidth = max(len(value) for _, value, _ in lines)
    for name, value, note in lines:
        print("  %-*s  %*s  %s" % (width, name, vwidth, value, note))


def summary(gb, convert, editor, load):
    print("\nansimal benchmarks (RelWithDebInfo, Xvfb %dx%d, %d cores, load average %.1f before, %.1f after;"
          " one retrace = %.2f ms)\n" % (SCREEN + (os.cpu_count(), load[0], load[1], RETRACE_MS)))
    lines = []
    redraw = microseconds(gb["BM_CanvasRedrawRows"])
    same_px = microseconds(gb["BM_MemsetCanvasPixels"])
    full_px = microseconds(gb["BM_MemsetFramebuffer"])
    lines.append(("canvas redraw RedrawRows(0, 29)", "%.1f us" % redraw,
                  "%.0fx memset of its 153,600 px (%.2f us); %.0fx memset of all 224,000 px (%.2f us)"
                  % (redraw / same_px, same_px, redraw / full_px, full_px)))
    undo, record = gb.get("BM_UndoRedoWholeCanvasStep"), gb.get("BM_StepRecordingThatKeepsNothing")
    if undo:
        lines.append(("undo + redo of a step of all 2,400 cells", "%.1f us" % microseconds(undo),
                      "%.2fx the canvas redraw; the step keeps %d bytes"
                      % (microseconds(undo) / redraw, undo["step_bytes"])))
    if record:
        lines.append(("undo recording around a key", "%.1f us" % microseconds(record),
                      "%.2fx the canvas redraw; paid on every key and click" % (microseconds(record) / redraw)))
    typed = gb.get("BM_ThousandTypedCharacters")
    if typed:
        lines.append(("undo history of 1,000 typed characters", "%.0f bytes a step" % typed["bytes_per_step"],
                      "%d steps; the largest possible step: %d bytes" % (typed["steps"], undo["step_bytes"] if undo else 0)))
    for key, what in (("BM_WindowPresentNewFrame", "present, new frame"),
                      ("BM_WindowPresentOneRow", "present, one row changed"),
                      ("BM_WindowPresentSameFrame", "present, same frame again")):
        run = gb.get(key)
        if run and "cpu_ms" in run:
            lines.append(("%s [%s]" % (what, run.get("label", "")), "%.3f ms CPU" % run["cpu_ms"],
                          "%.2f %% of a retrace in CPU of all threads; wall %.3f ms = %.2f %%"
                          % (run["cpu_retrace_percent"], run["wall_ms"], run["wall_retrace_percent"])))
    echo_idle, echo_keys = gb.get("BM_WindowIdleCpu"), gb.get("BM_WindowKeyToScreen")
    if echo_idle and "cpu_percent" in echo_idle:
        lines.append(("echo demo idle CPU", "%.2f %%" % echo_idle["cpu_percent"],
                      "of one core, %d presents in 3 s (goal: < 2 %%)" % echo_idle["frames_presented"]))
    if echo_keys and "screen_median_ms" in echo_keys:
        lines.append(("echo demo key to screen", "%.1f ms" % echo_keys["screen_median_ms"],
                      "median; mean %.1f, max %.1f ms over %d keys (goal: <= %.1f ms)"
                      % (echo_keys["screen_mean_ms"], echo_keys["screen_max_ms"], echo_keys["keys"], RETRACE_MS)))
    s = editor["startup"]
    lines.append(("editor start to first present", "%.0f ms" % s["first_present_ms"],
                  "median of %d runs: window up, black frame" % STARTUP_RUNS))
    lines.append(("editor start to main screen", "%.0f ms" % s["main_screen_ms"],
                  "median (min %.0f, max %.0f); %d retraces = %.0f ms of it are start-up's own pauses"
                  % (s["main_screen_min_ms"], s["main_screen_max_ms"], DESIGNED_STARTUP_RETRACES,
                     DESIGNED_STARTUP_RETRACES * RETRACE_MS)))
    lines.append(("editor first present to main screen", "%.0f ms" % s["window_to_main_screen_ms"],
                  "median: %.1f retraces, of which %d are the pauses by design"
                  % (s["window_to_main_screen_ms"] / RETRACE_MS, DESIGNED_STARTUP_RETRACES)))
    i = editor["idle"]
    lines.append(("editor idle CPU", "%.2f %%" % i["cpu_percent"],
                  "of one core over %.1f s, %d presents (goal: < 2 %%)" % (i["seconds"], i["presents"])))
    k = editor["keys"]
    lines.append(("editor key to glyph on screen", "%.1f ms" % k["median_ms"],
                  "median; mean %.1f, max %.1f ms over %d keys (goal: <= %.1f ms)"
                  % (k["mean_ms"], k["max_ms"], k["keys"], RETRACE_MS)))
    lines.append(("editor key to start of that present", "%.1f ms" % k["present_begun_median_ms"],
                  "median: the wait for the program's next look at the frame"))
    lines.append(("editor key to last frame of it", "%.1f ms" % k["settled_median_ms"],
                  "median; max %.1f ms, at most %d presents a key" % (k["settled_max_ms"], k["presents_per_key_max"])))
    lines.append(("editor present (its own log)", "%.2f ms" % editor["present_ms_median"], "median"))
    for name, size, ours, theirs in convert:
        lines.append(("convert %s (%d bytes) to PNG" % (name, size), "%.2f ms" % ours,
                      "ansimal-convert; ansilove %.2f ms; ratio %.2f" % (theirs, ours / theirs)))
    known = {"BM_CanvasRedrawRows", "BM_MemsetCanvasPixels", "BM_MemsetFramebuffer", "BM_WindowPresentNewFrame",
             "BM_WindowPresentOneRow", "BM_WindowPresentSameFrame", "BM_WindowIdleCpu", "BM_WindowKeyToScreen",
             "BM_UndoRedoWholeCanvasStep", "BM_StepRecordingThatKeepsNothing",
             "BM_ThousandTypedCharacters"}
    for name, run in sorted(gb.items()):
        if name not in known and run.get("run_type") != "aggregate":
            lines.append((name, "%.1f us" % microseconds(run), "(Google Benchmark, real time)"))
    table(lines)
    print("\nDetails: %s" % os.path.relpath(OUT, ROOT))


def main():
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
        print("bench: ansimal-convert against ansilove ...", flush=True)
        convert = measure_convert()
        print("bench: the editor in a window ...", flush=True)
        editor = measure_editor(display, main_screen_fingerprint())
        with open(os.path.join(OUT, "editor.json"), "w") as f:
            json.dump(editor, f, indent=2)
    finally:
        stop(xvfb)
    summary(gb, convert, editor, (load_before, os.getloadavg()[0]))
    print("bench: the page in headless Chromium ...", flush=True)
    web_summary(measure_web(), editor)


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
    print("\nThe page (make web) in headless Chromium on localhost, beside the window above:\n")
    weights = web["gzip_bytes"]
    code = weights["ansimal.wasm"] + weights["ansimal.js"] + weights["page.js"]
    table([
        ("page start to first frame", "%.0f ms" % web["first_frame_ms"],
         "median of %d loads, max %.0f ms (goal: <= 150 ms); window: %.0f ms"
         % (web["loads"], web["first_frame_max_ms"], editor["startup"]["first_present_ms"])),
        ("retrace pacing while boxes zoom", "%.2f ms" % web["pacing_mean_ms"],
         "mean of %d frame gaps, %+.2f %% off %.2f ms, longest %.1f ms (goal: within 2 %%)"
         % (web["pacing_gaps"], web["pacing_error_percent"], RETRACE_MS, web["pacing_max_ms"])),
        ("key event to the frame drawn for it", "%.1f ms" % web["key_median_ms"],
         "median, max %.1f ms over %d keys (goal: <= %.1f ms); window: %.1f ms"
         % (web["key_max_ms"], web["keys"], RETRACE_MS, editor["keys"]["median_ms"])),
        ("idle CPU, every browser process", "%.2f %%" % web["idle_cpu_percent"],
         "of one core over %d s (goal: <= 2 %%); window: %.2f %%"
         % (web["idle_seconds"], editor["idle"]["cpu_percent"])),
        ("wasm + JavaScript, gzip -9", "%.1f kB" % (code / 1000),
         "wasm %.1f, ansimal.js %.1f, page.js %.1f kB (goal: <= 120 kB)"
         % (weights["ansimal.wasm"] / 1000, weights["ansimal.js"] / 1000, weights["page.js"] / 1000)),
    ])


if __name__ == "__main__":
    main()
