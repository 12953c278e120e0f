#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (preset `fuzz`, into build/fuzz) and
# runs each from its checked-in seeds and dictionary.
#   scripts/fuzz.sh [TARGET] [SECONDS]
# TARGET: m3u, xmltv, decrypt, split or all (the default); SECONDS per target
# (default 60). New inputs are kept in build/fuzz/corpus/TARGET, so a later run
# goes on where this one stopped; a finding (crash-*, leak-*, timeout-*) is
# written to build/fuzz/findings/TARGET/ and fails the run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="${1:-all}"
seconds="${2:-60}"

# name: executable, seed directory, dictionary
declare -A exe=(
  [m3u]=m3u_parser_fuzz
  [xmltv]=epg_parser_native_fuzz
  [decrypt]=mp4decrypt_ffi_fuzz_decrypt
  [split]=mp4decrypt_ffi_fuzz_split
)
declare -A seeds=(
  [m3u]=tests/playlist/m3u_parser_seeds
  [xmltv]=libs/epg_parser_native/fuzz/seeds
  [decrypt]=libs/mp4decrypt_ffi/fuzz/seeds_decrypt
  [split]=libs/mp4decrypt_ffi/fuzz/seeds_split
)
declare -A dict=(
  [m3u]=tests/playlist/m3u_parser.dict
  [xmltv]=libs/epg_parser_native/fuzz/xmltv.dict
  [decrypt]=libs/mp4decrypt_ffi/fuzz/mp4.dict
  [split]=libs/mp4decrypt_ffi/fuzz/mp4.dict
)
order=(m3u xmltv decrypt split)

if [[ "$target" == all ]]; then
  names=("${order[@]}")
elif [[ -n "${exe[$target]:-}" ]]; then
  names=("$target")
else
  echo "usage: scripts/fuzz.sh [m3u|xmltv|decrypt|split|all] [SECONDS]" >&2
  exit 2
fi
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "fuzz: SECONDS must be a whole number" >&2; exit 2; }

"$here/scripts/setup-deps.sh"
# Only fuzzing needs clang and its libFuzzer runtime; the normal build is GCC.
clang_packages=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || clang_packages+=("$p")
done
if ((${#clang_packages[@]})); then
  echo "fuzz: installing ${clang_packages[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${clang_packages[@]}" >/dev/null
fi

cd "$here"
out="build/fuzz"
[[ -f "$out/build.ninja" ]] || cmake --preset fuzz >/dev/null
targets=()
for name in "${names[@]}"; do targets+=("${exe[$name]}"); done
cmake --build "$out" -j"$(nproc)" --target "${targets[@]}"

status=0
summary=()
for name in "${names[@]}"; do
  corpus="$out/corpus/$name" findings="$out/findings/$name" log="$out/logs/$name.log"
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  echo "fuzz: $name for ${seconds}s (log: $log)"
  rc=0
  "$out/bin/${exe[$name]}" "$corpus" "${seeds[$name]}" -dict="${dict[$name]}" \
    -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$log" 2>&1 || rc=$?
  # The last status line: "#RUNS DONE cov: EDGES ft: FEATURES corp: N/SIZE ..."
  last="$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)"
  runs="$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log" | tail -n 1)"
  cov="$(sed -nE 's/.* cov: ([0-9]+) .*/\1/p' <<<"$last")"
  corp="$(sed -nE 's/.* corp: ([0-9]+\/[^ ]+) .*/\1/p' <<<"$last")"
  if ((rc != 0)); then
    status=1
    summary+=("$name: FINDING (exit $rc) after ${runs:-?} runs, see $findings/ and $log")
    tail -n 40 "$log"
  else
    summary+=("$name: ${runs:-?} runs, ${cov:-?} edges, corpus ${corp:-?}")
  fi
done
echo "--- fuzz summary ---"
printf '%s\n' "${summary[@]}"
exit "$status"
