# Debian packages the build, the tests and the program need (scripts/package
# installs what the Debian package build needs itself). Sourced by
# scripts/run and scripts/test; installs only what is missing.
MORVANE1_PACKAGES="cmake ninja-build g++ qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev xvfb xauth openbox x11-utils fonts-dejavu-core libsqlite3-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev pybind11-dev python3-dev python3-numpy python3-pytest ccache libmpfr-dev libgmp-dev python3-distributed python3-pandas python3-matplotlib python3-xarray python3-ase python3-setuptools ffmpeg desktop-file-utils appstream libxml2-utils man-db dpkg-dev gzip file xdg-utils libglib2.0-bin strace chromium chromium-driver python3-selenium python3-nbclient python3-ipykernel python3-build python3-netcdf4 libjs-three poppler-utils"

morvane1_install_deps() {
    local missing=()
    for p in $MORVANE1_PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        if [ "$(id -u)" -ne 0 ]; then
            if ! command -v sudo >/dev/null; then
                echo "Missing packages; as root run: apt-get install ${missing[*]}" >&2
                return 1
            fi
            sudo="sudo"
        fi
        $sudo apt-get update -q
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}
