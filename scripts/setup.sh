#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent: installed packages are skipped; apt-get update runs once, only
# when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config lld clang-format ccache
  qt6-base-dev qt6-base-dev-tools qt6-pdf-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev
  qt6-l10n-tools libqt6svg6 qt6-qpa-plugins qt6-translations-l10n
  qt6-webengine-dev
  qcoro-qt6-dev qtkeychain-qt6-dev
  nlohmann-json3-dev libcpp-httplib-dev libbrotli-dev libssl-dev
  libxlsxwriter-dev libzint-dev libheif-dev zlib1g-dev qt6-image-formats-plugins
  ca-certificates openssl tzdata
  fonts-liberation2 fonts-noto-core fonts-noto-color-emoji fonts-material-design-icons-iconfont
  xvfb xauth
  cups cups-client poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Instalando paquetes: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
