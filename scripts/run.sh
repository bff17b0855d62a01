#!/usr/bin/env bash
# Installs what is missing, builds and starts the program. Without
# MARVA_API_URL or --api-url it starts the bundled demo backend on loopback
# and points the program at it (company id "demo"; sign in as "admin" /
# "admin123" or "cajero" / "cajero123").
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=build/run

# The packages are checked again only when the list of them changed, and
# CMake is configured only once: Ninja re-runs it when a CMakeLists changes.
setup_stamp="$BUILD/.setup-$(sha256sum scripts/setup.sh | cut -c1-16)"
if [ ! -e "$setup_stamp" ]; then
  bash scripts/setup.sh
  mkdir -p "$BUILD" && rm -f "$BUILD"/.setup-* && touch "$setup_stamp"
fi
# The program holds its layers itself (no shared layers of its own to load
# and relocate at start); the test build keeps them shared.
source scripts/ccache-env.sh
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja "${MARVA_LAUNCHER[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARVA_BUILD_TESTS=ON -DMARVA_SHARED_LIBS=OFF >/dev/null
fi
cmake --build "$BUILD" --target marva marva-demo-backend -- -j"$(nproc)" | grep -vE '^\[[0-9]+/[0-9]+\]|^ninja: no work to do' || true
cmake --build "$BUILD" --target marva marva-demo-backend >/dev/null

# "--api-url URL" (or "--api-url=URL") names a real backend, as MARVA_API_URL does.
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[$i]}" in
    --api-url=*) export MARVA_API_URL="${args[$i]#--api-url=}" ;;
    --api-url) [ $((i + 1)) -lt ${#args[@]} ] && export MARVA_API_URL="${args[$((i + 1))]}" ;;
  esac
done

demo_pid=""
cleanup() { [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null || true; }
trap cleanup EXIT

if [ -z "${MARVA_API_URL:-}" ]; then
  port_file=$(mktemp)
  "$BUILD/tests/support/marva-demo-backend" --port "${MARVA_DEMO_PORT:-0}" --port-file "$port_file" &
  demo_pid=$!
  for _ in $(seq 1 100); do [ -s "$port_file" ] && break; sleep 0.05; done
  export MARVA_API_URL="http://127.0.0.1:$(cat "$port_file")"
  # The demo backend is the update host too, unless another one is named.
  export MARVA_UPDATE_URL="${MARVA_UPDATE_URL:-$MARVA_API_URL}"
  rm -f "$port_file"
  echo "Servidor de demostración en $MARVA_API_URL (empresa: demo, usuario: admin / admin123)"
  # The demo's own phone-verification page (no SMS is sent; its code is 123456).
  export MARVA_SMS_PAGE_URL="${MARVA_SMS_PAGE_URL:-$MARVA_API_URL/firebase_sms_bridge.html}"
fi

# The browser of the phone-verification window refuses to start its sandbox
# as root (a container, a CI machine): there it runs without one.
if [ "$(id -u)" -eq 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "No hay pantalla: se abre la ventana dentro de Xvfb (xvfb-run)."
  xvfb-run -a -s "-screen 0 1366x768x24" "$BUILD/src/app/marva" "$@"
else
  "$BUILD/src/app/marva" "$@"
fi
