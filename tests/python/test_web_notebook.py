"""A history in a notebook: executed with nbclient, the History's summary
holds a small player and History.show() the full one; the player, put into
a page as the notebook shows it, plays in headless Chromium inside its
sandboxed frame."""
import html
import os
import time

import pytest

import morvane1
from sample_states import cli, lattice

nbformat = pytest.importorskip("nbformat")
nbclient = pytest.importorskip("nbclient")
pytest.importorskip("ipykernel")


@pytest.fixture(scope="module")
def run(tmp_path_factory):
    folder = tmp_path_factory.mktemp("nb")
    lattice().save(folder / "in.mrv1")
    done = cli("run", folder / "in.mrv1", folder / "out.mrv1", "--steps", 30, "--every", 3,
               "--history", folder / "run.mrvh")
    assert done.returncode == 0, done.stderr
    return folder / "run.mrvh"


def html_outputs(cell):
    return [o["data"]["text/html"] for o in cell.outputs if "data" in o and "text/html" in o["data"]]


def test_notebook_shows_the_player(run, tmp_path):
    nb = nbformat.v4.new_notebook()
    package = os.path.dirname(os.path.dirname(os.path.abspath(morvane1.__file__)))
    nb.cells = [nbformat.v4.new_code_cell(f"import sys\nsys.path.insert(0, {package!r})\nimport morvane1\n"
                                          f"h = morvane1.History({str(run)!r})\nh"),
                nbformat.v4.new_code_cell("h.show(every=2, title='shown')")]
    nbclient.NotebookClient(nb, timeout=120, kernel_name="python3", resources={"metadata": {"path": str(tmp_path)}}
                            ).execute()
    summary, = html_outputs(nb.cells[0])
    assert "morvane1.History" in summary and "<td>11</td>" in summary and "0 to 30" in summary
    assert 'class="morvane1-player" sandbox="allow-scripts"' in summary
    assert "data-morvane1-player=&quot;1&quot;" in summary
    assert "body class=&quot;compact&quot;" in summary  # the small player
    shown, = html_outputs(nb.cells[1])
    assert "data-morvane1-player=&quot;1&quot;" in shown and "body class=&quot;&quot;" in shown
    assert "&lt;h1 id=&quot;title&quot;&gt;shown&lt;/h1&gt;" in shown

    # The output as a notebook would show it: the frame's player plays.
    web_browser = pytest.importorskip("web_browser")
    if not os.path.exists(web_browser.CHROMIUM):
        pytest.skip("needs Debian's chromium and chromium-driver")
    from selenium.webdriver.common.by import By
    page = tmp_path / "output.html"
    page.write_text(f"<!DOCTYPE html><html><body>{summary}</body></html>")
    driver = web_browser.start()
    try:
        driver.get(page.as_uri())
        driver.switch_to.frame(driver.find_element(By.CSS_SELECTOR, "iframe.morvane1-player"))
        assert driver.find_element(By.ID, "label").text.startswith("step 0 ")
        assert driver.execute_script("return morvane1Player.frames") == 11
        driver.find_element(By.ID, "play").click()
        deadline = time.monotonic() + 10
        while driver.find_element(By.ID, "label").text.startswith("step 0 ") and time.monotonic() < deadline:
            time.sleep(0.05)
        assert not driver.find_element(By.ID, "label").text.startswith("step 0 ")
    finally:
        web_browser.stop(driver)


def test_summary_of_a_long_history_strides_its_player(tmp_path):
    """Above the summary's limit the small player shows every s-th snapshot
    and the last, and says so; show() and to_html() keep them all."""
    s = lattice()
    with morvane1.History(tmp_path / "long.mrvh", mode="w") as h:
        for k in range(450):
            s.step_counter = k
            h.append(s)
    h = morvane1.History(tmp_path / "long.mrvh")
    summary = h._repr_html_()
    assert "The player shows 151 of the 450 snapshots" in summary
    info = h.to_html(tmp_path / "all.html", steps=slice(0, 450))
    assert info["frames"] == 450 and info["stride"] == 1 and info["message"] == ""
    page = (tmp_path / "all.html").read_text()
    assert page.startswith("<!DOCTYPE html>") and "data-morvane1-player" in page
    assert html.escape("long.mrvh") in page
    # A page strided for its limit warns with the page's message.
    from morvane1 import _web
    with pytest.warns(UserWarning, match="every 5. of them and the last"):
        _, info = _web.web_page(h, h.steps(), tmp_path / "few.html", max_frames=100)
    assert info["stride"] == 5 and info["frames"] == 91
    # A slice with a stride in step numbers is the page's list of steps.
    info = h[10:100:30].to_html(tmp_path / "some.html")
    assert info["frames"] == 3
