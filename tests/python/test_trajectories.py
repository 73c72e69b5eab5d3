"""A history for the analysis libraries: xarray (eager and lazy), pandas and
extended XYZ (read back by ASE, and by numpy's correctly rounded reader to
the exact ten bytes); the command line's export writes the same XYZ bytes."""
import numpy as np
import pytest

import morvane1
from sample_states import LD, cli, lattice, value_bytes

xr = pytest.importorskip("xarray")
pd = pytest.importorskip("pandas")
PARAMETERS = ("dt", "A1", "B1", "A2", "B2", "C2", "D2", "A3", "B3", "C3", "D3")


@pytest.fixture(scope="module")
def run(tmp_path_factory):
    """A run recorded by the command line: a lattice without slot 7, with an
    odd dt, 9 steps, a snapshot every 3rd, Rovozivu and cool."""
    folder = tmp_path_factory.mktemp("run")
    s = lattice()
    present = s.present_bytes.copy()
    present[6] = 0
    s.present_bytes = present
    s.dt = "0.0013"
    s.save(folder / "in.mrv1")
    done = cli("run", folder / "in.mrv1", folder / "out.mrv1", "--steps", 9, "--every", 3, "--rovozivu", "--cool",
               "--history", folder / "run.mrvh")
    assert done.returncode == 0, done.stderr
    return folder / "run.mrvh"


def same_bytes(a, b):
    return np.array_equal(value_bytes(np.asarray(a, LD)), value_bytes(np.asarray(b, LD)))


@pytest.mark.parametrize("lazy", [False, True])
def test_xarray_holds_the_exact_values(run, lazy):
    h = morvane1.History(run)
    ds = h.to_xarray(lazy=lazy)
    assert ds.pos.dims == ("step", "slot", "axis") and ds.pos.dtype == LD and ds.vel.dtype == LD
    assert list(ds.step.values) == [0, 3, 6, 9] and list(ds.slot.values) == list(range(1, 61))
    assert list(ds.axis.values) == ["x", "y", "z"]
    for i, snap in enumerate(h.values()):
        st = snap.state
        here = st.present
        assert same_bytes(ds.pos[i][here], st.pos[here]) and same_bytes(ds.vel[i][here], st.vel[here])
        assert np.isnan(ds.pos[i][~here]).all() and np.isnan(ds.vel[i][~here]).all()  # slot 7
        assert (ds.present[i].values == st.present).all()
        assert dict(zip(ds.switch.values, ds.switches[i].values)) == snap.switches
        assert same_bytes(ds.time[i], st.time)
        for p in PARAMETERS:
            assert same_bytes(ds[p][i], getattr(st, p))
    assert ds.attrs["program"].startswith("morvane1 ") and ds.attrs["math"] and ds.attrs["format"]
    assert same_bytes(ds.attrs["dt"], LD("0.0013")) and ds.attrs["created_at"] == h.created_at
    # a part of a lazy Dataset reads only that part, and gives the same values
    part = ds.pos.isel(step=slice(1, 3), slot=[0, 59], axis=2)
    assert same_bytes(part, np.stack([h[3].state.pos[[0, 59], 2], h[6].state.pos[[0, 59], 2]]))
    assert ds.sel(step=6).vel.sel(slot=60, axis="y").values == h[6].state.vel[59, 1]


def test_xarray_of_some_slots_and_steps(run):
    h = morvane1.History(run)
    for ds in (h.to_xarray(slots=[60, 1], steps=[9, 3]), h[3:10:6].to_xarray(slots=[60, 1]),
               h.to_xarray(slots=[60, 1], steps=slice(3, None, 6), lazy=True)):
        assert list(ds.slot.values) == [60, 1] and sorted(ds.step.values) == [3, 9]
        for step in (3, 9):
            assert same_bytes(ds.pos.sel(step=step), h[step].state.pos[[59, 0]])
    for bad, error in [([0], ValueError), ([61], ValueError), ([True], TypeError), (["1"], TypeError)]:
        with pytest.raises(error):
            h.to_xarray(slots=bad)
    with pytest.raises(KeyError):
        h.to_xarray(steps=[4])


