#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again.
# Usage: tools/setup.sh [build|run|bench]
#   build: only what compiling the program needs, no test tools;
#   run: that and what tools/run.sh needs to run it under a private X server (Xvfb, a session
#   bus, ffmpeg for the screenshot);
#   bench: the test packages and the start-up benchmark's peer and window tool.
set -euo pipefail

# What configuring and compiling needs.
BUILD_PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git
  # The linker: mold links the large sanitised test programs several times faster than gold.
  mold
  juce-modules-source libfreetype-dev libfontconfig-dev libx11-dev libxrandr-dev libxinerama-dev
  libxcursor-dev libxext-dev libasound2-dev libjack-jackd2-dev libcurl4-openssl-dev
  libpng-dev libjpeg-dev libflac-dev libogg-dev libvorbis-dev
  libxml2-dev libxslt1-dev libsqlite3-dev libcrypto++-dev libminizip-dev
  zlib1g-dev libexempi-dev rapidjson-dev libsoundtouch-dev libresample1-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev
  libicu-dev libsecret-1-dev libglib2.0-dev uuid-dev libssl-dev
  # The store's web view: JUCE's WebKitGTK browser needs the headers to build and the
  # unversioned libgtk-3.so and libwebkit2gtk-4.0.so (only the -dev packages have them) to run.
  libgtk-3-dev libwebkit2gtk-4.0-dev
)
# What the tests add: the tools that judge output, the test libraries, the display and bus.
TEST_PACKAGES=(
  sqlite3 soundstretch ffmpeg sox libxml2-utils
  # The updater's tests make Ogg Vorbis payloads and judge their decoding with these.
  vorbis-tools
  libgtest-dev libgmock-dev libbenchmark-dev time xvfb xauth fonts-dejavu-core dbus gnome-keyring
  locales libimage-exiftool-perl openssl
  # The installed program's desktop entry is checked with desktop-file-validate.
  desktop-file-utils
  # The cue-sheet test renders the report in a real browser, headless.
  chromium
  # The second-start test drives a page process of the program through its pipes.
  python3
  # The menu test drives the program with real X input, with and without a window manager.
  xdotool x11-utils openbox
  # Only the fuzz build (tools/fuzz.sh) uses these: clang with libFuzzer.
  clang-14 libfuzzer-14-dev
)

# Only the start-up benchmark (bench_startup) uses these: the peer it is timed against and the
# tool that sees a window mapped.
BENCHMARK_PACKAGES=(audacity xdotool)

# What running the program without a desktop adds.
RUN_PACKAGES=(xvfb xauth dbus ffmpeg fonts-dejavu-core libgtk-3-dev libwebkit2gtk-4.0-dev)

PACKAGES=("${BUILD_PACKAGES[@]}")
case "${1:-}" in
  build) ;;
  run) PACKAGES+=("${RUN_PACKAGES[@]}") ;;
  bench) PACKAGES+=("${TEST_PACKAGES[@]}" "${BENCHMARK_PACKAGES[@]}") ;;
  *) PACKAGES+=("${TEST_PACKAGES[@]}") ;;
esac

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# A locale that writes a decimal comma: the tests check that project files are written and read
# the same under it. Without it that test is skipped.
ensure_comma_locale() {
  if ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$'; then
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "setup: could not make the de_DE.UTF-8 locale"
  fi
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
else
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if [ -z "${1:-}" ]; then ensure_comma_locale; fi
