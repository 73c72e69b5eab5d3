"""Benchmark of the history web page in headless Chromium (run by hand, not
a test): a 3,000-snapshot 60-taon run exported with morvane1-cli, its size,
the time from navigation to the first picture, and the frames per second
while playing at 60 snapshots per second (without and with trails). With
--shots FOLDER, also screenshots at a laptop and a phone size.

  PYTHONPATH=build/python:tests/python MORVANE1_CLI=build/bin/morvane1-cli \\
      python3 bench/web/web_page_bench.py [--snapshots 3000] [--shots DIR]
"""
import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

import morvane1
import web_browser

CLI = os.environ.get("MORVANE1_CLI", "build/bin/morvane1-cli")


def make_run(path, snapshots):
    """A lattice run recorded every step: a real trajectory of 60 taons."""
    s = morvane1.square("0.001")
    pos = np.zeros((60, 3), np.longdouble)
    for k in range(60):
        pos[k] = [0.4 * (k % 5) + 0.01 * (k % 7), 0.4 * ((k // 5) % 4), 0.41 * (k // 20)]
    s.pos = pos
    s.present = np.ones(60, np.uint8)
    with morvane1.History(path, mode="w") as h:
        s.step(snapshots - 1, history=h)


def measure(page, seconds=5.0, trails=False, repeat=5):
    driver = web_browser.start(1280, 800)
    try:
        opens = []
        for _ in range(repeat):
            driver.get(pathlib.Path(page).as_uri())
            while not driver.execute_script("return window.morvane1Player && morvane1Player.stats.firstDraw"):
                time.sleep(0.01)
            # performance.now() counts from the start of the navigation.
            opens.append(driver.execute_script(
                "const s = morvane1Player.stats; return [s.decoded, s.firstDraw, s.started, s.parsed]"))
        driver.execute_script("""document.getElementById('speed').value = '60';
            const t = document.getElementById('trails'); t.checked = arguments[0]; t.dispatchEvent(new Event('change'));
            document.getElementById('play').click();""", trails)
        time.sleep(0.5)
        probe = ("const s = morvane1Player.stats; return [s.drawn, performance.now(), morvane1Player.frame(), s.ticks,"
                 " s.drawMs]")
        a = driver.execute_script(probe)
        time.sleep(seconds)
        b = driver.execute_script(probe)
        secs = (b[1] - a[1]) / 1000
        return opens, {"drawn/s": (b[0] - a[0]) / secs, "snapshots/s": (b[2] - a[2]) / secs,
                       "animation frames/s": (b[3] - a[3]) / secs, "ms per picture": (b[4] - a[4]) / max(1, b[0] - a[0])}
    finally:
        web_browser.stop(driver)


def shots(page, folder):
    folder.mkdir(parents=True, exist_ok=True)
    for name, (w, h) in {"desktop": (1366, 800), "phone": (390, 844)}.items():
        driver = web_browser.start(w, h)
        try:
            driver.get(pathlib.Path(page).as_uri())
            time.sleep(0.5)
            driver.execute_script("""const s = document.getElementById('slider');
                s.value = Math.floor(s.max * 0.6); s.dispatchEvent(new Event('input'));
                const t = document.getElementById('trails'); t.checked = true; t.dispatchEvent(new Event('change'));""")
            time.sleep(0.3)
            driver.save_screenshot(str(folder / f"web_page_{name}.png"))
            if name == "desktop":
                # A taon's exact values on hover, at a snapshot that keeps them.
                from selenium.webdriver.common.action_chains import ActionChains
                from selenium.webdriver.common.by import By
                driver.execute_script("""const s = document.getElementById('slider');
                    s.value = s.max; s.dispatchEvent(new Event('input'));""")
                x, y = driver.execute_script("""const v = morvane1Player.view(), f = morvane1Player.frames - 1;
                    const p = morvane1Player.position(f, 30);
                    return [v.centreX + p[0] * v.scale / 2 + v.shiftX, v.centreY + p[2] * v.scale / 2 + v.shiftY]""")
                canvas = driver.find_element(By.ID, "view")
                ActionChains(driver).move_to_element_with_offset(
                    canvas, round(x) + 1 - canvas.size["width"] // 2, round(y) + 1 - canvas.size["height"] // 2).perform()
                time.sleep(0.2)
                driver.save_screenshot(str(folder / "web_page_hover.png"))
        finally:
            web_browser.stop(driver)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--snapshots", type=int, default=3000)
    ap.add_argument("--shots", type=pathlib.Path)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as d:
        run = pathlib.Path(d) / "run.mrvh"
        make_run(run, args.snapshots)
        page = pathlib.Path(d) / "run.html"
        t0 = time.perf_counter()
        subprocess.run([CLI, "history", "export", run, page, "--format", "html"], check=True)
        print(f"export: {time.perf_counter() - t0:.2f} s, page {page.stat().st_size / 1e6:.2f} MB "
              f"for {args.snapshots} snapshots of 60 taons")
        opens, play = measure(page)
        print("open to first picture: median {:.0f} ms (of {}); medians: script starts at {:.0f} ms, data "
              "parsed at {:.0f} ms, decoded at {:.0f} ms".format(
                  statistics.median(o[1] for o in opens), ", ".join(f"{o[1]:.0f}" for o in opens),
                  statistics.median(o[2] for o in opens), statistics.median(o[3] for o in opens),
                  statistics.median(o[0] for o in opens)))
        show = lambda d: ", ".join(f"{v:.2f} {k}" for k, v in d.items())  # noqa: E731
        print(f"playing at 60 snapshots/s: {show(play)}")
        _, play = measure(page, trails=True, repeat=1)
        print(f"with trails (200 snapshots): {show(play)}")
        if args.shots:
            shots(page, args.shots)
            print(f"screenshots in {args.shots}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
