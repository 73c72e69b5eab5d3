#!/bin/sh
# The source distribution builds and works: the checkout's tracked files are
# copied to a clean folder, `python3 -m build --sdist` makes the tarball
# there, pip installs it (--no-build-isolation: Debian's setuptools, no
# index) into a fresh virtual environment that sees Debian's numpy, and the
# installed package passes a few of the module's test files, imported from
# the environment.
#   sdist_check.sh <source folder> <work folder> <python>
# Skipped (exit 77) outside a git checkout. The compiler goes through ccache
# when there is one, with paths relative to the work folder, so that later
# runs reuse the objects.
set -eu
src=$1 work=$2 py=$3
git -C "$src" rev-parse --git-dir >/dev/null 2>&1 || { echo "not a git checkout: skipped"; exit 77; }
rm -rf "$work"
mkdir -p "$work/checkout" "$work/tmp"
(cd "$src" && git ls-files -z | xargs -0 cp --parents -t "$work/checkout")
(cd "$work/checkout" && "$py" -m build --sdist --no-isolation --outdir "$work/dist" >"$work/build.log" 2>&1) ||
  { cat "$work/build.log"; exit 1; }
sdist=$(ls "$work"/dist/morvane1-*.tar.gz)
for f in CMakeLists.txt setup.py pyproject.toml COPYING src/history/history_file.cpp src/cli/CMakeLists.txt \
         data/CMakeLists.txt cmake/web_player_assets.cmake src/analysis/web/player.js python/module.cpp \
         python/morvane1/__init__.py python/morvane1/_web.py; do
  tar tzf "$sdist" | grep -q "^morvane1-[0-9.]*/$f\$" || { echo "missing from the sdist: $f"; exit 1; }
done
"$py" -m venv --system-site-packages "$work/venv"
launcher=""
command -v ccache >/dev/null && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
TMPDIR="$work/tmp" CCACHE_BASEDIR="$work/tmp" CCACHE_NOHASHDIR=1 CMAKE_ARGS="$launcher" \
  "$work/venv/bin/pip" install --no-build-isolation --no-index "$sdist" >"$work/pip.log" 2>&1 ||
  { tail -50 "$work/pip.log"; exit 1; }
cd "$work"
env -u PYTHONPATH "$work/venv/bin/python" -c "
import pathlib, sys, morvane1
where = pathlib.Path(morvane1.__file__).resolve()
assert where.is_relative_to(pathlib.Path(sys.prefix).resolve()), where
print('installed', morvane1.__version__, 'at', where.parent)"
env -u PYTHONPATH "$work/venv/bin/python" -B -m pytest -q -p no:cacheprovider \
  "$src/tests/python/test_package.py" "$src/tests/python/test_faults.py" "$src/tests/python/test_history_mapping.py"
