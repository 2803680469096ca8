#!/usr/bin/env bash
# Checks the built Tovrin 2 LV2 in a real Ardour 7 session, headless (Dummy audio backend, no display):
#   - Ardour sees the second stereo input as a sidechain, and "add sidechain" feeds plug-in inputs 3/4;
#   - the envelope follows the session tempo on a plain stereo audio track: one cycle per eighth note,
#     starting on the grid from the bar line, at 90 bpm and at 140 bpm;
#   - the same on a track that also has a MIDI input. Ardour writes the time position into the plug-in's
#     MIDI-capable input only when the track has MIDI; on a plain audio track it reaches the plug-in only
#     through the input that takes the time position alone;
#   - audio triggering, in the LV2 and the VST3: a kick track playing a region from disk (kick-region.py,
#     hits at fixed session positions) feeds only the plug-in's sidechain, with a 5 ms lookahead saved with
#     the session and loaded again, and switched on after the load ("live"): Ardour takes the latency and
#     plays the main input that far ahead, and every restart in the exported output lies within 0.5 ms of
#     where Ardour puts its hit. Ardour 7.3 leaves the plug-in's latency out of what it plays ahead into a
#     sidechain, so there the hits arrive one lookahead late; the check prints that as a note and measures
#     from there (with a host that compensates the sidechain, from the hits themselves).
# Builds nothing. Exit 0: every check passed; 1: a check failed; 2: something this check needs is missing.
#
#   scripts/ardour/check-lv2.sh [BUILD_FOLDER]     (default: the checkout's build/)
#   TOVRIN_KEEP=1 scripts/ardour/check-lv2.sh ...  keeps the sessions, logs and WAVs
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
lv2_folder="$build/Tovrin2_artefacts/Release/LV2"
vst3_bundle="$build/Tovrin2_artefacts/Release/VST3/Tovrin 2.vst3"
vst3_scanner=/usr/lib/ardour7/ardour-vst3-scanner
# The kick part's hits (kick-region.py), in samples at 48 kHz; irregular on purpose.
kick_hits=(24000 62400 98400 148800)
# The sessions' 5 ms lookahead at 48 kHz.
lookahead_samples=240
seconds=4
attempts=4

