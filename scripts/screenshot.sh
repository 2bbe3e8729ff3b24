#!/usr/bin/env bash
# Takes a screenshot of the running program:
#   scripts/screenshot.sh OUT.png [ZAVORA_ARGS...]
# Starts the built program under a virtual X server, waits until its main
# window is up, saves a PNG of the whole screen and ends the program.
# ZAVORA (default build/dev/bin/zavora), SCREEN_SIZE (default 1280x800) and
# SETTLE (seconds to wait after the window appears, default 2) may be set.
set -euo pipefail
[[ $# -ge 1 ]] || { echo "usage: $0 OUT.png [ZAVORA_ARGS...]" >&2; exit 2; }
out=$(realpath -m "$1"); shift
here=$(cd "$(dirname "$0")/.." && pwd)
zavora=${ZAVORA:-$here/build/dev/bin/zavora}
[[ -x "$zavora" ]] || { echo "screenshot: $zavora is not built" >&2; exit 1; }

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
export ZAVORA_SHOT_OUT="$out" ZAVORA_SHOT_BIN="$zavora" ZAVORA_SHOT_SETTLE="${SETTLE:-2}"
exec xvfb-run -a -s "-screen 0 ${SCREEN_SIZE:-1280x800}x24" bash -c '
  "$ZAVORA_SHOT_BIN" "$@" &
  pid=$!
  for _ in $(seq 1 100); do
    xwininfo -root -tree 2>/dev/null | grep -q "Tarsimo Zavora\|登录\|选择账套" && break
    kill -0 $pid 2>/dev/null || { echo "screenshot: the program ended early" >&2; exit 1; }
    sleep 0.1
  done
  sleep "$ZAVORA_SHOT_SETTLE"
  import -window root "$ZAVORA_SHOT_OUT"
  kill $pid 2>/dev/null; wait $pid 2>/dev/null || true
  echo "$ZAVORA_SHOT_OUT"
' zavora-shot "$@"
