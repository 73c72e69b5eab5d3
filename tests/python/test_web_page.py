"""The one-file web page of a history, opened in headless Chromium: Play
advances the step label, the slider ends at the last exported step, the
canvas shows the taons' colours where the main view's projection of the
recorded state puts them (before and after a drag), hover gives the exact
21-digit values of the CSV export, the page fetches nothing, fits a phone's
width, and a hostile file name shows as text and runs no script."""
import csv
import io
import math
import os
import time

import numpy as np
import pytest

import morvane1
from sample_states import LD, cli, lattice

pytest.importorskip("selenium")
from selenium.common.exceptions import NoAlertPresentException  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

import web_browser  # noqa: E402

if not (os.path.exists(web_browser.CHROMIUM) and os.path.exists(web_browser.CHROMEDRIVER)):
    pytest.skip("needs Debian's chromium and chromium-driver", allow_module_level=True)

GROUP = {"PE": (255, 255, 0), "PES1": (255, 0, 255), "PES2": (0, 255, 255)}


@pytest.fixture(scope="module")
def browser():
    driver = web_browser.start()
    yield driver
    web_browser.stop(driver)


@pytest.fixture(scope="module")
def run(tmp_path_factory):
    """A lattice run of 40 steps recorded every 4th by the command line,
    slot 9 absent."""
    folder = tmp_path_factory.mktemp("web")
    s = lattice()
    present = s.present_bytes.copy()
    present[8] = 0
    s.present_bytes = present
    s.save(folder / "in.mrv1")
    done = cli("run", folder / "in.mrv1", folder / "out.mrv1", "--steps", 40, "--every", 4,
               "--history", folder / "run.mrvh")
    assert done.returncode == 0, done.stderr
    return folder / "run.mrvh"


def export(run, out, *args):
    done = cli("history", "export", run, out, "--format", "html", *args)
    assert done.returncode == 0, done.stderr
    return out


def open_page(browser, path):
    browser.get(path.as_uri())
    browser.find_element(By.ID, "view")
    browser.execute_script("return document.readyState")
    return browser


def label(browser):
    return browser.find_element(By.ID, "label").text


def step_of(text):
    return int(text.split()[1])


def projected(view, x, y, z):
    """The main view's projection: Rx(teta) Ry(psi) Rz(phi), u to the right,
    w down, a model unit scale/2 pixels, around the centre plus the pan."""
    ct, st = math.cos(view["teta"]), math.sin(view["teta"])
    cp, sp = math.cos(view["psi"]), math.sin(view["psi"])
    cf, sf = math.cos(view["phi"]), math.sin(view["phi"])
    u = cp * cf * x - cp * sf * y + sp * z
    w = (-ct * sp * cf + st * sf) * x + (ct * sp * sf + st * cf) * y + ct * cp * z
    return (round(view["centreX"] + u * view["scale"] / 2 + view["shiftX"]),
            round(view["centreY"] + w * view["scale"] / 2 + view["shiftY"]))


def pixels(browser, points):
    """The canvas's RGB at each (x, y) of points (CSS pixels, device pixel ratio 1)."""
    return browser.execute_script("""
        const c = document.getElementById('view'), g = c.getContext('2d');
        return arguments[0].map(p => Array.from(g.getImageData(p[0], p[1], 1, 1).data.slice(0, 3)));""", points)


def check_colours(browser, snapshot, rovozivu):
    """Every present taon whose 2 x 2 square no other square touches has
    its colour at its projected pixel; the pixel beside the square is black
    unless another taon is near."""
    view = browser.execute_script("return morvane1Player.view()")
    width, height = browser.execute_script("const c = document.getElementById('view'); return [c.width, c.height]")
    pos = snapshot.state.pos.astype(float)
    slots = [k for k in range(1, 61) if snapshot.state.present[k - 1]]
    at = {k: projected(view, *pos[k - 1]) for k in slots}
    lone = [k for k in slots if all(max(abs(at[k][0] - at[j][0]), abs(at[k][1] - at[j][1])) > 4
                                    for j in slots if j != k) and 2 <= at[k][0] < width - 2 and 0 <= at[k][1] < height - 2]
    assert len(lone) >= 20, "the lattice should show most taons apart"
    got = pixels(browser, [at[k] for k in lone] + [(at[k][0] - 2, at[k][1]) for k in lone])
    for i, k in enumerate(lone):
        if rovozivu:
            want = (255, 0, 0) if k % 2 else (0, 255, 0)
        else:
            want = GROUP["PE" if k <= 20 else "PES1" if k <= 40 else "PES2"]
        assert tuple(got[i]) == want, f"slot {k} at {at[k]}"
        assert tuple(got[len(lone) + i]) == (0, 0, 0), f"left of slot {k}"


