# Nobody looking: a display powered off, a preview whose dialog is hidden
# or minimised. The saver then draws nothing and takes next to no CPU time.
# shellcheck shell=bash

# ---------------------------------------------------------------- nobody looking
# cpu_over PID MS: the CPU time (ms) PID uses over the next MS; fails, with
# why, when it cannot be read (a process that ended has no figure, not 0).
cpu_over() {
  host cpu-over "$1" "$2"
  cpu_read
}
# cpu_read: the figure the last cpu-over step printed (in OUT).
cpu_read() {
  local v
  v="$(val cpu-ms)"
  [ -n "$v" ] || { echo "no CPU time: $(val error)"; return 1; }
  echo "$v"
}
# percent_of PART WHOLE: PART as a percentage of WHOLE, both numbers, WHOLE
# more than 0.
percent_of() {
  is_number "$1" && is_number "$2" || { echo "not numbers: '$1' of '$2'"; return 1; }
  awk -v p="$1" -v w="$2" 'BEGIN { if (w <= 0) exit 1; printf "%.2f\n", 100 * p / w }'
}
# How long each CPU figure is taken over, the same for "drawing" and "off":
# Wine counts thread time in 10 ms ticks, so 1 % of the drawing's must be
# a few ticks (about 2000 ms drawing here; waiting took none).
IDLE_MS=5000
# While nobody can see the picture, the saver may use at most this share of
# its drawing CPU time (percent).
IDLE_SHARE_MAX=1
# The preview's repaint thread still wakes every 40 ms to see whether a key
# came (20 to 30 ms over 5 s here): a hidden preview may use this share of
# one core. (Drawing, it takes about 260 ms over as long: it is paced by
# that thread, so a share of its drawing would say little.)
PREVIEW_IDLE_SHARE_MAX=1
# check_idle LABEL PID BUSY SHOOT [MAX [OF]]: over IDLE_MS, PID uses at most
# MAX (IDLE_SHARE_MAX) percent of BUSY (its CPU time drawing, over as long,
# or IDLE_MS itself for a share of one core; OF names it), and
# the picture (SHOOT FILE) stands still meanwhile: nothing should draw at
# all, so the judge's two fresh grabs are the measurement's time apart,
# while the host measures in the background.
check_idle() {
  local label_="$1" pid="$2" busy="$3" shoot="$4" of="${6:-the drawing}" idle bg_out keep_bg="$HOST_BG" keep_out="$OUT"
  local IDLE_SHARE_MAX="${5:-$IDLE_SHARE_MAX}"
  # A frame begun before the message may still be on its way to the screen:
  # first until two grabs a moment apart agree (polled).
  wait_until 3 pictures_still 0.3 - "$shoot" || true
  host_bg cpu-over "$pid" "$IDLE_MS"
  bg_out="$OUT"
  judge_still "$label_: the picture stands still (fresh grabs $((IDLE_MS / 1000)) s apart)" \
    "$((IDLE_MS / 1000))" - "$shoot"
  wait "$HOST_BG" 2>/dev/null || true
  # A host the caller runs in the background stays the one in hand.
  HOST_BG="$keep_bg"
  OUT="$keep_out"
  idle="$(OUT="$bg_out" measure cpu_read)" || true
  expect_num "$label_: CPU time at most $IDLE_SHARE_MAX % of $of (percent; $idle of $busy ms)" \
    "$(measure percent_of "$idle" "$busy")" "<=" "$IDLE_SHARE_MAX"
}

