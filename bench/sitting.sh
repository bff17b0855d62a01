#!/bin/bash
# Every figure of the goals table in bench/README.md, one benchmark after
# another in one sitting, each headed by the time and the load average, so
# that the whole table comes from one state of the machine.
#
#   DISPLAY=:87 bash bench/sitting.sh [build folder] [cores] > build/bench/sitting.txt
#
# The build folder (build/bench unless given) is a Release build with the
# benchmarks and the tests (the fake backend); the cores (6,7 unless given)
# should be idle. DISPLAY names a running X server (Xvfb) for the rows taken
# under xcb; the offscreen rows ignore it. MARVA_PROGRAM names the program
# the start-up rows start (the build folder's unless given; for the program
# as scripts/run.sh builds it, a build with -DMARVA_SHARED_LIBS=OFF).
set -u
build=${1:-build/bench}
cores=${2:-6,7}
bin=$build/bench
program=${MARVA_PROGRAM:-$build/src/app/marva}
if [ -z "${DISPLAY:-}" ]; then
    echo "DISPLAY must name an X server (for example Xvfb :87)" >&2
    exit 2
fi
for b in bench_startup bench_bare_window bench_sign_in bench_idle_cpu bench_ventas_list bench_productos_list \
    bench_pos_catalog bench_json_decode bench_report_pdf; do
    if [ ! -x "$bin/$b" ]; then
        echo "missing $bin/$b: build it first (bench/README.md)" >&2
        exit 2
    fi
done
if [ ! -x "$program" ]; then
    echo "missing $program: build it first (bench/README.md)" >&2
    exit 2
fi

stamp() { echo "=== $* | $(date -u +%H:%M:%S) UTC | load $(cut -d' ' -f1-3 /proc/loadavg)"; }
run() { taskset -c "$cores" "$@" || echo "!!! failed: $*"; }

stamp "start-up, offscreen"
env -u DISPLAY QT_QPA_PLATFORM=offscreen taskset -c "$cores" "$bin/bench_startup" "$program" 21 \
    || echo "!!! failed: start-up, offscreen"
stamp "start-up, xcb"
run "$bin/bench_startup" "$program" 21
stamp "sign-in to the home, xcb"
run "$bin/bench_sign_in" 21
stamp "idle windows, xcb"
run "$bin/bench_idle_cpu" 20 3
stamp "sales list"
QT_QPA_PLATFORM=offscreen run "$bin/bench_ventas_list" 31
stamp "product list and profit projection"
QT_QPA_PLATFORM=offscreen run "$bin/bench_productos_list" 31
stamp "point-of-sale catalogue"
QT_QPA_PLATFORM=offscreen run "$bin/bench_pos_catalog" 21
stamp "JSON"
run "$bin/bench_json_decode" 21
stamp "report PDFs"
QT_QPA_PLATFORM=offscreen run "$bin/bench_report_pdf" 7
stamp "end"
