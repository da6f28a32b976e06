#!/usr/bin/python3
"""The demo page in headless Chromium with a fake camera that plays a video
of a moving marker: the page's reported corners, frame by frame, against the
video's truth.

  browser_test.py --package DIR --video FILE.y4m --truth FILE.txt
                  --screenshot FILE.png [--frames N] [--tolerance PX]
                  [--picture MARKER.png]

Every frame of the video carries its index in a strip of blocks along its
bottom row (ostrel_camera_video writes it); the page's frame hook reads it
back, so each answer is matched with the truth of the very frame it came
from. Passes when at least 95 % of the frames read have every outer corner
within the tolerance of the truth.
"""
import argparse
import math
import os
import re
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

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
                             method: answer.method,
                             outer: answer.markers.length ? answer.markers[0].outer : null });
};
"""


def read_truth(path):
    truth = {}
    with open(path) as lines:
        for line in lines:
            values = line.split()
            corners = [float(v) for v in values[1:9]]
            truth[int(values[0])] = list(zip(corners[0::2], corners[1::2]))
    return truth


def start_server(package):
    server = subprocess.Popen(["node", os.path.join(package, "bin", "serve.js"), "--port", "0"],
                              stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    match = re.search(r"http://[\d.]+:(\d+)/", line)
    if not match:
        server.kill()
        raise RuntimeError(f"the demo server did not start: {line!r}")
    return server, int(match.group(1))


def chromium(video, profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    flags = ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
             "--use-fake-device-for-media-stream", f"--use-file-for-fake-video-capture={video}",
             "--use-fake-ui-for-media-stream", "--autoplay-policy=no-user-gesture-required",
             "--window-size=800,1000"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
    for flag in flags:
        options.add_argument(flag)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def pick_picture(browser, path):
    """Hands the picture to the page's file input, as a user picking it
    would, and returns the page's answer on it."""
    from selenium.webdriver.common.by import By
    width, height = png_size(path)
    browser.find_element(By.ID, "file").send_keys(os.path.abspath(path))
    deadline = time.time() + 20
    while time.time() < deadline:
        last = browser.execute_script("return window.ostrelDemo.last")
        if last and last["width"] == width and last["height"] == height:
            return last
        time.sleep(0.1)
    raise RuntimeError("the page did not answer on the picked picture")


def png_size(path):
    with open(path, "rb") as picture:
        header = picture.read(24)
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


def corner_error(outer, truth):
    return max(math.hypot(p["x"] - x, p["y"] - y) for p, (x, y) in zip(outer, truth))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--package", required=True)
    parser.add_argument("--video", required=True)
    parser.add_argument("--truth", required=True)
    parser.add_argument("--screenshot", required=True)
    parser.add_argument("--frames", type=int, default=120)
    parser.add_argument("--picture", help="a picture of the marker for the page's file input")
    # findPattern reports whole pixels of its own corner reduction, about 3
    # to 5 pixels off the drawn corners; detect reports sub-pixel corners.
    parser.add_argument("--tolerance", type=float, default=None,
                        help="pixels (default 5 for findPattern's answer, 1.5 for detect's)")
    args = parser.parse_args()
    truth = read_truth(args.truth)

    server, port = start_server(os.path.abspath(args.package))
    profile = tempfile.mkdtemp(prefix="ostrel-chromium-")
    browser = None
    try:
        browser = chromium(os.path.abspath(args.video), profile)
        browser.get(f"http://127.0.0.1:{port}/demo/?start=camera")
        deadline = time.time() + 60
        while not browser.execute_script("return window.ostrelDemo && window.ostrelDemo.ready"):
            if time.time() > deadline:
                raise RuntimeError("the page's detector did not load within a minute")
            time.sleep(0.1)
        browser.execute_script(HOOK)
        frames = []
        while len(frames) < args.frames:
            error = browser.execute_script("return window.ostrelDemo.error")
            if error:
                raise RuntimeError(f"the page reports: {error}")
            if time.time() > deadline:
                raise RuntimeError(f"only {len(frames)} frames within the time allowed")
            time.sleep(0.25)
            frames = browser.execute_script("return window.ostrelFrames")
        browser.save_screenshot(args.screenshot)
        picked = pick_picture(browser, args.picture) if args.picture else None
        # A phone's width: the page must fit without scrolling sideways.
        browser.set_window_size(390, 844)
        time.sleep(0.5)
        overflow = browser.execute_script(
            "return document.documentElement.scrollWidth - document.documentElement.clientWidth")
        narrow = re.sub(r"(\.png)?$", "-narrow.png", args.screenshot, count=1)
        browser.save_screenshot(narrow)
    finally:
        if browser:
            browser.quit()
        server.terminate()
        server.wait()
        subprocess.run(["rm", "-rf", profile], check=False)

    tagged = [f for f in frames if f["tag"] in truth]
    if args.tolerance is None:
        args.tolerance = 1.5 if frames[0]["method"] == "detect" else 5.0
    within, errors, missed, worst, missed_tags = 0, [], 0, [], set()
    for f in tagged:
        if f["outer"] is None:
            missed += 1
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
          f"{len({f['tag'] for f in tagged})} distinct video frames; method {frames[0]['method']}")
    print(f"   corners within {args.tolerance} px of the truth: {within}/{len(tagged)} "
          f"({100 * share:.1f} %); no marker on {missed}"
          + (f" (video frames {', '.join(map(str, sorted(missed_tags)))})" if missed_tags else ""))
    if errors:
        errors.sort()
        print(f"   a frame's worst corner: median {errors[len(errors) // 2]:.2f} px, "
              f"largest {errors[-1]:.2f} px; detector median {ms[len(ms) // 2]:.2f} ms")
    shown = set()
    for error, tag, outer in sorted(worst, key=lambda w: -w[0]):
        if error > args.tolerance and tag not in shown and len(shown) < 3:
            shown.add(tag)
            found = " ".join(f"{p['x']:.1f},{p['y']:.1f}" for p in outer)
            expected = " ".join(f"{x:.1f},{y:.1f}" for x, y in truth[tag])
            print(f"   frame {tag}: {error:.1f} px off: found {found}; truth {expected}")
    print(f"   screenshots: {args.screenshot}, {narrow} (390 px wide: {overflow} px too wide)")
    if picked is not None:
        print(f"   picked picture {args.picture}: {len(picked['markers'])} marker(s) "
              f"({picked['method']})")
        if not picked["markers"]:
            print("FAILED: no marker on the picked picture", file=sys.stderr)
            return 1
    if overflow > 0:
        print("FAILED: the page is wider than a phone's screen", file=sys.stderr)
        return 1
    if len(tagged) < args.frames * 0.9:
        print("FAILED: too few frames carried a readable index", file=sys.stderr)
        return 1
    if share < 0.95:
        print("FAILED: fewer than 95 % of the frames within tolerance", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
