#!/usr/bin/env bash
# marvisten-cli convert through the real binary: its options, messages, output
# file and exit codes.
# Usage: convert_command_test.sh MARVISTEN_CLI [SANITIZED]
# (SANITIZED=1 skips the out-of-memory case: a sanitizer's shadow memory does
# not start under a memory limit.)
set -u
cli=$(realpath "$1")
sanitized=${2:-0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# check NAME INPUT STATUS OUTPUT ERROR ARGS...: INPUT and OUTPUT are printf
# formats (OUTPUT '*' for any), ERROR an extended regular expression that
# standard error must match ('' for none at all).
check() {
  local name=$1 input=$2 status=$3 output=$4 error=$5
  shift 5
  printf "$input" >"$work/in"
  "$cli" convert "$@" <"$work/in" >"$work/out" 2>"$work/err"
  local got=$?
  [ "$got" = "$status" ] || fail "$name: exit status $got, expected $status ($(cat "$work/err"))"
  if [ "$output" != '*' ]; then
    printf "$output" >"$work/expected"
    cmp -s "$work/out" "$work/expected" || fail "$name: output $(od -An -c "$work/out" | head -3)"
  fi
  if [ -z "$error" ]; then
    [ -s "$work/err" ] && fail "$name: unexpected message: $(cat "$work/err")"
  else
    grep -Eq -- "$error" "$work/err" || fail "$name: message '$(cat "$work/err")' does not match '$error'"
  fi
}

# same NAME INPUT1 INPUT2 ARGS...: both inputs convert to the same output.
same() {
  local name=$1
  printf "$2" | "$cli" convert "${@:4}" >"$work/one" 2>/dev/null
  printf "$3" | "$cli" convert "${@:4}" >"$work/two" 2>/dev/null
  [ -s "$work/one" ] || fail "$name: no output"
  cmp -s "$work/one" "$work/two" || fail "$name: $(od -An -c "$work/one" | head -2) vs $(od -An -c "$work/two" | head -2)"
}

# Options as POSIX tools take them.
check "short option" '爱国' 0 'Ai\tGuo\t' '' -t none
check "short option with its value attached" '爱国' 0 'AI\tGUO\t' '' -tnone -cupper
check "long options with =" '爱国' 0 'AI\tGUO\t' '' --tone=none --case=upper
check "long option, value after it" '爱国' 0 'Ai\r\nGuo\r\n' '' --tone none --per-line 1
check "- is standard input" '爱' 0 'ài\t' '' -
check "unknown short option" '' 2 '' "unknown option '-x'" -x
check "unknown long option" '' 2 '' "unknown option '--bogus'" --bogus=1
check "flag with a value" '' 2 '' "option '--help' takes no value" --help=1
check "missing value" '' 2 '' "option '--tone' needs a value" --tone
check "wrong value" '' 2 '' "invalid value '0' for option '-n'" -n 0
check "two files" '' 2 '' "more than one input file: 'b'" a b
check "options after FILE" '爱国' 0 'Ai\tGuo\t' '' "$work/in" -t none
check "unknown option after FILE" '' 2 '' "unknown option '-x'" "$work/in" -x
check "long option named as typed" '' 2 '' "invalid value '0' for option '--per-line'" --per-line 0
check "long option with = named as typed" '' 2 '' "invalid value '0' for option '--per-line'" --per-line=0
check "empty value" '' 2 '' "invalid value '' for option '--tone'" --tone=
check "short option without its value" '' 2 '' "option '-t' needs a value" -t
check "input encoding, short" '\xb0\xae' 0 '\xc3\xa0i\t' '' -i gbk
check "input encoding, long" '\xb0\xae' 0 '\xc3\xa0i\t' '' --input-encoding=gbk
check "help after FILE" '' 0 '*' '' "$work/in" -h
grep -q '^Usage: marvisten-cli convert' "$work/out" || fail "help after FILE: $(head -1 "$work/out")"
check "version after an option" '' 0 '*' '' -t none -V
grep -Eq '^marvisten-cli [0-9]+\.[0-9]+' "$work/out" || fail "-V after an option: $(cat "$work/out")"
check "missing file" '' 1 '' "cannot read '.*missing.txt': no such file$" "$work/missing.txt"
check "a folder as input" '' 1 '' "cannot read '.*': it is a folder$" "$work"
(cd "$work" && printf '爱' >./-t && "$cli" convert -- -t >dashed 2>&1) || fail "-- ends the options: status $?"
[ "$(cat "$work/dashed")" = "$(printf 'ài\t')" ] || fail "-- ends the options: $(cat "$work/dashed")"

# Help and version.
check "help" '' 0 '*' '' -h
for status in 0 1 2 3 4; do
  grep -Eq "^  $status  " "$work/out" || fail "--help lists no exit status $status"
done
grep -q -- "--input-encoding auto|utf8|gbk" "$work/out" || fail "--help lists no --input-encoding"
check "version" '' 0 '*' '' --version
grep -Eq '^marvisten-cli [0-9]+\.[0-9]+' "$work/out" || fail "--version: $(cat "$work/out")"
"$cli" -V | grep -Eq '^marvisten-cli [0-9]' || fail "marvisten-cli -V"
"$cli" -h | grep -q 'convert' || fail "marvisten-cli -h"

# The text as the window imports it.
same "LF and lone CR make lines as CR LF does" '你好\n我们\r他们\n' '你好\r\n我们\r\n他们\r\n' --filter off --layout above
check "LF file pairs its lines" '你\n我\n' 0 '*' '' -f off -l above
[ "$(grep -c $'\t\r$' "$work/out")" = 3 ] || fail "LF file pairs its lines: $(od -An -c "$work/out")"
check "NUL becomes a blank" 'a\0b' 0 'a b' '' -f off

# Encodings.
same "GBK input that is valid UTF-8 reads as GBK" '\xce\xaa\xca\xb2\xc3\xb4' '为什么'
check "the input encoding asked for" '\xce\xaa\xca\xb2\xc3\xb4' 0 'Ϊʲô' '' -f off -i utf8
check "damaged input" '我\xff' 0 '*' '1 byte that is neither UTF-8 nor GBK became U\+FFFD \(the input was read as UTF-8\)' -f off
check "GBK asked to be read as UTF-8" '\xce\xd2\xc3\xc7' 0 '*' '4 bytes that are not valid UTF-8 became U\+FFFD' -f off -i utf8
check "bytes that are no GBK, asked to be read as GBK" 'a\xff' 0 '*' '1 byte that is not valid GBK became U\+FFFD' -f off -i gbk
check "short UTF-8 symbols" 'α Ω ©2024' 0 'α Ω ©2024' '' -f off
check "UTF-16LE with its byte-order mark" '\xff\xfe\x31\x72\xfd\x56' 0 'ài\tGuó\t' ''
check "UTF-16BE with its byte-order mark" '\xfe\xff\x72\x31\x56\xfd' 0 'ài\tGuó\t' ''
check "UTF-16 cut short" '\xff\xfe\x31\x72\xfd' 0 '*' '1 byte that is not valid UTF-16LE became U\+FFFD' -f off
check "GBK output: one ? per character GBK lacks" '绿\xf0\x9f\x98\x80' 0 'L?\t?' \
  '2 characters have no GBK code and became "\?"; --encoding utf8 keeps them' -c upper -e gbk -f off
check "GBK output of what GBK has" '绿' 0 'l\xa8\xb8\t' '' -c lower -e gbk

# The output file.
printf 'old' >"$work/out.txt"
chmod 640 "$work/out.txt"
check "-o replaces the file" '爱' 0 '' '' -o "$work/out.txt"
[ "$(cat "$work/out.txt")" = "$(printf 'ài\t')" ] || fail "-o: $(cat "$work/out.txt")"
[ "$(stat -c %a "$work/out.txt")" = 640 ] || fail "-o changed the file's permissions"
check "a failed run leaves the file as it was" '' 1 '' "cannot read" -o "$work/out.txt" "$work"
[ "$(cat "$work/out.txt")" = "$(printf 'ài\t')" ] || fail "the failed run changed the file"
[ -z "$(find "$work" -name '.out.txt.*')" ] || fail "a temporary file was left behind"
check "a folder that does not exist" '爱' 1 '' "cannot write '$work/none/x.txt': No such file" -o "$work/none/x.txt"
check "-o - is standard output" '爱' 0 'ài\t' '' -o -

# Input beyond what fits: a first line of 70 MB without a Chinese character,
# which pinyin above characters must hold whole, under --filter off.
head -c 70000000 /dev/zero | "$cli" convert --filter off --layout above >/dev/null 2>"$work/err"
status=$?
[ "$status" = 4 ] || fail "a stretch beyond what fits: exit status $status"
grep -q "more than fits" "$work/err" || fail "a stretch beyond what fits: $(cat "$work/err")"

# Out of memory: a clear message and its own status, never an abort.
if [ "$sanitized" != 1 ]; then
  yes 我 | head -n 2000000 | tr -d '\n' >"$work/line.txt"
  (ulimit -v 200000 && exec "$cli" convert --filter off --layout above "$work/line.txt") >/dev/null 2>"$work/err"
  status=$?
  [ "$status" = 3 ] || fail "out of memory: exit status $status"
  grep -q "out of memory" "$work/err" || fail "out of memory: $(cat "$work/err")"
fi

# Out of memory before the threads could start: the same status, no abort.
if [ "$sanitized" != 1 ]; then
  printf '我爱银行' >"$work/four.txt"
  (ulimit -v 20000 && exec "$cli" convert "$work/four.txt") >/dev/null 2>"$work/err"
  status=$?
  [ "$status" = 3 ] || fail "out of memory at the start: exit status $status ($(cat "$work/err"))"
  grep -q "out of memory" "$work/err" || fail "out of memory at the start: $(cat "$work/err")"
fi

# A reader that goes away ends the command quietly.
yes 我们 | head -n 200000 >"$work/long.txt"
"$cli" convert --layout above "$work/long.txt" 2>"$work/err" | head -c 10 >/dev/null
[ -s "$work/err" ] && fail "closed pipe: $(cat "$work/err")"

# The page commands are a program beside marvisten-cli; without it, a clear
# message. convert itself needs nothing beside it.
mkdir "$work/alone" && cp "$cli" "$work/alone/"
"$work/alone/$(basename "$cli")" sheet --help >/dev/null 2>"$work/err"
status=$?
[ "$status" = 1 ] || fail "page program missing: exit status $status"
grep -q "cannot start .*marvisten-cli-pages" "$work/err" || fail "page program missing: $(cat "$work/err")"
printf '爱' | "$work/alone/$(basename "$cli")" convert >"$work/out" 2>/dev/null || fail "convert without the page program"
[ "$(cat "$work/out")" = "$(printf 'ài\t')" ] || fail "convert without the page program: $(cat "$work/out")"

if [ "$failures" -gt 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
