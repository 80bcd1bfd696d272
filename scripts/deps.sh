#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, once, and the
# browser test's puppeteer-core pinned by its lockfile: quiet when everything
# is already there. Packages named as arguments are installed with them
# (scripts/test-flightgear: FlightGear and its display).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake ninja-build g++ g++-multilib     # dev and i386 flavours
    g++-mingw-w64-i686 binutils-mingw-w64-i686  # the deliverables
    qemu-user                              # runs the i386 flavour
    googletest libgtest-dev                # GoogleTest: sources for i386, prebuilt for dev
    pkg-config libcairo2-dev libpng-dev libimagequant-dev # artwork and the stand-in host's drawing
    fonts-dejavu-core fonts-dseg               # legends and readouts
    zlib1g-dev lib32z1-dev                     # the replay reads gzipped recordings (dev and i386)
    clang libclang-rt-14-dev                   # the file reader's fuzz target (libFuzzer)
    libboost-dev                               # the panel's web server: Boost.Beast (standin panel ... serve)
    libqrencode-dev                            # serve --lan: the tablet's address as a QR code
    libcpp-httplib-dev                         # the server tests' HTTP client
    chromium nodejs                            # its test in a real browser (puppeteer-core)
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$p")
done
# Debian's nodejs comes without npm; other builds of nodejs bring their own.
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]} > 0)); then
    echo "Installing ${missing[*]}"
    sudo=""
    ((EUID == 0)) || sudo=sudo
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# puppeteer-core drives Debian's chromium; it never downloads a browser, and
# no install script runs. Installed again only when the lockfile changed.
browser_tests=tests/browser
if [[ ! -f $browser_tests/node_modules/.package-lock.json ||
      $browser_tests/package-lock.json -nt $browser_tests/node_modules/.package-lock.json ]]; then
    echo "Installing the browser test's packages (npm ci in $browser_tests)"
    (cd "$browser_tests" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi
