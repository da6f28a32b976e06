#!/usr/bin/python3
"""Opens the package's benchmark page (demo/bench.html) in headless Chromium
and prints its timing lines:  browser_bench.py <package folder> [repeats]

The page reads the frames from <package folder>/bench-frames, where
scripts/web_bench.sh writes them."""
import os
import re
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


def main():
    package = os.path.abspath(sys.argv[1])
    repeats = sys.argv[2] if len(sys.argv) > 2 else "20"
    server = subprocess.Popen(["node", os.path.join(package, "bin", "serve.js"), "--port", "0"],
                              stdout=subprocess.PIPE, text=True)
    port = re.search(r":(\d+)/", server.stdout.readline()).group(1)
    profile = tempfile.mkdtemp(prefix="ostrel-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ["--headless=new", "--disable-gpu", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", f"--user-data-dir={profile}"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        browser.get(f"http://127.0.0.1:{port}/demo/bench.html?repeats={repeats}")
        deadline = time.time() + 240
        while not browser.execute_script("return window.ostrelBench && window.ostrelBench.done"):
            if time.time() > deadline:
                raise RuntimeError("the benchmark page did not finish within four minutes")
            time.sleep(0.5)
        state = browser.execute_script("return window.ostrelBench")
    finally:
        browser.quit()
        server.terminate()
        server.wait()
        subprocess.run(["rm", "-rf", profile], check=False)
    if state["error"]:
        print(f"the benchmark page failed: {state['error']}", file=sys.stderr)
        return 1
    print("\n".join(state["lines"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