def test_pandas_long_table(run):
    h = morvane1.History(run)
    df = h.to_pandas()
    assert list(df.columns) == ["step", "time", "slot", "group", "present", "x", "y", "z", "u", "v", "w"]
    assert len(df) == 4 * 59 and 7 not in set(df.slot) and df.present.all()  # slot 7 is absent
    assert all(df[c].dtype == LD for c in ["time", *"xyzuvw"])
    for step, rows in df.groupby("step"):
        st = h[step].state
        keep = np.flatnonzero(st.present)
        assert list(rows.slot) == list(keep + 1)
        assert same_bytes(rows[["x", "y", "z"]].to_numpy(LD), st.pos[keep])
        assert same_bytes(rows[["u", "v", "w"]].to_numpy(LD), st.vel[keep])
    some = h[6:].to_pandas(slots=[1, 7, 60])
    assert list(some.step) == [6, 6, 9, 9] and list(some.slot) == [1, 60, 1, 60]
    every = h[6:].to_pandas(slots=[1, 7, 60], absent=True, dtype="float64")
    assert list(every.slot) == [1, 7, 60] * 2 and list(every.present) == [True, False, True] * 2
    assert every[~every.present][list("xyzuvw")].isna().all().all()
    assert list(every.group.astype(str)) == ["PE", "PE", "PES2"] * 2


def test_float64_is_what_pandas_aggregates(run):
    h = morvane1.History(run)
    df = h.to_pandas(dtype="float64")
    assert all(df[c].dtype == np.float64 for c in ["time", *"xyzuvw"]) and "float64" in df.attrs["dtype"]
    assert df.group.dtype == "category" and list(df.group.cat.categories) == ["PE", "PES1", "PES2"]
    exact = h.to_pandas()
    assert np.array_equal(df.x.to_numpy(), exact.x.to_numpy().astype(np.float64))  # rounded once
    last = h.last().state
    for group, rows in [("PE", slice(0, 20)), ("PES1", slice(20, 40)), ("PES2", slice(40, 60))]:
        keep = last.present[rows]
        want = last.pos[rows][keep].astype(np.float64)[:, 0]
        got = df[df.step == 9].groupby("group").x.mean()[group]
        assert got == pytest.approx(want.mean(), rel=1e-15)
    means = df.groupby("group")[["x", "y"]].mean()
    assert means.shape == (3, 2) and np.isfinite(means.to_numpy()).all()
    table = df.pivot_table(index="step", columns="group", values="x", aggfunc="mean")
    assert table.shape == (4, 3)
    assert df.groupby("group").x.std().notna().all() and df.groupby("slot").x.rolling(2).mean().dtype == np.float64


def test_groups_absent_slots_and_descriptions_in_the_dataset(run):
    h = morvane1.History(run)
    for dtype, real in [("longdouble", LD), ("float64", np.float64)]:
        ds = h.to_xarray(dtype=dtype)
        assert ds.pos.dtype == real and ds.dt.dtype == real and ds.time.dtype == real and dtype in ds.attrs["dtype"]
        assert list(ds.group.values) == ["PE"] * 20 + ["PES1"] * 20 + ["PES2"] * 20
        assert ds.group.dims == ("slot",)
        assert bool(ds.pos.sel(slot=7).isnull().all()) and not bool(ds.pos.sel(slot=8).isnull().any())
        last = h.last().state
        want = last.pos[last.present].astype(np.float64).mean(axis=0)
        assert np.allclose(ds.pos.isel(step=-1).mean("slot").astype(np.float64), want, rtol=1e-15, atol=0)
        for name in ("pos", "vel", "time", "dt", "present", "group"):
            assert ds[name].attrs["long_name"], name
        assert ds.pos.attrs["units"] == "model length" and ds.time.attrs["units"] == "model time"
    by_group = ds.pos.groupby("group").mean()
    assert by_group.sizes["group"] == 3 and np.isfinite(by_group.values).all()


