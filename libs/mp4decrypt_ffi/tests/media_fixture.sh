#!/usr/bin/env bash
# Test media for the MP4 library, made at test time.
#   media_fixture.sh generate DIR REPO_ROOT
#       ffmpeg makes a 2-second H.264/AAC source; shaka-packager packages it
#       as DASH (1-second segments) in the clear and encrypted with raw keys
#       in each scheme: DIR/{clear,cenc,cbcs,cens,cbc1}/{v,a}_{init.mp4,N.m4s}
#       and DIR/web: 8 seconds in the clear with two video qualities
#       (320x240 and 160x120), audio and a WebVTT text stream, for the web
#       view's tracks and subtitles.
#   media_fixture.sh frames DIR
#       every DIR/decrypted_<scheme>_<v|a>.mp4 (written by the media test)
#       must decode to the frames of DIR/clear_<v|a>.mp4 (ffmpeg framemd5).
set -euo pipefail

readonly VIDEO_KEY_ID=00112233445566778899aabbccddeeff
readonly VIDEO_KEY=0123456789abcdef0123456789abcdef
readonly AUDIO_KEY_ID=ffeeddccbbaa99887766554433221100
readonly AUDIO_KEY=fedcba9876543210fedcba9876543210
readonly SCHEMES=(cenc cbcs cens cbc1)

die() {
    echo "media_fixture: $*" >&2
    exit 1
}

find_packager() {
    local root=$1 os arch
    case "$(uname -s)" in
        Linux) os=linux ;;
        Darwin) os=osx ;;
        *) os=win ;;
    esac
    case "$(uname -m)" in
        aarch64 | arm64) arch=arm64 ;;
        *) arch=x64 ;;
    esac
    for candidate in "${PACKAGER:-}" "$root/node_modules/shaka-packager/bin/packager-$os-$arch" \
        "$root/node_modules/shaka-packager/bin/packager-$os-$arch.exe" "$root/node_modules/.bin/packager" \
        "$(command -v packager || true)"; do
        if [[ -n "$candidate" && -x "$candidate" ]]; then
            echo "$candidate"
            return
        fi
    done
    die "shaka-packager not found (run scripts/setup-deps.sh, or set PACKAGER)"
}

package() {
    local packager=$1 source=$2 out=$3
    shift 3
    mkdir -p "$out"
    "$packager" \
        "in=$source,stream=video,init_segment=$out/v_init.mp4,segment_template=$out/v_\$Number\$.m4s,drm_label=VIDEO" \
        "in=$source,stream=audio,init_segment=$out/a_init.mp4,segment_template=$out/a_\$Number\$.m4s,drm_label=AUDIO" \
        --segment_duration 1 --generate_static_live_mpd --mpd_output "$out/manifest.mpd" "$@" \
        >"$out/packager.log" 2>&1 || {
        cat "$out/packager.log" >&2
        die "packager failed for $out"
    }
}

generate() {
    local dir=$1 root=$2 packager
    command -v ffmpeg >/dev/null || die "ffmpeg not found"
    packager=$(find_packager "$root")
    rm -rf "$dir"
    mkdir -p "$dir"
    ffmpeg -hide_banner -loglevel error -y \
        -f lavfi -i testsrc2=size=320x240:rate=25:duration=2 \
        -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 \
        -c:v libx264 -preset ultrafast -g 25 -keyint_min 25 -sc_threshold 0 -pix_fmt yuv420p \
        -c:a aac -b:a 64k -shortest "$dir/source.mp4"
    package "$packager" "$dir/source.mp4" "$dir/clear"
    for scheme in "${SCHEMES[@]}"; do
        package "$packager" "$dir/source.mp4" "$dir/$scheme" \
            --enable_raw_key_encryption --protection_scheme "$scheme" --clear_lead 0 \
            --keys "label=VIDEO:key_id=$VIDEO_KEY_ID:key=$VIDEO_KEY,label=AUDIO:key_id=$AUDIO_KEY_ID:key=$AUDIO_KEY"
    done
    package_web "$packager" "$dir"
}

# Two video qualities, audio and a text stream whose one cue lasts the whole clip.
package_web() {
    local packager=$1 dir=$2 out=$2/web
    mkdir -p "$out"
    ffmpeg -hide_banner -loglevel error -y \
        -f lavfi -i testsrc2=size=320x240:rate=25:duration=8 \
        -f lavfi -i sine=frequency=440:sample_rate=48000:duration=8 \
        -c:v libx264 -preset ultrafast -g 25 -keyint_min 25 -sc_threshold 0 -pix_fmt yuv420p \
        -c:a aac -b:a 64k -shortest "$dir/web_source.mp4"
    ffmpeg -hide_banner -loglevel error -y -i "$dir/web_source.mp4" -an -vf scale=160:120 \
        -c:v libx264 -preset ultrafast -g 25 -keyint_min 25 -sc_threshold 0 -pix_fmt yuv420p "$dir/web_small.mp4"
    printf 'WEBVTT\n\n00:00:00.000 --> 00:00:08.000\nQuorvel subtitle line\n' >"$dir/web_subs.vtt"
    "$packager" \
        "in=$dir/web_source.mp4,stream=video,init_segment=$out/v_init.mp4,segment_template=$out/v_\$Number\$.m4s" \
        "in=$dir/web_small.mp4,stream=video,init_segment=$out/s_init.mp4,segment_template=$out/s_\$Number\$.m4s" \
        "in=$dir/web_source.mp4,stream=audio,init_segment=$out/a_init.mp4,segment_template=$out/a_\$Number\$.m4s" \
        "in=$dir/web_subs.vtt,stream=text,language=en,init_segment=$out/t_init.mp4,segment_template=$out/t_\$Number\$.m4s" \
        --segment_duration 1 --generate_static_live_mpd --mpd_output "$out/manifest.mpd" \
        >"$out/packager.log" 2>&1 || {
        cat "$out/packager.log" >&2
        die "packager failed for $out"
    }
}

frame_digests() {
    ffmpeg -hide_banner -loglevel error -i "$1" -map 0 -f framemd5 - | grep -v '^#'
}

frames() {
    local dir=$1 checked=0
    for stream in v a; do
        local expected
        expected=$(frame_digests "$dir/clear_$stream.mp4")
        [[ $(wc -l <<<"$expected") -ge 40 ]] || die "clear_$stream.mp4 decodes to too few frames"
        for scheme in "${SCHEMES[@]}"; do
            local file="$dir/decrypted_${scheme}_$stream.mp4"
            [[ -s "$file" ]] || die "$file missing"
            if [[ "$(frame_digests "$file")" != "$expected" ]]; then
                die "$file decodes to other frames than clear_$stream.mp4"
            fi
            checked=$((checked + 1))
        done
    done
    echo "media_fixture: $checked decrypted streams decode to the clear frames"
}

case "${1:-}" in
    generate) generate "$2" "$3" ;;
    frames) frames "$2" ;;
    *) die "usage: media_fixture.sh generate DIR REPO_ROOT | frames DIR" ;;
esac