def test_play_advances_and_the_slider_ends_at_the_last_exported_step(browser, run, tmp_path):
    page = export(run, tmp_path / "range.html", "--steps", "4:36", "--every", "2")
    open_page(browser, page)
    exported = [s for s in morvane1.History(run).steps() if 4 <= s <= 36][::2]
    assert exported == [4, 12, 20, 28, 36]
    assert label(browser).startswith("step 4 ")
    assert "t = 0.004" in label(browser)
    slider = browser.find_element(By.ID, "slider")
    assert int(slider.get_attribute("max")) == len(exported) - 1
    browser.execute_script("document.getElementById('speed').value = '5'")
    browser.find_element(By.ID, "play").click()
    deadline = time.monotonic() + 10
    while step_of(label(browser)) == 4 and time.monotonic() < deadline:
        time.sleep(0.05)
    assert step_of(label(browser)) in exported[1:]
    browser.find_element(By.ID, "play").click()  # pause
    # The slider's last position is the last exported step.
    browser.execute_script("const s = document.getElementById('slider'); s.value = s.max;"
                           "s.dispatchEvent(new Event('input'))")
    assert step_of(label(browser)) == exported[-1]
    # Keyboard: Home, a step forward, End; space plays from the start again.
    body = browser.find_element(By.TAG_NAME, "body")
    body.send_keys(Keys.HOME)
    assert step_of(label(browser)) == 4
    body.send_keys(Keys.ARROW_RIGHT)
    assert step_of(label(browser)) == 12
    body.send_keys(Keys.END)
    assert step_of(label(browser)) == 36
    # The page fetched nothing.
    assert browser.execute_script("return performance.getEntriesByType('resource').length") == 0


@pytest.mark.parametrize("rovozivu", [False, True])
def test_canvas_shows_the_taons_where_the_projection_puts_them(browser, run, tmp_path, rovozivu):
    if rovozivu:
        s = lattice()
        s.save(tmp_path / "in.mrv1")
        run = tmp_path / "rov.mrvh"
        done = cli("run", tmp_path / "in.mrv1", tmp_path / "out.mrv1", "--steps", 8, "--every", 4, "--rovozivu",
                   "--history", run)
        assert done.returncode == 0, done.stderr
    open_page(browser, export(run, tmp_path / "view.html", "--steps", "8:8"))
    snapshot = morvane1.History(run)[8]
    time.sleep(0.1)
    check_colours(browser, snapshot, rovozivu)
    # A drag turns the view as the main view's left button does: right turns
    # about z (phi down), down about x (teta up); the same rule still holds.
    canvas = browser.find_element(By.ID, "view")
    ActionChains(browser).move_to_element_with_offset(canvas, 10, 10).click_and_hold() \
        .move_by_offset(40, 25).release().perform()
    view = browser.execute_script("return morvane1Player.view()")
    assert view["phi"] == pytest.approx(-0.40) and view["teta"] == pytest.approx(0.25)
    time.sleep(0.1)
    check_colours(browser, snapshot, rovozivu)


