# The x11 suite: the command line and velorin.xml.
# Sourced by tests/e2e/x11/run, after helpers.sh.
# shellcheck shell=bash disable=SC2034

# ------------------------------------------------------------ the command line
# Runs velorin without a display: a command line it accepts gets as far as
# opening the display (status 1); one it refuses ends with status 2 first.
CLI_STATUS=""
cli() {
  env -u DISPLAY "$VELORIN" "$@" >"$TMP/cli.out" 2>"$TMP/cli.err"
  CLI_STATUS=$?
}

accepts() {
  cli "$@"
  if [ "$CLI_STATUS" -eq 1 ] && grep -q 'cannot open display' "$TMP/cli.err"; then
    pass "accepts: $*"
  else
    fail "accepts: $*" "status $CLI_STATUS: $(head -c 200 "$TMP/cli.err")"
  fi
}

# rejects "WORD-THE-MESSAGE-NAMES" ARGS...: status 2, nothing on stdout and
# exactly one line on stderr that names the offending option or argument.
rejects() {
  local names="$1" lines
  shift
  cli "$@"
  lines=$(wc -l <"$TMP/cli.err")
  if [ "$CLI_STATUS" -eq 2 ] && [ "$lines" -eq 1 ] && [ ! -s "$TMP/cli.out" ] &&
    grep -q "^velorin: .*$names" "$TMP/cli.err"; then
    pass "rejects: $* -> $(cat "$TMP/cli.err")"
  else
    fail "rejects: $*" "status $CLI_STATUS, $lines line(s): $(head -c 300 "$TMP/cli.err")"
  fi
}

# The settings with their ranges and defaults, as the saver defines them.
#   option   low high default caption
SETTINGS="
--speed    0   100  50  Speed
--effects  1   10   4   Effects
--fractal  1   30   1   Fractal
--detail   1   20   18  Detailed
--color    1   10   3   Color
"

test_help_and_version() {
  cli --help
  WHY='status $CLI_STATUS'
  check "--help prints the usage and exits 0" \
    eval '[ "$CLI_STATUS" -eq 0 ] && grep -q "^Usage: velorin" "$TMP/cli.out" && [ ! -s "$TMP/cli.err" ]'
  cli --version
  WHY='status $CLI_STATUS, output [$(cat "$TMP/cli.out")]'
  check "--version prints the version and exits 0" \
    eval '[ "$CLI_STATUS" -eq 0 ] && grep -Eqx "velorin [0-9]+\.[0-9]+\.[0-9]+" "$TMP/cli.out"'
}

test_setting_ranges() {
  local opt low high default caption
  while read -r opt low high default caption; do
    [ -n "$opt" ] || continue
    accepts "$opt" "$low"
    accepts "$opt" "$high"
    accepts "$opt=$default"
    rejects "$opt" "$opt" "$((low - 1))"
    rejects "$opt" "$opt" "$((high + 1))"
    rejects "$opt" "$opt" abc
    rejects "$opt" "$opt" 1.5
    rejects "$opt" "$opt" ""
    rejects "$opt" "$opt" 7x
    rejects "$opt" --fps "$opt" # a value is missing
  done <<<"$SETTINGS"
}

test_mode_options() {
  local bad
  accepts
  accepts --random
  accepts --no-random --fractal 30
  accepts --fullscreen --fps
  accepts --root
  accepts -root
  accepts --window-id 0x1a00003
  accepts --window-id 27262979
  # XScreenSaver's settings dialog previews with --window-id after --root.
  accepts --root --window-id 0x1a00003
  # The threads; any count leaves the picture as it is.
  accepts --threads 1
  accepts --threads=64
  accepts --threads 0
  rejects "--threads" --threads 65
  rejects "--threads" --threads -1

  # Which monitors show the field: a word, not a number.
  accepts --displays all
  accepts -displays=primary
  for bad in both 1 PRIMARY ""; do
    rejects "--displays" --displays "$bad"
  done
  rejects "--displays" --displays

  rejects "--bogus" --bogus
  rejects "'extra'" --speed 5 extra
  rejects "--random" --random=1
  rejects "--fullscreen" --fullscreen --root
  rejects "--fullscreen" --window-id 0x10 --fullscreen
  for bad in 0 0x 0xzz -3 12abc 0x40000000; do
    rejects "--window-id" --window-id "$bad"
  done
  rejects "--window-id" --window-id
}

