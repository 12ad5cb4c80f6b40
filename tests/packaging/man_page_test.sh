#!/usr/bin/env bash
# The manual page of marvisten-cli names exactly the options that --help of the
# program and of each of its commands lists, and has a section for every
# command, so that an option added to one and not to the other fails here.
# Usage: man_page_test.sh MARVISTEN_CLI MANUAL_PAGE
set -u
cli=$1
page=$2
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Option names ("-t", "--tone") from the option lines of a help text: lines that
# start with blanks and a dash; the names are in their first column, which ends
# at two blanks.
help_options() {
  awk '/^[[:space:]]+-/ { sub(/^[[:space:]]+/, ""); sub(/  .*/, ""); print }' |
    grep -oE '(^|[ ,])--?[A-Za-z0-9][A-Za-z0-9-]*' | sed 's/^[ ,]*//' | sort -u
}

# The commands the program's --help lists: an indented lower-case word followed
# by two blanks.
help_commands() {
  grep -oE '^  [a-z]+  ' | tr -d ' ' | sort -u
}

# Option names from the tags (.TP) of the page's section OPTIONS (command "")
# or of the subsection of COMMAND in section COMMANDS.
page_options() {
  awk -v want="$1" '
    /^\.SH/ { section = $2; command = ""; next }
    /^\.SS/ { gsub(/"/, ""); command = $2; next }
    /^\.TP/ { tag = 1; next }
    tag {
      tag = 0
      if ((section == "OPTIONS" && want == "") || (section == "COMMANDS" && command == want)) {
        line = $0
        gsub(/\\-/, "-", line); gsub(/\\f[BIRP]/, "", line); gsub(/"/, " ", line)
        sub(/^\.[A-Z]+ /, "", line)
        print line
      }
    }' "$page" | grep -oE '(^|[ ,])--?[A-Za-z0-9][A-Za-z0-9-]*' | sed 's/^[ ,]*//' | sort -u
}

page_commands() {
  awk '/^\.SH/ { section = $2 } /^\.SS/ && section == "COMMANDS" { gsub(/"/, ""); print $2 }' "$page" | sort -u
}

# compare WHAT HELP PAGE: two sorted lists, each name missing on one side named.
compare() {
  local what=$1 help=$2 manual=$3
  [ -n "$help" ] || fail "$what: --help lists nothing"
  local only_help only_page
  only_help=$(comm -23 <(echo "$help") <(echo "$manual") | tr '\n' ' ')
  only_page=$(comm -13 <(echo "$help") <(echo "$manual") | tr '\n' ' ')
  [ -z "$only_help" ] || fail "$what: in --help but not in the manual page: $only_help"
  [ -z "$only_page" ] || fail "$what: in the manual page but not in --help: $only_page"
}

top_help=$("$cli" --help) || fail "marvisten-cli --help failed"
compare "marvisten-cli commands" "$(help_commands <<<"$top_help")" "$(page_commands)"
compare "marvisten-cli options" "$(help_options <<<"$top_help")" "$(page_options "")"
for command in $(help_commands <<<"$top_help"); do
  help=$("$cli" "$command" --help) || fail "marvisten-cli $command --help failed"
  compare "marvisten-cli $command" "$(help_options <<<"$help")" "$(page_options "$command")"
done

[ "$failures" -eq 0 ] && echo "manual page and --help agree"
exit $((failures > 0))
