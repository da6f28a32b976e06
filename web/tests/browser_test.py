#!/usr/bin/python3
"""The demo page in headless Chromium, with a fake camera that plays a video
of a moving marker:

  browser_test.py --package DIR --video FILE.y4m --truth FILE.txt
                  --screenshots DIR --picture MARKER.png --large-picture BIG.png
                  [--board BOARD.json --board-picture VIEW.png --board-truth TRUTH.txt]
                  [--webm FILE.webm] [--frames N] [--tolerance PX]

- tracking: the page's corners, frame by frame, against the video's truth.
  Every frame carries its index in a strip of blocks along its bottom row
  (ostrel_camera_video writes it); the page's frame hook reads it back, so
  each answer is matched with the truth of the very frame it came from. At
  least 95 % of the frames read must have every outer corner within the
  tolerance;
- the page's rules, each a check of its own: one processing loop whatever
  is started (three clicks on the camera button, a video picked twice:
  one detector call per video frame), the Stop button ends the camera's
  tracks, the front camera opens afresh and mirrored, a still picture shows no fps and the time of a warm call, the
  side and the field of view apply as they are typed, a picked video
  pauses and seeks, a junk file clears the picture and says so in words,
  no camera gives a plain message, the picture is shown at its own size
  (smaller only to fit, above the fold), the overlay has
  ostrel-detect's colours, the page fits a phone's width, and no file the
  page asks for is missing (the server's log: a favicon);
- the board's pose: with the layout that ostrel-marker --board wrote
  picked, a rendered view of that board gives the true pose (the camera of
  the field of view, then of a picked camera file whatever the field of
  view says), the board's outline is drawn where that pose puts the page,
  and a file that is no layout or no camera file is refused in words;
- screenshots of the desktop and of a phone's width go to --screenshots.
"""
import argparse
import math
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

# Reads the index strip from each frame the page processes and keeps the
# frame's outer corners beside it.
HOOK = """
window.ostrelFrames = [];
window.ostrelDemo.onFrame = (image, answer) => {
  const row = image.height - 6, bits = 12, block = 10;
  const bit = (i) => image.data[4 * (row * image.width + i * block + 5) + 1] < 128 ? 1 : 0;
  let index = 0, complement = 0;
  for (let i = 0; i < bits; ++i) { index |= bit(i) << i; complement |= bit(bits + i) << i; }
  const tag = (index ^ complement) === (1 << bits) - 1 ? index : -1;
  window.ostrelFrames.push({ tag, width: image.width, height: image.height, ms: answer.ms,
                             kind: answer.kind,
                             outer: answer.markers.length ? answer.markers[0].outer : null });
};
"""

# The overlay's colours (tools/detect/overlay.h), as the page must draw them.
OVERLAY_COLOURS = {
    "outer outline": (0, 200, 0), "inner outline": (0, 110, 255), "corner pairs": (255, 210, 0),
    "corner 0": (255, 0, 0), "x axis": (255, 0, 255), "y axis": (0, 255, 255), "z axis": (255, 128, 0),
}


def read_truth(path):
    truth = {}
    with open(path) as lines:
        for line in lines:
            values = line.split()
            corners = [float(v) for v in values[1:9]]
            truth[int(values[0])] = list(zip(corners[0::2], corners[1::2]))
    return truth