# ------------------------------------------------------------ velorin.xml
xpath() { xmllint --xpath "string($1)" "$XML" 2>/dev/null; }

test_xml_describes_the_settings() {
  local opt low high default caption id node got cmdarg
  check "velorin.xml is well-formed" xmllint --noout "$XML"
  WHY='name [$(xpath /screensaver/@name)], gl [$(xpath /screensaver/@gl)]'
  check "velorin.xml names the hack 'velorin' and asks for a GL visual" \
    eval '[ "$(xpath "/screensaver/@name")" = velorin ] && [ "$(xpath "/screensaver/@gl")" = yes ]'
  cmdarg="$(xpath '/screensaver/command/@arg')"
  WHY='command arg [$cmdarg]'
  check "velorin.xml runs the hack with --root" test "$cmdarg" = --root
  accepts "$cmdarg"

  while read -r opt low high default caption; do
    [ -n "$opt" ] || continue
    id="${opt#--}"
    node="/screensaver/number[@id='$id']"
    got="$(xpath "$node/@arg") $(xpath "$node/@low") $(xpath "$node/@high") $(xpath "$node/@default") $(xpath "$node/@_label")"
    WHY='got [$got]'
    check "velorin.xml: $caption slider is '$opt %' over $low..$high, default $default" \
      test "$got" = "$opt % $low $high $default $caption"
  done <<<"$SETTINGS"
  got="$(xpath "/screensaver/boolean[@id='random']/@_label") $(xpath "/screensaver/boolean[@id='random']/@arg-unset")"
  WHY='got [$got]'
  check "velorin.xml: Random check box, on by default, sends --no-random when off" \
    test "$got" = "Random --no-random"
  node="/screensaver/boolean[@id='displays']"
  got="$(xpath "$node/@_label")|$(xpath "$node/@arg-set")|$(xpath "$node/@arg-unset")"
  WHY='got [$got]'
  # Off sends nothing, which leaves the program's default: every display.
  check "velorin.xml: Primary display only check box, off by default, sends --displays primary when on" \
    test "$got" = "Primary display only|--displays primary|"
}

# Every command-line piece the XML can produce is accepted, the sliders' ends
# are exactly the program's limits, and the program offers no setting the
# XML leaves out.
test_xml_matches_the_program() {
  local k n node arg low high opt attr words=() xml_options=() help_settings xml_settings
  n="$(xmllint --xpath 'count(/screensaver/number)' "$XML")"
  expect_num "velorin.xml has sliders" "$n" ">" 0
  for k in $(seq 1 "$n"); do
    node="/screensaver/number[$k]"
    arg="$(xpath "$node/@arg")"
    low="$(xpath "$node/@low")"
    high="$(xpath "$node/@high")"
    opt="${arg% %}"
    xml_options+=("$opt")
    accepts "$opt" "$low"
    accepts "$opt" "$high"
    rejects "$opt" "$opt" "$((low - 1))"
    rejects "$opt" "$opt" "$((high + 1))"
  done
  for k in $(seq 1 "$(xmllint --xpath 'count(/screensaver/boolean)' "$XML")"); do
    for attr in arg-set arg-unset; do
      arg="$(xpath "/screensaver/boolean[$k]/@$attr")"
      [ -n "$arg" ] || continue
      # XScreenSaver splits the command line into words at the spaces.
      read -ra words <<<"$arg"
      accepts "${words[@]}"
      xml_options+=("${words[0]}")
      # A switch's check box stands for both spellings, on and off; an
      # option with a value is simply left out in the box's other state.
      [ "${#words[@]}" -eq 1 ] || continue
      case "$arg" in
        --no-*) xml_options+=("--${arg#--no-}") ;;
        *) xml_options+=("--no-${arg#--}") ;;
      esac
    done
  done

  # The settings the program offers (the "Settings:" part of --help). An
  # option's usage too long for its column has its help on the lines below,
  # indented past the dashes, so only lines with "--" at the option column
  # name options.
  help_settings="$(env -u DISPLAY "$VELORIN" --help |
    sed -n '/^Settings:/,/^$/p' | grep -Eo '^  --[a-z-]+' | sed 's/^ *//' | sort -u)"
  xml_settings="$(printf '%s\n' "${xml_options[@]}" | sort -u)"
  WHY='help: $(echo $help_settings); xml: $(echo $xml_settings)'
  check "every setting of the program is in velorin.xml, and no other" \
    eval '[ -n "$help_settings" ] && [ "$help_settings" = "$xml_settings" ]'
}

