#!/usr/bin/env bash
# The programs find one another in the installed layout: cmake --install into
# a temporary prefix, then marvisten-cli from its bin must start the page
# program from lib/marvisten, and bin/marvisten must lead to the launcher
# beside CLIENT.EXE.
# Usage: installed_layout_test.sh BUILD_DIR
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
for program in bin/marvisten-cli lib/marvisten/Marvisten lib/marvisten/CLIENT.EXE lib/marvisten/marvisten-cli-pages; do
  [ -x "$prefix/$program" ] || fail "$program is not installed"
done
[ "$(readlink -f "$prefix/bin/marvisten")" = "$(readlink -f "$prefix/lib/marvisten/Marvisten")" ] ||
  fail "bin/marvisten does not lead to lib/marvisten/Marvisten"

# From another working folder, with a PATH that holds nothing of ours.
cd "$prefix"
printf '我爱银行' | env PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/marvisten-cli" sheet --out "$prefix/sheets" 2>"$prefix/err" >/dev/null ||
  fail "marvisten-cli sheet failed: $(cat "$prefix/err")"
[ -s "$prefix/sheets/t0.emf" ] || fail "marvisten-cli sheet wrote no page"

[ "$failures" -eq 0 ] && echo "the installed programs find one another"
exit $((failures > 0))
