#!/usr/bin/env bash
# What the open window costs the whole process, in CPU time per second of audio, on a virtual X server
# (Xvfb, whose GLX is Mesa's software rasteriser), in a throw-away HOME:
#  - tovrin2_window_bench: the editor in a small host of its own, a 100-point cubic envelope playing with
#    the levels showing, OpenGL setting off and on; then the idle window, the audio alone and an empty
#    window of the framework's (the floor of any window on the display), each with its message thread's share;
#  - the same on a display that names its refresh rate, as a desktop's does (Xorg's dummy driver at 60 Hz,
#    with the work area a window manager would announce): the framework wakes each window at that rate,
#    and at 100 Hz on a display that names none, as Xvfb;
#  - the Standalone application ("Init"), OpenGL setting off and on, its CPU time read from /proc/<pid>/stat:
#    the whole process, its message thread (which paints the window) and how many threads it runs (a
#    software rasteriser would add its own). Its sound goes to ALSA's null device, which takes audio as
#    fast as it comes: the audio thread then runs flat out, so the whole-process figure is the audio
#    thread's more than the window's; the host above plays at the pace of real time.
# Usage: scripts/window-cpu.sh [seconds per case, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
warm_up=5

scripts/setup.sh xserver-xorg-core xserver-xorg-video-dummy x11-utils
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target tovrin2_window_bench Tovrin2_Standalone

home="$(mktemp -d)"
xvfb_pid=""
xorg_pid=""
cleanup() {
    for pid in "$xvfb_pid" "$xorg_pid"; do
        if [ -n "$pid" ]; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$home"
}
trap cleanup EXIT

# The sound goes nowhere.
printf 'pcm.!default { type null }\n' >"$home/.asoundrc"

# A display of our own, on the first free number from 90.
free_display() {
    local number=90
    while [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ]; do
        number=$((number + 1))
    done
    echo "$number"
}
wait_for_display() {
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$1" ] && return 0
        sleep 0.1
    done
    return 1
}
display="$(free_display)"
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
wait_for_display "$display"

export HOME="$home" XDG_CONFIG_HOME="$home/.config" DISPLAY=":$display"

echo "== the window in a test host (100 cubic points, levels showing), on Xvfb (no refresh rate named)"
build/bench/tovrin2_window_bench "$seconds"

desktop="$(free_display)"
cat >"$home/dummy.conf" <<'CONF'
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 28.0-80.0
    VertRefresh 48.0-75.0
    Modeline "1920x1080_60" 173.00 1920 2048 2248 2576 1080 1083 1088 1120 -hsync +vsync
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1920x1080_60"
    EndSubSection
EndSection
CONF
Xorg ":$desktop" -config "$home/dummy.conf" -noreset -nolisten tcp -logfile "$home/xorg.log" >/dev/null 2>&1 &
xorg_pid=$!
if wait_for_display "$desktop" && DISPLAY=":$desktop" xprop -root -f _NET_WORKAREA 32c \
    -set _NET_WORKAREA "0, 0, 1920, 1080" 2>/dev/null; then
    echo "== the same on a display at 60 Hz (Xorg's dummy driver, a work area as a window manager sets)"
    DISPLAY=":$desktop" build/bench/tovrin2_window_bench "$seconds"
else
    echo "== (no display at 60 Hz: Xorg with the dummy driver did not start here)"
fi
kill "$xorg_pid" 2>/dev/null || true
wait "$xorg_pid" 2>/dev/null || true
xorg_pid=""

# CPU ticks (user + system) of a process or thread; the name in the second field may hold spaces.
cpu_ticks() {
    sed 's/^.*) //' "$1" | awk '{ print $12 + $13 }'
}

standalone="build/Tovrin2_artefacts/Release/Standalone/Tovrin 2"
settings="$XDG_CONFIG_HOME/Varkel Audio/Tovrin 2/Tovrin 2.settings"
ticks_per_second="$(getconf CLK_TCK)"

echo "== the Standalone application (\"Init\", ALSA null device)"
for opengl in 0 1; do
    mkdir -p "$(dirname "$settings")"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="openGL" val="%s"/>\n</PROPERTIES>\n' \
        "$opengl" >"$settings"
    "$standalone" >/dev/null 2>&1 &
    pid=$!
    sleep "$warm_up"
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "the Standalone exited during its first $warm_up s" >&2
        exit 1
    fi
    before="$(cpu_ticks "/proc/$pid/stat")"
    window_before="$(cpu_ticks "/proc/$pid/task/$pid/stat")"
    start="$(date +%s.%N)"
    sleep "$seconds"
    after="$(cpu_ticks "/proc/$pid/stat")"
    window_after="$(cpu_ticks "/proc/$pid/task/$pid/stat")"
    end="$(date +%s.%N)"
    threads="$(ls "/proc/$pid/task" | wc -l)"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v t0="$before" -v t1="$after" -v w0="$window_before" -v w1="$window_after" -v s0="$start" \
        -v s1="$end" -v hz="$ticks_per_second" -v gl="$opengl" -v threads="$threads" \
        'BEGIN { printf "%-58s %6.2f %% of a core, message thread %.2f %%   (%d threads)\n", \
                 "Standalone, OpenGL setting " (gl ? "on" : "off"), 100 * (t1 - t0) / hz / (s1 - s0), \
                 100 * (w1 - w0) / hz / (s1 - s0), threads }'
done