missing=()
command -v ardour7-lua > /dev/null || missing+=("ardour7-lua (Debian package ardour)")
command -v python3 > /dev/null || missing+=("python3")
[ -f "$lv2_folder/Tovrin 2.lv2/manifest.ttl" ] || missing+=("the LV2 bundle in $lv2_folder (build target Tovrin2_LV2)")
[ -d "$vst3_bundle" ] || missing+=("the VST3 bundle $vst3_bundle (build target Tovrin2_VST3)")
[ -x "$vst3_scanner" ] || missing+=("$vst3_scanner (Debian package ardour)")
if [ ${#missing[@]} -gt 0 ]; then
    printf 'missing: %s\n' "${missing[@]}" >&2
    exit 2
fi

# Ardour writes its configuration into HOME; a throw-away one keeps the user's settings out of the result
# and the result out of the user's settings.
work="$(mktemp -d)"
if [ -n "${TOVRIN_KEEP:-}" ]; then
    echo "keeping $work"
else
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/home"
export HOME="$work/home"
# Only the bundle under test, so an installed copy of the plug-in cannot stand in for it.
LV2_PATH="$(cd "$lv2_folder" && pwd)"
export LV2_PATH
# Ardour finds VST3 bundles in ~/.vst3 and loads them from the index its scanner writes.
mkdir -p "$HOME/.vst3" "$HOME/.config/ardour7/scripts"
ln -s "$(cd "$vst3_bundle" && pwd)" "$HOME/.vst3/"
LD_LIBRARY_PATH=/usr/lib/ardour7 "$vst3_scanner" -q "$HOME/.vst3/Tovrin 2.vst3"

failures=0
report() { # OK(1/0) NAME DETAILS
    if [ "$1" = 1 ]; then echo "PASS $2: $3"; else echo "FAIL $2: $3"; failures=$((failures + 1)); fi
}

# Ardour 7.3 sometimes corrupts its heap around a scripted export and dies, with or without this plug-in.
# A run counts once it has printed its figures; a crash after that (while closing) is only mentioned.
run_session() { # NAME LUA-ARGS...
    run_script tempo-and-sidechain.lua "$@"
}

run_script() { # SCRIPT NAME LUA-ARGS...
    local script="$1" name="$2" log="$work/$2.log" attempt status
    shift 2
    for attempt in $(seq "$attempts"); do
        status=0
        # In a subshell that waits for Ardour (the "|| exit" keeps bash from exec-ing it), so the shell's own
        # "Aborted" notice lands in the log rather than among the results.
        (ardour7-lua "$here/$script" "$work/session-$name-$attempt" "$work/out" "$@" || exit $?) \
            > "$log" 2>&1 || status=$?
        if grep -q '^exported ' "$log"; then
            [ "$status" = 0 ] || echo "  (Ardour exited with $status while closing, after the export; its own fault)"
            return 0
        fi
        # Only Ardour's own crash (a signal) earns another attempt; a script that stopped on a failed check
        # or a missing piece fails at once.
        if [ "$status" -le 128 ]; then
            tail -n 20 "$log"
            return 1
        fi
        echo "  (attempt $attempt: Ardour died with signal $((status - 128)) before the export was done)"
    done
    tail -n 20 "$log"
    return 1
}

measure() { # NAME BPM LABEL
    local ok=0
    python3 "$here/measure-cycles.py" "$work/out/tovrin2-$1.wav" "$2" > "$work/cycles-$1.txt" && ok=1
    sed 's/^/  /' "$work/cycles-$1.txt"
    report "$ok" "$3" "$(tail -n 1 "$work/cycles-$1.txt" | sed -E 's/^(PASS|FAIL) tempo [0-9]+ bpm: //')"
}

tempo_run() { # BPM [midi]
    local name="$1${2:+-$2}" where="an audio track${2:+ with a MIDI input}"
    echo "== $where, $1 bpm"
    if run_session "$name" "$1" "$seconds" ${2:+"$2"}; then
        measure "$name" "$1" "envelope follows $1 bpm on $where"
    else
        report 0 "Ardour session at $1 bpm on $where" "ardour7-lua failed $attempts times (log above)"
    fi
}
tempo_run 90
tempo_run 140
tempo_run 90 midi
tempo_run 140 midi

kick_run() { # FORMAT [live]
    local name="kick-$1${2:+-$2}" wav="$work/out/tovrin2-kick-$1${2:+-$2}.wav" log="$work/kick-$1${2:+-$2}.log"
    local when="in a session saved with the lookahead and loaded again"
    [ -n "${2:-}" ] && when="with the lookahead switched on after the load, before the transport starts"
    echo "== a sidechain kick track triggering the $1, $when"
    if ! run_script sidechain-kick.lua "$name" "$1" "$seconds" "$here/kick-region.py" "${kick_hits[@]}" ${2:+"$2"}; then
        report 0 "Ardour session with a sidechain kick ($1${2:+, live})" "ardour7-lua failed (log above)"
        return
    fi
    local latency main sidechain ok
    latency="$(sed -n 's/^plugin_latency_after_\(load\|live_change\) //p' "$log" | tail -n 1)"
    main="$(sed -n 's/^main_input_playback_latency //p' "$log")"
    sidechain="$(sed -n 's/^sidechain_playback_latency //p' "$log")"
    [ "$latency" = "$lookahead_samples" ] && [ "$main" = "$latency" ] && ok=1 || ok=0
    report "$ok" "Ardour takes the $1's latency ($when)" \
        "plug-in latency $latency, main input played $main ahead (want $lookahead_samples and $lookahead_samples)"
    # Ardour 7.3 plays what feeds a sidechain input no further ahead than what follows the plug-in needs,
    # leaving out the plug-in's own latency: the kick then reaches the detector on the timeline, and the
    # compensated output shows every restart late by that much. That is Ardour's doing and is measured
    # from where it puts the hits; a later Ardour that compensates the sidechain makes this 0.
    local uncompensated=$((latency - sidechain))
    [ "$uncompensated" != 0 ] && echo "  note: Ardour plays the sidechain $sidechain samples ahead against the plug-in's latency of $latency; the restarts are expected $uncompensated samples after the hits"
    ok=0
    python3 "$here/measure-restarts.py" "$wav" "${kick_hits[@]}" --uncompensated "$uncompensated" \
        > "$work/restarts-$name.txt" && ok=1
    sed 's/^/  /' "$work/restarts-$name.txt"
    report "$ok" "restarts on the sidechain kick's hits ($1${2:+, live})" "$(tail -n 1 "$work/restarts-$name.txt" | sed -E 's/^(PASS|FAIL) restarts: //')"
}
kick_run lv2
kick_run vst3
kick_run lv2 live
kick_run vst3 live

# Every run prints the same view of the inputs; the first one's is checked.
echo "== inputs"
value() { sed -n "s/^$1 //p" "$work/90.log"; }
grep -E '^(input_port|inputs_|added_|plugin_)' "$work/90.log" | sed 's/^/  /' || true
[ "$(value inputs_main)" = 2 ] && [ "$(value inputs_sidechain)" = 2 ] && ok=1 || ok=0
report "$ok" "sidechain ports" "Ardour sees $(value inputs_main) main and $(value inputs_sidechain) sidechain inputs (want 2 and 2)"
[ "$(value added_sidechain_ports)" = 2 ] && [ "$(value plugin_inputs_fed_by_sidechain)" = 3,4 ] && ok=1 || ok=0
report "$ok" "added sidechain" "$(value added_sidechain_ports) port(s) feeding plug-in inputs $(value plugin_inputs_fed_by_sidechain) (want 2 feeding 3,4)"

[ "$failures" = 0 ] && echo "ALL PASSED" || echo "$failures CHECK(S) FAILED"
[ "$failures" = 0 ]
