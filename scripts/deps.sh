#!/usr/bin/env bash
# Installs the Debian packages a script needs, once: quiet when everything is
# already there.
#
#   scripts/deps.sh [--build | --test | --windows] [PACKAGE...]
#
# --build: what building the three flavours needs (scripts/run, scripts/package);
# --test (the default): that, the reader's fuzzer (clang) and the page's test in
# a real browser (chromium, node, and its puppeteer-core pinned by its lockfile);
# --windows: the build's, and Wine with its 32-bit half (scripts/test-windows).
# Packages named as arguments are installed with them (scripts/test-flightgear:
# FlightGear and its display).
set -euo pipefail
cd "$(dirname "$0")/.."
program=scripts/deps.sh

build=(
    cmake ninja-build g++ g++-multilib     # dev and i386 flavours
    g++-mingw-w64-i686 binutils-mingw-w64-i686  # the deliverables
    qemu-user                              # runs the i386 flavour
    googletest libgtest-dev                # GoogleTest: sources for i386, prebuilt for dev
    pkg-config libcairo2-dev libpng-dev libimagequant-dev # artwork and the stand-in host's drawing
    fonts-dejavu-core fonts-dseg               # legends and readouts
    zlib1g-dev lib32z1-dev                     # the replay reads gzipped recordings (dev and i386)
    nlohmann-json3-dev                         # JSON: the recordings read, the summaries and reports written
    libboost-dev                               # the panel's web server: Boost.Beast (standin panel ... serve)
    libqrencode-dev                            # serve --lan: the tablet's address as a QR code
    libcpp-httplib-dev                         # the server tests' HTTP client
    python3                                    # scripts/package writes the release's zip
)
test_only=(
    clang libclang-rt-14-dev                   # the file reader's fuzz target (libFuzzer)
    chromium nodejs                            # the page's test in a real browser (puppeteer-core)
)
windows_only=(
    wine wine32 wine64                         # the deliverables under Wine's loader, install.bat under its cmd
)

group=test
case ${1:-} in
    -h | --help)
        sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    --build | --test | --windows) group=${1#--}; shift ;;
    -*) echo "$program: unknown argument '$1'" >&2; echo "usage: $program [--build | --test | --windows] [PACKAGE...]" >&2; exit 2 ;;
esac

packages=("${build[@]}")
[[ $group == test ]] && packages+=("${test_only[@]}")
[[ $group == windows ]] && packages+=("${windows_only[@]}")
packages+=("$@")

sudo=""
((EUID == 0)) || sudo=sudo
# wine32 is a package of the i386 architecture.
if [[ $group == windows ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "Adding the i386 architecture (for wine32)"
    $sudo dpkg --add-architecture i386
    need_update=1
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$p")
done
# Debian's nodejs comes without npm; other builds of nodejs bring their own.
[[ $group != test ]] || command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]} > 0)); then
    echo "Installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
elif [[ -n ${need_update:-} ]]; then
    $sudo apt-get update -qq
fi

# puppeteer-core drives Debian's chromium; it never downloads a browser, and
# no install script runs. Installed again only when the lockfile changed.
browser_tests=tests/browser
if [[ $group == test ]] && [[ ! -f $browser_tests/node_modules/.package-lock.json ||
      $browser_tests/package-lock.json -nt $browser_tests/node_modules/.package-lock.json ]]; then
    echo "Installing the browser test's packages (npm ci in $browser_tests)"
    (cd "$browser_tests" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi
