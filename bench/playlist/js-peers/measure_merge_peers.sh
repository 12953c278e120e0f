#!/usr/bin/env bash
# quorvel-cli merge-m3u beside the two most used JavaScript M3U parsers (parse
# plus grouping of equal names, run by Node) on the same generated playlist:
#   bench/playlist/js-peers/measure_merge_peers.sh [BUILD_BIN_DIR] [ENTRIES] [ROUNDS]
# Each round runs all three once, in turn, so machine load hits them alike; the
# best elapsed time of ROUNDS (default 5) counts, with its CPU time and peak
# resident memory (GNU time). Prints the ratio to the faster peer. The peers are
# installed here by npm (pinned in package-lock.json), never into the product.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$(cd "${1:-build/bin}" && pwd)"
entries="${2:-100000}"
rounds="${3:-5}"
work="$(mktemp -d /tmp/quorvel-merge-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

command -v node >/dev/null && command -v npm >/dev/null || { echo "needs node and npm" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "needs GNU time (/usr/bin/time)" >&2; exit 1; }
if [[ ! -f "$here/node_modules/.stamp" || "$here/package-lock.json" -nt "$here/node_modules/.stamp" ]]; then
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error) >&2
    touch "$here/node_modules/.stamp"
fi

playlist="$work/playlist.m3u"
"$bin/quorvel-gen-m3u" "$entries" 42 >"$playlist"

labels=("quorvel-cli merge-m3u" "node iptv-playlist-parser" "node @iptv/playlist")
commands=("$bin/quorvel-cli merge-m3u $playlist"
          "node $here/merge_peer.mjs iptv-playlist-parser $playlist"
          "node $here/merge_peer.mjs @iptv/playlist $playlist")
best=("" "" "")
cpu=("" "" "") # least CPU time of each, apart from the best elapsed: it suffers less from load
for _ in $(seq "$rounds"); do
    for i in "${!commands[@]}"; do
        # shellcheck disable=SC2086 # the commands are split on purpose
        # Elapsed to the millisecond (GNU time gives hundredths).
        start=$(date +%s%N)
        /usr/bin/time -o "$work/time" -f '%U %S %M' ${commands[$i]} >/dev/null
        line="$(awk -v ns=$(( $(date +%s%N) - start )) 'BEGIN { printf "%.3f", ns / 1e9 }') $(tail -1 "$work/time")"
        if [[ -z "${best[$i]}" ]] || awk -v a="${line%% *}" -v b="${best[$i]%% *}" 'BEGIN { exit !(a < b) }'; then
            best[$i]="$line"
        fi
        read -r _ user system _ <<<"$line"
        used="$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')"
        if [[ -z "${cpu[$i]}" ]] || awk -v a="$used" -v b="${cpu[$i]}" 'BEGIN { exit !(a < b) }'; then
            cpu[$i]="$used"
        fi
    done
done

echo "$(basename "$playlist"): $entries entries, $(( $(stat -c %s "$playlist") / 1048576 )) MB; best of $rounds; load: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in "${!labels[@]}"; do
    read -r elapsed user system peak <<<"${best[$i]}"
    printf '  %-28s %6s s elapsed %6.2f s CPU %5d MB peak\n' "${labels[$i]}" "$elapsed" \
        "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" "$(( peak / 1024 ))"
done
awk -v c="${best[0]%% *}" -v a="${best[1]%% *}" -v b="${best[2]%% *}" \
    'BEGIN { f = a < b ? a : b; printf "  faster peer / quorvel-cli, elapsed: %.1fx\n", f / (c > 0 ? c : 0.005) }'
awk -v c="${cpu[0]}" -v a="${cpu[1]}" -v b="${cpu[2]}" \
    'BEGIN { f = a < b ? a : b; printf "  faster peer / quorvel-cli, least CPU time: %.1fx (%s s against %s s)\n", f / (c > 0 ? c : 0.005), f, c }'
