"""Headless Chromium for the web page tests and the benchmark: Debian's
chromium and chromedriver through selenium, a fresh profile, no network
services, the GPU off (the page draws on a 2-D canvas)."""
import shutil
import tempfile

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
CHROMEDRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"
FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--disable-dev-shm-usage", "--hide-scrollbars", "--force-device-scale-factor=1"]


def start(width=1280, height=800):
    """A headless Chromium of that window size; quit() it when done (the
    profile folder goes with it via .profile.cleanup())."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    profile = tempfile.TemporaryDirectory(prefix="morvane1-chromium-")
    opts = webdriver.ChromeOptions()
    opts.binary_location = CHROMIUM
    for flag in FLAGS + [f"--user-data-dir={profile.name}", f"--window-size={width},{height}"]:
        opts.add_argument(flag)
    driver = webdriver.Chrome(service=Service(executable_path=CHROMEDRIVER), options=opts)
    driver.profile = profile
    if width < 500:
        # A window is at least 500 pixels wide: a phone's screen is emulated.
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": True})
    return driver


def stop(driver):
    try:
        driver.quit()
    finally:
        driver.profile.cleanup()
