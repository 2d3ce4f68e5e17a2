#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and nothing when all are there.
# Safe to run again and again; `make test` runs it first.
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkg-config
  libgtest-dev libgmock-dev
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins libssl-dev openssl zlib1g-dev libfontconfig-dev
  xvfb xauth dbus dbus-x11 xdotool poppler-utils libxcb1-dev
  # The desktop services of the end-to-end tests: the Xfce panel's tray, dunst, the settings
  # portal over dconf, and the accessibility bus with the screen readers' Python bindings.
  xfce4-panel dunst xdg-desktop-portal xdg-desktop-portal-gtk dconf-service dconf-gsettings-backend
  gsettings-desktop-schemas libglib2.0-bin at-spi2-core python3-pyatspi
  clang-14 libclang-rt-14-dev clang-format-14 clang-tidy-22
  tzdata locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

# Node.js and npm install the real agents for the end-to-end tests; any installed copy will do.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A decimal-comma locale, so the fixed-English formatters can be tested under one.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [ -f /etc/locale.gen ]; then
    $sudo sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen >/dev/null || echo "warning: could not generate de_DE.UTF-8" >&2
  fi
fi
