#!/usr/bin/env bash
# Whole-file timings of quorvel-cli's guide commands beside libxml2's streaming
# reader on the same seeded guides, plain and gzip:
#   bench/guide/measure_guide_cli.sh [BUILD_BIN_DIR] [ROUNDS]
# Best elapsed time of ROUNDS (default 3) runs each, with its CPU time and
# peak resident memory. Needs xmllint (Debian: libxml2-utils) and GNU time (/usr/bin/time).
set -euo pipefail
bin="$(cd "${1:-build/bin}" && pwd)"
rounds="${2:-3}"
work="$(mktemp -d /tmp/quorvel-guide-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

measure() { # label command...
    local best="" line
    for _ in $(seq "$rounds"); do
        /usr/bin/time -o "$work/time" -f '%e %U %S %M' "${@:2}" >/dev/null 2>&1
        line="$(tail -1 "$work/time")"
        if [[ -z "$best" ]] || awk -v a="${line%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
            best="$line"
        fi
    done
    read -r elapsed user system peak <<<"$best"
    printf '  %-38s %6s s elapsed %6.2f s CPU %5d MB peak\n' "$1" "$elapsed" \
        "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" "$(( peak / 1024 ))"
}

for channels in 500 3000; do
    plain="$work/guide_$channels.xml"
    "$bin/quorvel-xmltv-gen" "$channels" 7 42 "$plain"
    "$bin/quorvel-xmltv-gen" "$channels" 7 42 "$plain.gz" --gzip
    # Up to 1,000 channels, spread over the file.
    step=$(( channels > 1000 ? channels / 1000 : 1 ))
    ids=()
    for (( i = 0; i < channels && ${#ids[@]} < 1000; i += step )); do ids+=("ch$i.bench.tv"); done
    programmes=$(grep -c '<programme ' "$plain")
    for file in "$plain" "$plain.gz"; do
        echo "$(basename "$file"): $channels channels, $programmes programmes, $(( $(stat -c %s "$file") / 1048576 )) MB"
        measure "xmllint --stream --noout" xmllint --stream --noout "$file"
        measure "quorvel-cli epg-channels" "$bin/quorvel-cli" epg-channels "$file"
        measure "quorvel-cli epg-programmes (${#ids[@]} ids)" "$bin/quorvel-cli" epg-programmes "$file" "${ids[@]}"
    done
done