def test_time_is_the_elapsed_time_and_an_index(tmp_path):
    """Steps 0..4 with dt 0.25, then 4..8 with dt 0.125, a snapshot every 2nd step."""
    s = morvane1.square("0.25")
    with morvane1.History(tmp_path / "dt.mrvh", mode="w") as w:
        s.step(4, history=w, every=2)
        s.dt = "0.125"
        w.append(s, drop_later=True)  # the run with the new dt starts at step 4
        s.step(4, history=w, every=2)
    h = morvane1.History(tmp_path / "dt.mrvh")
    assert h.steps() == [0, 2, 4, 6, 8]
    for dtype in ("longdouble", "float64"):
        ds = h.to_xarray(dtype=dtype)
        assert list(ds.time.values) == [0, 0.5, 1.0, 1.25, 1.5]
        assert list(h[4:].to_xarray(dtype=dtype).time.values) == [1.0, 1.25, 1.5]  # elapsed from step 0
    # in float64, time is an index
    assert int(ds.sel(time=1.25).step) == 6 and int(ds.sel(time=1.3, method="nearest").step) == 6
    assert list(ds.sel(time=slice(0.4, 1.1)).step.values) == [2, 4]
    assert list(ds.pos.sel(time=1.5, slot=1).values) == list(h[8].state.pos[0].astype(np.float64))
    assert list(h.to_pandas().drop_duplicates("step").time) == [0, 0.5, 1.0, 1.25, 1.5]


def read_extxyz(text):
    """[(comment, rows)] of an extended XYZ text, every real as longdouble
    through numpy's correctly rounded reader."""
    lines = text.splitlines()
    frames, i = [], 0
    while i < len(lines):
        n = int(lines[i])
        rows = [line.split() for line in lines[i + 2:i + 2 + n]]
        frames.append((lines[i + 1], rows))
        i += 2 + n
    return frames


def test_extxyz_is_exact_and_read_by_ase(run, tmp_path):
    ase_io = pytest.importorskip("ase.io")
    h = morvane1.History(run)
    out = tmp_path / "run.xyz"
    h.to_extxyz(out)
    text = out.read_text()
    frames = read_extxyz(text)
    assert len(frames) == 4
    for (comment, rows), snap in zip(frames, h.values()):
        st = snap.state
        keep = np.flatnonzero(st.present)
        assert f"step={snap.step} " in comment and 'switches="Rovozivu cool"' in comment
        assert comment.startswith("Properties=species:S:1:pos:R:3:momenta:R:3:masses:R:1:slot:I:1 ")
        values = dict(kv.split("=", 1) for kv in comment.split(" ") if kv.split("=")[0] in PARAMETERS)
        for p in PARAMETERS:
            assert len(values[p].split("e")[0].replace("-", "").replace(".", "")) == 21
            assert same_bytes(LD(values[p]), getattr(st, p))
        assert [int(r[8]) for r in rows] == list(keep + 1) and all(r[0] == "X" and r[7] == "1" for r in rows)
        numbers = np.array([[LD(v) for v in r[1:7]] for r in rows], LD)
        assert same_bytes(numbers[:, :3], st.pos[keep]) and same_bytes(numbers[:, 3:], st.vel[keep])

    atoms = ase_io.read(out, index=":", format="extxyz")
    assert len(atoms) == 4
    for a, snap, (comment, rows) in zip(atoms, h.values(), frames):
        keep = np.flatnonzero(snap.state.present)
        assert a.info["step"] == snap.step and a.info["switches"] == "Rovozivu cool"
        assert np.array_equal(a.arrays["slot"], keep + 1)
        # ASE reads doubles: the text's values rounded to double (which may
        # differ by one unit from the extended value rounded to double where
        # that value is a tie between two doubles)
        as_double = np.array([[float(v) for v in r[1:7]] for r in rows])
        assert np.array_equal(a.positions, as_double[:, :3])
        assert np.array_equal(a.get_velocities(), as_double[:, 3:]) and np.array_equal(a.get_masses(), np.ones(len(a)))
        assert np.allclose(a.get_velocities(), snap.state.vel[keep].astype(float), rtol=2**-52, atol=0)
        assert np.allclose(a.positions, snap.state.pos[keep].astype(float), rtol=2**-52, atol=0)
        assert abs(a.info["dt"] - float(snap.state.dt)) <= 2**-52 * abs(a.info["dt"])

    cli_out = tmp_path / "cli.xyz"
    done = cli("history", "export", run, cli_out, "--format", "xyz")
    assert done.returncode == 0, done.stderr
    assert cli_out.read_bytes() == out.read_bytes()
    h[3::6].to_extxyz(out, slots=[1, 2])
    done = cli("history", "export", run, cli_out, "--format", "xyz", "--from", 3, "--to", 3, "--slots", "1-2")
    assert done.returncode == 0, done.stderr
    assert out.read_bytes().startswith(cli_out.read_bytes()) and len(read_extxyz(out.read_text())) == 2
    assert cli("history", "export", run, cli_out, "--format", "pdb").returncode == 2