def test_hover_gives_the_exact_values_of_the_csv_export(browser, run, tmp_path):
    open_page(browser, export(run, tmp_path / "hover.html", "--steps", "40:40"))
    done = cli("history", "export", run, tmp_path / "x.csv", "--from", 40, "--to", 40)
    assert done.returncode == 0, done.stderr
    rows = {int(r["slot"]): r for r in csv.DictReader(io.StringIO((tmp_path / "x.csv").read_text()))}
    snapshot = morvane1.History(run)[40]
    view = browser.execute_script("return morvane1Player.view()")
    canvas = browser.find_element(By.ID, "view")
    size = canvas.size
    for slot in (1, 33, 60):
        x, y = projected(view, *snapshot.state.pos[slot - 1].astype(float))
        ActionChains(browser).move_to_element_with_offset(canvas, x + 1 - size["width"] // 2,
                                                          y + 1 - size["height"] // 2).perform()
        tip = browser.find_element(By.ID, "tip")
        assert tip.is_displayed()
        text = tip.text
        group = "PE" if slot <= 20 else "PES1" if slot <= 40 else "PES2"
        assert f"slot {slot}   group {group}   step 40" in text
        row = rows[slot]
        for name, key in (("x", "x"), ("y", "y"), ("z", "z"), ("u", "ux"), ("v", "uy"), ("w", "uz")):
            assert f"{name} = {row[key]}\n" in text + "\n", (name, row[key], text)


def test_exact_text_of_hard_values(browser, run, tmp_path):
    """The page's 21-digit text of 80-bit values, against numpy's correctly
    rounded printing."""
    open_page(browser, export(run, tmp_path / "values.html", "--steps", "0:0"))
    info = np.finfo(LD)
    values = np.array([0, -0.0, 1, -1, LD(1) / 3, LD("0.1"), info.max, -info.max, info.tiny, info.tiny / 2,
                       info.smallest_subnormal, LD(2) ** 64 + 1, LD("1e-4000"), LD("123456789012345678901234"),
                       LD(5) * LD(10) ** 20 + LD("0.5"), np.inf, -np.inf, np.nan], LD)
    raw = np.ascontiguousarray(values).view(np.uint8).reshape(len(values), -1)[:, :10]
    got = browser.execute_script("return arguments[0].map(b => morvane1Player.ext80Text(b, 0))", raw.tolist())
    for v, text in zip(values, got):
        if np.isnan(v):
            assert text == "nan"
        elif np.isinf(v):
            assert text == ("-inf" if v < 0 else "inf")
        else:
            assert text == np.format_float_scientific(v, precision=20, unique=False, exp_digits=2), v


def test_a_hostile_name_shows_as_text_and_runs_no_script(browser, run, tmp_path):
    name = "<img src=x onerror=alert(1)>.mrvh"
    hostile = tmp_path / name
    hostile.write_bytes(run.read_bytes())
    for page in (export(hostile, tmp_path / "hostile.html"),):
        open_page(browser, page)
        time.sleep(0.3)
        with pytest.raises(NoAlertPresentException):
            browser.switch_to.alert.text
        assert browser.find_element(By.ID, "title").text == name
        assert browser.title == name + " \u2013 Morvane1"
        assert browser.execute_script("return document.querySelectorAll('img').length") == 0
    # Written from Python, with a title that would end the data block.
    evil = "</script><script>alert(2)</script>"
    morvane1.History(hostile).to_html(tmp_path / "py.html", title=evil)
    open_page(browser, tmp_path / "py.html")
    time.sleep(0.3)
    with pytest.raises(NoAlertPresentException):
        browser.switch_to.alert.text
    assert browser.find_element(By.ID, "title").text == evil
    assert browser.execute_script("return morvane1Player.frames") == len(morvane1.History(run))


def test_fits_a_phone(run, tmp_path):
    page = export(run, tmp_path / "phone.html")
    phone = web_browser.start(390, 844)
    try:
        open_page(phone, page)
        fit = phone.execute_script("""return [document.documentElement.scrollWidth, window.innerWidth,
            document.getElementById('view').clientWidth, document.getElementById('play').getBoundingClientRect().bottom]""")
        assert fit[0] <= fit[1] and fit[2] <= fit[1] and fit[2] > 300
        assert fit[3] < 844, "the controls are on the first screen"
    finally:
        web_browser.stop(phone)