# The display powers off and on: the system says so with SC_MONITORPOWER
# (sent by another process) or with a display-state power notice, whose
# setting it writes into the saver's own memory, as WM_POWERBROADCAST is not
# marshalled. Off stops every frame; on, low power and dimmed draw; another
# power setting's 0 is no "off". A key while off still ends the saver.
test_display_power() {
  local name="display power" drawing how step shows label
  set_settings 50 4 1 18 3 0
  pointer_to 20 20
  start_saver "$name" /s || return
  if ! wait_picture "$WORK/a.ppm"; then
    fail "$name" "the screen stayed black"
    return
  fi
  judge_moves "$name: the picture moves at first (fresh grabs, polled)" "$MOVE_S" shot
  drawing="$(measure cpu_over "$PID" "$IDLE_MS")" || true
  # Some real work, or a share of it says nothing.
  expect_num "$name: drawing takes CPU time (ms over $IDLE_MS ms)" "$drawing" ">" 100
  # Each row follows one that was seen to draw, so a picture that then
  # stands still is one no frame changed.
  while IFS='|' read -r how step shows; do
    [ -n "$how" ] || continue
    label="$name: $how"
    eval "host $step"
    if [ "$(val sent)" != 1 ]; then
      fail "$label: the message is taken" "the host could not send it: $(val error)"
      continue
    fi
    if [ "$shows" == still ]; then
      check_idle "$label" "$PID" "$drawing" shot
    else
      judge_moves "$label: the picture moves (fresh grabs, polled)" "$MOVE_S" shot
    fi
  done <<'TABLE'
SC_MONITORPOWER 2, off|power-command "$HWND" 2|still
SC_MONITORPOWER -1, on|power-command "$HWND" -1|moves
SC_MONITORPOWER 1, low power|power-command "$HWND" 1|moves
display state 0, off|power-setting "$PID" "$HWND" console 0|still
display state 1, on|power-setting "$PID" "$HWND" console 1|moves
display state 2, dimmed|power-setting "$PID" "$HWND" console 2|moves
monitor power 0, off (the setting before display state)|power-setting "$PID" "$HWND" monitor 0|still
monitor power 1, on|power-setting "$PID" "$HWND" monitor 1|moves
power source 0 (AC), a setting that is no display's|power-setting "$PID" "$HWND" acdc 0|moves
TABLE
  host power-command "$HWND" 2
  ends_on_key "$name: a key while the display is off ends it"
}

# A preview whose dialog is hidden or minimised draws nothing, and shown
# again it draws. The host stops at a sync point in each state.
test_preview_hidden() {
  local name="preview hidden" sync="$WORK/sync.$RANDOM" bg pid shown k
  host pw-delete
  host_bg area 152 112 \; launch-area "$SAVER" /p AREA \; wait-preview 30000 \; \
    sync "$(winpath "$sync.1")" 60000 \; area-show 0 \; sync "$(winpath "$sync.2")" 60000 \; \
    area-show 5 \; sync "$(winpath "$sync.3")" 60000 \; area-show 6 \; sync "$(winpath "$sync.4")" 60000 \; \
    area-show 9 \; sync "$(winpath "$sync.5")" 60000 \; destroy-area 3000 \; end
  bg="$OUT"
  # go_on K: past sync point K, to the next.
  go_on() { : >"$sync.$1.go"; wait_sync "$sync.$(($1 + 1))"; }
  give_up() {
    for k in 1 2 3 4 5; do : >"$sync.$k.go"; done
    release_sync "$sync.5"
  }
  if ! wait_sync "$sync.1" || ! wait_preview_picture 152 112 "$WORK/a.ppm"; then
    give_up
    fail "$name" "no preview window, or no picture in it"
    return
  fi
  pid="$(OUT="$bg" val pid)"
  judge_moves "$name: shown, the picture moves (fresh grabs, polled)" "$MOVE_S" preview_shot
  shown="$(measure cpu_over "$pid" "$IDLE_MS")" || true
  expect_num "$name: shown, it takes CPU time (ms over $IDLE_MS ms)" "$shown" ">" 100
  go_on 1 || { give_up; fail "$name: hidden" "the host did not go on"; return; }
  expect_eq "$name: the dialog is hidden" "$(OUT="$bg" val area-visible 1)" 0
  check_idle "$name: the dialog hidden" "$pid" "$IDLE_MS" preview_shot "$PREVIEW_IDLE_SHARE_MAX" "one core"
  go_on 2 || { give_up; fail "$name: shown again" "the host did not go on"; return; }
  judge_moves "$name: shown again, the picture moves (fresh grabs, polled)" "$MOVE_S" preview_shot
  go_on 3 || { give_up; fail "$name: minimised" "the host did not go on"; return; }
  if [ "$(OUT="$bg" val area-iconic 3)" == 1 ]; then
    check_idle "$name: the dialog minimised" "$pid" "$IDLE_MS" preview_shot "$PREVIEW_IDLE_SHARE_MAX" "one core"
  else
    fail "$name: the dialog minimised" "Wine did not minimise it (IsIconic false)"
  fi
  go_on 4 || { give_up; fail "$name: restored" "the host did not go on"; return; }
  judge_moves "$name: restored, the picture moves (fresh grabs, polled)" "$MOVE_S" preview_shot
  release_sync "$sync.5"
  expect_eq "$name: ends with the area" "$(val exited):$(val code)" "1:0"
}

FIRST_SIZE_TESTS+=(display_power preview_hidden)