@pytest.mark.parametrize("engine,module", [("netcdf4", "netCDF4"), ("scipy", "scipy.io")])
def test_netcdf_in_float64_with_the_exact_values_as_text(run, tmp_path, engine, module):
    pytest.importorskip(module)
    h = morvane1.History(run)
    ds = h.to_xarray(dtype="float64")
    first = h.first().state
    for p in PARAMETERS:
        assert type(ds.attrs[p]) is np.float64 and ds.attrs[p] == np.float64(getattr(first, p))
        assert same_bytes(LD(ds.attrs[f"{p}_exact"]), getattr(first, p))
    ds.to_netcdf(tmp_path / "run.nc", engine=engine)
    with xr.open_dataset(tmp_path / "run.nc", engine=engine) as back:
        for name in ("pos", "vel", "dt", "present", "switches", "time"):
            assert back[name].dtype == ds[name].dtype, name
            assert np.array_equal(back[name].values, ds[name].values, equal_nan=name in ("pos", "vel")), name
        assert back.present.dtype == bool and list(back.group.values) == list(ds.group.values)
        assert back.pos.attrs["units"] == "model length" and back.attrs["dt_exact"] == ds.attrs["dt_exact"]
        assert np.isnan(back.pos.sel(slot=7)).all()
    exact = h.to_xarray()  # longdouble: its exact attributes say the same
    assert all(exact.attrs[f"{p}_exact"] == ds.attrs[f"{p}_exact"] for p in PARAMETERS)


def test_zarr_when_installed(run, tmp_path):
    pytest.importorskip("zarr")
    ds = morvane1.History(run).to_xarray(dtype="float64")
    ds.to_zarr(tmp_path / "run.zarr")
    back = xr.open_zarr(tmp_path / "run.zarr")
    assert np.array_equal(back.pos.values, ds.pos.values, equal_nan=True)


def test_a_dataset_works_inside_and_after_its_history(run):
    with morvane1.History(run) as h:
        loaded = h.to_xarray(slots=[60, 1], steps=[9, 0, 3])
        lazy = h.to_xarray(slots=[60, 1], lazy=True, dtype="float64")
        inside = lazy.vel.sum().values
        want = [h[k].state.pos[[59, 0]] for k in (9, 0, 3)]
    assert same_bytes(loaded.pos, np.stack(want))  # loaded: nothing more to read
    assert lazy.vel.sum().values == inside  # lazy: read through a reader of its own
    assert np.array_equal(lazy.pos.isel(step=[3, 0]).values, np.stack([want[0], want[1]]).astype(np.float64))