class Server:
    """The package's demo server, its error log collected as it runs."""

    def __init__(self, package):
        self.process = subprocess.Popen(["node", os.path.join(package, "bin", "serve.js"), "--port", "0"],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        match = re.search(r"http://[\d.]+:(\d+)/", line)
        if not match:
            self.process.kill()
            raise RuntimeError(f"the demo server did not start: {line!r}")
        self.port = int(match.group(1))
        self.log = []
        threading.Thread(target=lambda: self.log.extend(self.process.stderr), daemon=True).start()

    def stop(self):
        self.process.terminate()
        self.process.wait()


def chromium(profile, video=None):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    flags = ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
             "--use-fake-ui-for-media-stream", "--autoplay-policy=no-user-gesture-required",
             "--window-size=1400,1000"]
    if video:
        flags += ["--use-fake-device-for-media-stream", f"--use-file-for-fake-video-capture={video}"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
    for flag in flags:
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def wait_for(browser, script, what, timeout=20):
    """Polls a JavaScript expression until it is true (and returns it)."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        error = browser.execute_script("return window.ostrelDemo && window.ostrelDemo.error")
        if error:
            raise AssertionError(f"the page reports: {error}")
        value = browser.execute_script(f"return {script}")
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError(f"{what} (waited {timeout} s for {script})")


def open_page(browser, port, query=""):
    browser.get(f"http://127.0.0.1:{port}/demo/{query}")
    wait_for(browser, "window.ostrelDemo && window.ostrelDemo.ready", "the page's detector did not load", 60)
    browser.execute_script(HOOK)


def click(browser, element_id):
    browser.find_element(By.ID, element_id).click()


def type_into(browser, element_id, text):
    """Types over a field's value, key by key, with no Enter or Tab after."""
    field = browser.find_element(By.ID, element_id)
    field.send_keys(Keys.CONTROL, "a")
    field.send_keys(text)


def pick(browser, path):
    browser.find_element(By.ID, "file").send_keys(os.path.abspath(path))


def png_size(path):
    with open(path, "rb") as picture:
        header = picture.read(24)
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


def corner_error(outer, truth):
    return max(math.hypot(p["x"] - x, p["y"] - y) for p, (x, y) in zip(outer, truth))


def loop_count(browser, seconds=3.0):
    """Detector calls against distinct video frames over a few seconds: one
    loop makes one call per new frame of the video element."""
    start = browser.execute_script("return [window.ostrelDemo.calls, window.ostrelFrames.length]")
    time.sleep(seconds)
    calls, frames = browser.execute_script(
        "return [window.ostrelDemo.calls, window.ostrelFrames.slice(arguments[0]).map(f => f.tag)]", start[1])
    calls -= start[0]
    # The video loops, so new frames are counted where the index changes.
    new_frames = sum(1 for a, b in zip(frames, frames[1:]) if a != b) + (1 if frames else 0)
    loops = browser.execute_script("return window.ostrelDemo.loops")
    return calls, new_frames, loops


def assert_one_loop(browser, what):
    calls, new_frames, loops = loop_count(browser)
    print(f"   {what}: {calls} detector calls on {new_frames} new video frames in 3 s; loops {loops}")
    assert new_frames >= 30, f"{what}: only {new_frames} video frames in 3 s"
    assert calls <= new_frames * 1.1 + 2, f"{what}: {calls} calls for {new_frames} frames (more than one loop)"
    assert loops == 1, f"{what}: the page counts {loops} loops"


def overlay_colours(browser):
    """Pixels of each of ostrel-detect's overlay colours on the page's picture."""
    return browser.execute_script("""
      const c = document.getElementById('view'), d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      const counts = {};
      for (const [name, [r, g, b]] of Object.entries(arguments[0])) {
        let n = 0;
        for (let i = 0; i < d.length; i += 4) n += d[i] === r && d[i + 1] === g && d[i + 2] === b;
        counts[name] = n;
      }
      return counts;""", OVERLAY_COLOURS)


# ---- The checks ----------------------------------------------------------

def check_tracking(browser, args, truth):
    deadline = time.time() + 60
    frames = []
    while len(frames) < args.frames:
        wait_for(browser, "true", "")
        if time.time() > deadline:
            raise AssertionError(f"only {len(frames)} frames within a minute")
        time.sleep(0.25)
        frames = browser.execute_script("return window.ostrelFrames")
    tagged = [f for f in frames if f["tag"] in truth]
    within, errors, missed_tags, worst = 0, [], set(), []
    for f in tagged:
        if f["outer"] is None:
            missed_tags.add(f["tag"])
            continue
        error = corner_error(f["outer"], truth[f["tag"]])
        errors.append(error)
        within += error <= args.tolerance
        worst.append((error, f["tag"], f["outer"]))
    share = within / len(tagged) if tagged else 0.0
    sizes = sorted({f"{f['width']}x{f['height']}" for f in frames})
    ms = sorted(f["ms"] for f in frames)
    print(f"   {len(frames)} frames read ({', '.join(sizes)}), {len(tagged)} with a readable index, "
          f"{len({f['tag'] for f in tagged})} distinct video frames")
    print(f"   corners within {args.tolerance} px of the truth: {within}/{len(tagged)} ({100 * share:.1f} %); "
          f"no marker on {len(tagged) - len(errors)}"
          + (f" (video frames {', '.join(map(str, sorted(missed_tags)))})" if missed_tags else ""))
    if errors:
        errors.sort()
        print(f"   a frame's worst corner: median {errors[len(errors) // 2]:.2f} px, largest {errors[-1]:.2f} px; "
              f"detector median {ms[len(ms) // 2]:.2f} ms")
    for error, tag, outer in sorted(worst, key=lambda w: -w[0])[:3]:
        if error > args.tolerance:
            found = " ".join(f"{p['x']:.1f},{p['y']:.1f}" for p in outer)
            expected = " ".join(f"{x:.1f},{y:.1f}" for x, y in truth[tag])
            print(f"   frame {tag}: {error:.1f} px off: found {found}; truth {expected}")
    assert len(tagged) >= args.frames * 0.9, "too few frames carried a readable index"
    assert share >= 0.95, "fewer than 95 % of the frames within tolerance"


def check_desktop_size(browser, args, _truth):
    """The camera's 640 x 480 picture at its own size, whole above the fold,
    drawn over in the overlay's colours."""
    rect = browser.execute_script(
        "const r = document.getElementById('view').getBoundingClientRect();"
        "return { width: r.width, height: r.height, bottom: r.bottom, canvas: document.getElementById('view').width,"
        "         fold: window.innerHeight }")
    print(f"   1400 x 1000 window: the {rect['canvas']} px wide picture shown {rect['width']:.0f} x "
          f"{rect['height']:.0f}, bottom at {rect['bottom']:.0f} of {rect['fold']}")
    assert abs(rect["width"] - rect["canvas"]) < 0.5, "the picture is not shown at its own size"
    assert rect["bottom"] <= rect["fold"], "the picture reaches below the fold"
    browser.save_screenshot(os.path.join(args.screenshots, "desktop-camera.png"))
    # The overlay's colours on the tilted marker of a camera frame, each drawn.
    counts = overlay_colours(browser)
    print("   overlay pixels of each colour: " + ", ".join(f"{k} {v}" for k, v in counts.items()))
    assert all(n >= 5 for n in counts.values()), "a colour of ostrel-detect's overlay is missing"


def check_stop(browser, _args, _truth):
    """Stop ends the camera's tracks and the loop."""
    browser.execute_script("window.ostrelStream = document.getElementById('video').srcObject")
    assert browser.find_element(By.ID, "camera").text == "Stop camera", "the running camera's button is not Stop"
    click(browser, "camera")
    wait_for(browser, "window.ostrelStream.getTracks().every(t => t.readyState === 'ended')",
             "the camera's tracks did not end on Stop", 5)
    state = browser.execute_script(
        "return { source: document.getElementById('video').srcObject, loops: window.ostrelDemo.loops,"
        "         button: document.getElementById('camera').textContent, calls: window.ostrelDemo.calls }")
    time.sleep(1)
    calls = browser.execute_script("return window.ostrelDemo.calls")
    print(f"   after Stop: tracks ended, loops {state['loops']}, button \"{state['button']}\", "
          f"{calls - state['calls']} calls in the next second")
    assert state["source"] is None and state["loops"] == 0 and state["button"] == "Camera"
    assert calls == state["calls"], "the detector still runs after Stop"


def check_three_clicks(browser, _args, _truth):
    """Start, stop, start: one loop, one call per frame."""
    for expected in ["Stop camera", "Camera", "Stop camera"]:
        click(browser, "camera")
        wait_for(browser, f"document.getElementById('camera').textContent === '{expected}'",
                 f"the button did not become {expected}", 10)
    wait_for(browser, "window.ostrelDemo.last && window.ostrelDemo.last.kind === 'camera'", "no camera frame", 10)
    assert_one_loop(browser, "after three clicks on the camera button")


def check_front_camera(browser, args, _truth):
    """Choosing the front camera opens it afresh (one loop still), mirrored."""
    from selenium.webdriver.support.select import Select
    browser.execute_script("window.ostrelStream = document.getElementById('video').srcObject")
    Select(browser.find_element(By.ID, "facing")).select_by_value("user")
    wait_for(browser, "document.getElementById('video').srcObject && "
             "document.getElementById('video').srcObject !== window.ostrelStream", "the camera was not opened again", 10)
    wait_for(browser, "window.ostrelStream.getTracks().every(t => t.readyState === 'ended')",
             "the back camera's tracks did not end", 5)
    mirrored = browser.execute_script("return document.getElementById('mirror').checked && "
                                      "document.getElementById('view').classList.contains('mirrored')")
    print(f"   front camera: opened afresh, the old tracks ended, mirrored {mirrored}")
    assert mirrored, "the front camera's picture is not mirrored"
    assert_one_loop(browser, "after choosing the front camera")
    browser.save_screenshot(os.path.join(args.screenshots, "desktop-front-camera.png"))
    click(browser, "mirror")
    assert not browser.execute_script("return document.getElementById('view').classList.contains('mirrored')"), \
        "the mirror does not turn off"
    Select(browser.find_element(By.ID, "facing")).select_by_value("environment")


def check_still_picture(browser, args, _truth):
    """A picture: found once, a warm call's time, no fps, side and field of
    view applied as they are typed, the overlay's colours."""
    width, height = png_size(args.picture)
    calls = browser.execute_script("return window.ostrelDemo.calls")
    pick(browser, args.picture)
    last = wait_for(browser, f"window.ostrelDemo.last && window.ostrelDemo.last.kind === 'picture' && "
                    f"window.ostrelDemo.last.width === {width} && window.ostrelDemo.last", "no answer on the picture")
    text = browser.find_element(By.ID, "stats").text
    loops = browser.execute_script("return window.ostrelDemo.loops")
    calls = browser.execute_script("return window.ostrelDemo.calls") - calls
    print(f"   picture {width}x{height}: {calls} detector calls; \"{text}\"")
    assert calls == 2, "a picture is not found twice: a warm-up call, then the timed one"
    assert last["markers"], "no marker on the picked picture"
    assert last["fps"] is None and "fps" not in text, "a still picture shows an fps figure"
    assert "warm call" in text and f"{last['ms']:.2f} ms" in text, "the time shown is not the warm call's"
    assert loops == 0, "a loop still runs under a still picture"
    assert last["markers"][0]["pose"], "no pose on the picture"
    distance = math.hypot(*last["markers"][0]["pose"]["translation"])
    assert "cm away" in text and "score" in text, "the score and the distance are not shown"
    assert f"id {last['markers'][0]['id']}" in text, "the marker's id is not shown"
    browser.save_screenshot(os.path.join(args.screenshots, "desktop-picture.png"))
    # The side, typed, without Enter or Tab: the pose follows at once.
    frame = last["frame"]
    type_into(browser, "side", "20")
    last = wait_for(browser, f"window.ostrelDemo.last && window.ostrelDemo.last.frame > {frame} && "
                    "document.getElementById('side').value === '20' && window.ostrelDemo.last", "no answer after typing")
    ratio = math.hypot(*last["markers"][0]["pose"]["translation"]) / distance
    print(f"   side typed 10 -> 20 cm: distance x {ratio:.3f}")
    assert abs(ratio - 2) < 1e-6, "the typed side did not apply"
    frame = last["frame"]
    type_into(browser, "fov", "40")
    last = wait_for(browser, f"window.ostrelDemo.last && window.ostrelDemo.last.frame > {frame} && "
                    "document.getElementById('fov').value === '40' && window.ostrelDemo.last", "no answer after typing")
    farther = math.hypot(*last["markers"][0]["pose"]["translation"]) / distance / 2
    print(f"   field of view typed 60 -> 40 degrees: distance x {farther:.3f}")
    assert farther > 1.3, "the typed field of view did not apply"
    type_into(browser, "side", "10")
    type_into(browser, "fov", "60")


def pose_error(pose, truth):
    """Degrees between the rotations, and the translation's error over its length."""
    r, t = truth[:9], truth[9:]
    difference = math.sqrt(sum((a - b) ** 2 for a, b in zip(pose["rotation"], r)))
    degrees = math.degrees(2 * math.asin(min(1.0, difference / (2 * math.sqrt(2)))))
    return degrees, math.dist(pose["translation"], t) / math.hypot(*t)


def project(pose, camera, point):
    r, t = pose["rotation"], pose["translation"]
    x, y, z = (sum(r[3 * i + k] * point[k] for k in range(3)) + t[i] for i in range(3))
    return camera[0] * x / z + camera[2], camera[1] * y / z + camera[3]


def pixel(browser, x, y):
    return browser.execute_script(
        "return Array.from(document.getElementById('view').getContext('2d')"
        ".getImageData(arguments[0], arguments[1], 1, 1).data.slice(0, 3))", round(x), round(y))


def check_board(browser, args, _truth):
    """The board's pose from a picked layout on a view of that board."""
    with open(args.board_truth) as lines:
        truth = [float(v) for v in lines.read().split()]
    browser.find_element(By.ID, "board").send_keys(os.path.abspath(args.board))
    layout = wait_for(browser, "window.ostrelDemo.board", "the picked board layout was not read")
    width, height = png_size(args.board_picture)
    pick(browser, args.board_picture)
    last = wait_for(browser, f"window.ostrelDemo.last && window.ostrelDemo.last.kind === 'picture' && "
                    f"window.ostrelDemo.last.width === {width} && window.ostrelDemo.last.board && "
                    "window.ostrelDemo.last", "no board pose on the board's picture")
    degrees, share = pose_error(last["board"], truth)
    text = browser.find_element(By.ID, "stats").text
    print(f"   {len(layout['markers'])} markers in the layout, {len(last['markers'])} found; the board's "
          f"pose {degrees:.3f} deg and {100 * share:.2f} % off the truth; \"{text}\"")
    assert degrees < 0.3 and share < 0.01, "the board's pose is not the rendered one"
    assert " mm away" in text, "the board's distance is not shown"
    # The outline: white where the pose puts the middle of each of the
    # page's edges.
    f = width / 2 / math.tan(math.radians(30))
    camera = (f, f, (width - 1) / 2, (height - 1) / 2)
    page = [(0, 0), (layout["width"], 0), (layout["width"], layout["height"]), (0, layout["height"])]
    for (x0, y0), (x1, y1) in zip(page, page[1:] + page[:1]):
        x, y = project(last["board"], camera, ((x0 + x1) / 2, (y0 + y1) / 2, 0))
        seen = [pixel(browser, x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
        assert [255, 255, 255] in seen, f"no outline at ({x:.0f}, {y:.0f}): {seen}"
    browser.save_screenshot(os.path.join(args.screenshots, "desktop-board.png"))

    # A camera file wins over the field of view: a wrong one typed, the
    # true camera picked, the pose is the true one again.
    frame = last["frame"]
    type_into(browser, "fov", "80")
    wait_for(browser, f"window.ostrelDemo.last.frame > {frame}", "no answer after typing")
    off = pose_error(browser.execute_script("return window.ostrelDemo.last.board"), truth)[1]
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as camera_file:
        camera_file.write(f'{{"width": {width}, "height": {height}, "fx": {f}, "fy": {f}, '
                          f'"cx": {(width - 1) / 2}, "cy": {(height - 1) / 2}, "distortion": [0, 0, 0, 0, 0]}}')
    frame = browser.execute_script("return window.ostrelDemo.last.frame")
    browser.find_element(By.ID, "calibration").send_keys(camera_file.name)
    last = wait_for(browser, f"window.ostrelDemo.last.frame > {frame} && window.ostrelDemo.camera && "
                    "window.ostrelDemo.last", "no answer after the camera file")
    degrees, share = pose_error(last["board"], truth)
    print(f"   field of view 80 deg: {100 * off:.1f} % off; the camera file picked: {degrees:.3f} deg, "
          f"{100 * share:.2f} %")
    assert off > 0.05, "the typed field of view did not reach the board's pose"
    assert degrees < 0.3 and share < 0.01, "the camera file's camera was not used"
    # Files that are neither: refused in words.
    for field, junk, reason in [("board", '{"markers": [{"id": 1}]}', "needs the numbers id, x, y and side"),
                                ("calibration", '{"fx": 1}', "not a camera file")]:
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as bad:
            bad.write(junk)
        browser.execute_script("window.ostrelDemo.message = null")
        browser.find_element(By.ID, field).send_keys(bad.name)
        message = wait_for(browser, "window.ostrelDemo.message", f"no message for a junk {field} file")
        print(f"   a junk {field} file: \"{message}\"")
        assert reason in message, f"the junk {field} file's message does not say why"
        os.unlink(bad.name)
    os.unlink(camera_file.name)
    type_into(browser, "fov", "60")


def check_large_picture(browser, args, _truth):
    """A picture larger than the window: scaled down to fit, above the fold."""
    width, height = png_size(args.large_picture)
    pick(browser, args.large_picture)
    wait_for(browser, f"window.ostrelDemo.last && window.ostrelDemo.last.width === {width}", "no answer on the picture")
    rect = browser.execute_script(
        "const r = document.getElementById('view').getBoundingClientRect();"
        "return { width: r.width, height: r.height, bottom: r.bottom, fold: window.innerHeight,"
        "         room: document.documentElement.clientWidth }")
    print(f"   picture {width}x{height} shown {rect['width']:.0f} x {rect['height']:.0f}, "
          f"bottom at {rect['bottom']:.0f} of {rect['fold']}")
    assert rect["bottom"] <= rect["fold"] and rect["width"] <= rect["room"], "the large picture does not fit"
    assert abs(rect["width"] / rect["height"] - width / height) < 0.01, "the picture is stretched"


def check_junk_file(browser, args, _truth):
    """A file that is no picture clears the old one and says so plainly."""
    junk = os.path.join(args.screenshots, "junk.png")
    with open(junk, "wb") as out:
        out.write(b"\x89PNG this is not a picture" + bytes(range(256)) * 4)
    pick(browser, args.picture)
    wait_for(browser, "window.ostrelDemo.last && window.ostrelDemo.last.kind === 'picture'", "no answer on the picture")
    pick(browser, junk)
    message = wait_for(browser, "window.ostrelDemo.message", "no message for the junk file")
    state = browser.execute_script("""
      const c = document.getElementById('view'), d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let drawn = 0;
      for (let i = 3; i < d.length; i += 4) drawn += d[i] !== 0;
      return { drawn, last: window.ostrelDemo.last, text: document.getElementById('stats').textContent };""")
    print(f"   junk file: \"{state['text']}\"; {state['drawn']} pixels left drawn")
    assert state["text"] == message and "junk.png" in message, "the message is not shown"
    assert state["drawn"] == 0 and state["last"] is None, "the old picture stays on screen"


def check_picked_video(browser, args, _truth):
    """A picked video: one loop (picked twice, and with the camera before
    it), pause, and seek while paused."""
    click(browser, "camera")
    wait_for(browser, "window.ostrelDemo.last && window.ostrelDemo.last.kind === 'camera'", "no camera frame", 10)
    for _ in range(2):
        pick(browser, args.webm)
        wait_for(browser, "window.ostrelDemo.last && window.ostrelDemo.last.kind === 'video'", "no video frame", 10)
    assert not browser.execute_script("return document.getElementById('playback').hidden"), "no playback controls"
    assert browser.find_element(By.ID, "camera").text == "Camera", "the camera still runs under a picked video"
    assert_one_loop(browser, "a video picked twice after the camera")
    click(browser, "play")
    wait_for(browser, "document.getElementById('video').paused", "the video did not pause", 5)
    time.sleep(0.3)
    calls = browser.execute_script("return window.ostrelDemo.calls")
    time.sleep(1)
    assert browser.execute_script("return window.ostrelDemo.calls") == calls, "a paused video is still processed"
    frame = browser.execute_script("return window.ostrelDemo.frames")
    browser.execute_script("const s = document.getElementById('seek'); s.value = '1.0';"
                           "s.dispatchEvent(new Event('input', { bubbles: true }))")
    wait_for(browser, f"window.ostrelDemo.frames > {frame}", "no answer on the frame sought to", 5)
    time.sleep(0.3)
    tag = browser.execute_script("return window.ostrelFrames[window.ostrelFrames.length - 1].tag")
    text = browser.find_element(By.ID, "stats").text
    print(f"   paused, sought to 1.0 s: the frame shown is video frame {tag}; \"{text}\"")
    assert abs(tag - 30) <= 1, "the frame sought to is not the one found"
    assert "fps" not in text, "a paused video shows an fps figure"
    click(browser, "play")
    wait_for(browser, "!document.getElementById('video').paused", "the video did not play again", 5)


def check_phone(browser, args, _truth):
    """A phone's width: nothing wider than the screen, lines scaled up."""
    click(browser, "camera")
    wait_for(browser, "window.ostrelDemo.last && window.ostrelDemo.last.kind === 'camera'", "no camera frame", 10)
    browser.set_window_size(390, 844)
    time.sleep(1)
    state = browser.execute_script(
        "const c = document.getElementById('view'), r = c.getBoundingClientRect();"
        "return { overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth,"
        "         width: r.width, canvas: c.width }")
    print(f"   390 px wide: {state['overflow']} px too wide; the picture {state['width']:.0f} px wide")
    browser.save_screenshot(os.path.join(args.screenshots, "phone-camera.png"))
    pick(browser, args.picture)
    wait_for(browser, "window.ostrelDemo.last && window.ostrelDemo.last.kind === 'picture'", "no answer on the picture")
    browser.save_screenshot(os.path.join(args.screenshots, "phone-picture.png"))
    browser.set_window_size(1400, 1000)
    assert state["overflow"] <= 0, "the page is wider than a phone's screen"
    assert state["width"] <= 390, "the picture is wider than a phone's screen"


def check_without_frame_callbacks(browser, args, _truth):
    """Where the browser has no requestVideoFrameCallback, the page runs at
    most once per repaint (60 a second here), in one loop, whatever was
    started before. (This check is last: the page stays without the call
    for the rest of the session.)"""
    browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                            {"source": "delete HTMLVideoElement.prototype.requestVideoFrameCallback;"})
    open_page(browser, args.port, "?start=camera")
    wait_for(browser, "window.ostrelDemo.last && window.ostrelDemo.last.kind === 'camera'", "no camera frame", 10)
    assert not browser.execute_script("return 'requestVideoFrameCallback' in HTMLVideoElement.prototype")
    for expected in ["Camera", "Stop camera", "Camera", "Stop camera"]:
        click(browser, "camera")
        wait_for(browser, f"document.getElementById('camera').textContent === '{expected}'",
                 f"the button did not become {expected}", 10)
    sources = [("the camera after four clicks", None)] + ([("a video picked twice", args.webm)] if args.webm else [])
    for what, video in sources:
        for _ in range(2 if video else 0):
            pick(browser, video)
            wait_for(browser, "window.ostrelDemo.last && window.ostrelDemo.last.kind === 'video'", "no video frame", 10)
        calls, new_frames, loops = loop_count(browser)
        print(f"   {what}, without requestVideoFrameCallback: {calls} detector calls on {new_frames} "
              f"new video frames in 3 s; loops {loops}")
        assert new_frames >= 30 and calls >= new_frames, f"{what}: the page does not follow the video"
        # Repaints come 60 times a second; a second loop would double the calls.
        assert calls <= 1.25 * 3 * 60, f"{what}: {calls} calls in 3 s, more than one per repaint"
        assert loops == 1, f"{what}: the page counts {loops} loops"
    if args.webm:
        click(browser, "play")
        wait_for(browser, "document.getElementById('video').paused", "the video did not pause", 5)
        time.sleep(0.3)
        calls = browser.execute_script("return window.ostrelDemo.calls")
        time.sleep(1)
        calls = browser.execute_script("return window.ostrelDemo.calls") - calls
        print(f"   paused, without requestVideoFrameCallback: {calls} calls in a second")
        assert calls == 0, "a paused video is found again at every repaint"


def check_no_camera(args):
    """Without any camera, a plain message, not the browser's raw one."""
    profile = tempfile.mkdtemp(prefix="ostrel-chromium-")
    server = Server(os.path.abspath(args.package))
    browser = None
    try:
        browser = chromium(profile)
        open_page(browser, server.port)
        click(browser, "camera")
        message = wait_for(browser, "window.ostrelDemo.message", "no message without a camera", 20)
        print(f"   no camera: \"{message}\"")
        assert "Requested device not found" not in message and message.startswith("No camera"), \
            "the browser's raw error shows"
        assert browser.find_element(By.ID, "camera").text == "Camera"
    finally:
        if browser:
            browser.quit()
        server.stop()
        subprocess.run(["rm", "-rf", profile], check=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--package", required=True)
    parser.add_argument("--video", required=True)
    parser.add_argument("--truth", required=True)
    parser.add_argument("--screenshots", required=True)
    parser.add_argument("--picture", required=True, help="a picture of the marker, smaller than the window")
    parser.add_argument("--large-picture", required=True, help="a picture larger than the window")
    parser.add_argument("--webm", help="the fake camera's video as WebM, for the page's player")
    parser.add_argument("--board", help="a board's layout, as ostrel-marker --board writes it")
    parser.add_argument("--board-picture", help="a rendered view of that board (ostrel_board_picture)")
    parser.add_argument("--board-truth", help="the view's true pose")
    parser.add_argument("--frames", type=int, default=120)
    parser.add_argument("--tolerance", type=float, default=1.5, help="pixels (detect's sub-pixel corners)")
    args = parser.parse_args()
    truth = read_truth(args.truth)
    os.makedirs(args.screenshots, exist_ok=True)

    checks = [("tracking the fake camera's marker", check_tracking),
              ("the picture at its own size on a desktop", check_desktop_size),
              ("Stop ends the camera", check_stop),
              ("one loop after three clicks on the camera button", check_three_clicks),
              ("the front camera, mirrored", check_front_camera),
              ("a still picture", check_still_picture),
              ("a picture larger than the window", check_large_picture),
              ("a junk file", check_junk_file)]
    if args.webm:
        checks.append(("a picked video", check_picked_video))
    checks.append(("a phone's width", check_phone))
    checks.append(("no requestVideoFrameCallback", check_without_frame_callbacks))
    if args.board:
        checks.append(("a board's pose", check_board))
    failures = []
    server = Server(os.path.abspath(args.package))
    args.port = server.port
    profile = tempfile.mkdtemp(prefix="ostrel-chromium-")
    browser = None
    try:
        browser = chromium(profile, os.path.abspath(args.video))
        open_page(browser, server.port, "?start=camera")
        for name, check in checks:
            print(f"  {name}")
            try:
                check(browser, args, truth)
            except AssertionError as error:
                failures.append(f"{name}: {error}")
                print(f"   FAILED: {error}")
        console = [entry["message"] for entry in browser.get_log("browser") if entry["level"] == "SEVERE"]
    finally:
        if browser:
            browser.quit()
        server.stop()
        subprocess.run(["rm", "-rf", profile], check=False)
    print("  no camera at all")
    try:
        check_no_camera(args)
    except AssertionError as error:
        failures.append(f"no camera: {error}")
        print(f"   FAILED: {error}")
    print("  files the page asked for")
    missing = [line.strip() for line in server.log if line.startswith(("404", "403"))]
    print(f"   server: {len(missing)} refused requests{': ' + ', '.join(missing) if missing else ''}; "
          f"browser console: {len(console)} errors")
    for line in console:
        print(f"     {line}")
    if missing:
        failures.append(f"the server refused {', '.join(missing)}")
    if console:
        failures.append(f"{len(console)} errors in the browser's console")
    print(f"   screenshots: {args.screenshots}/desktop-camera.png, desktop-front-camera.png, "
          "desktop-picture.png, phone-camera.png, phone-picture.png, desktop-board.png")
    if not args.webm:
        print("   (no WebM video given: the picked video's loop, pause and seek were not checked)")
    for failure in failures:
        print(f"FAILED: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
