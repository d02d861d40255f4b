#!/usr/bin/env bash
# Runs every fuzz harness of a fuzz build for the given seconds, all at once,
# each on a working corpus of its own in the build folder (seeded from the
# saved seeds and regression cases, which it only reads). Crashes, leaks and
# time-outs land in BUILD/fuzz-artifacts/NAME/; minimise one with
#   BUILD/tests/fuzz/NAME_fuzzer -minimize_crash=1 -runs=10000 CRASH
# and keep it in tests/fuzz/NAME/regression/.
# Usage: run_fuzz.sh BUILD SECONDS [NAME...]   (FUZZ_FORK=N runs N workers each)
set -uo pipefail

build=$(cd "$1" && pwd)
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(tokenizer conversions symbols shell)
fork=${FUZZ_FORK:-1}

# The longest input each harness is given: above the 4095-character line
# bound for lines and scripts, above the 64 KiB string bound for the registry.
declare -A max_len=([tokenizer]=9000 [conversions]=1024 [symbols]=70000 [shell]=9000)
# The longest one input may take, in seconds, before it counts as a hang.
per_input_timeout=10

pids=()
for name in "${names[@]}"; do
    corpus=$build/fuzz-corpus/$name
    artifacts=$build/fuzz-artifacts/$name
    mkdir -p "$corpus" "$artifacts" "$build/fuzz-logs"
    inputs=("$corpus" "$here/$name/seeds")
    [ -d "$here/$name/regression" ] && inputs+=("$here/$name/regression")
    options=(-max_total_time="$seconds" -max_len="${max_len[$name]}" -timeout=$per_input_timeout
             -rss_limit_mb=4096 -dict="$here/$name.dict" -artifact_prefix="$artifacts/"
             -print_final_stats=1)
    [ "$fork" -gt 1 ] && options+=(-fork="$fork" -ignore_crashes=0)
    echo "fuzz: $name for ${seconds}s (log: $build/fuzz-logs/$name.log)"
    "$build/tests/fuzz/${name}_fuzzer" "${options[@]}" "${inputs[@]}" >"$build/fuzz-logs/$name.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!names[@]}"; do
    name=${names[$i]}
    if wait "${pids[$i]}"; then
        runs=$(grep -oE '^#[0-9]+' "$build/fuzz-logs/$name.log" | tail -1)
        echo "fuzz: $name found nothing (${runs#\#} runs)"
    else
        echo "fuzz: $name FAILED; the end of its log:"
        tail -40 "$build/fuzz-logs/$name.log"
        failed=1
    fi
done
exit $failed
