#!/bin/sh
# Starts the suite's start-up with the measuring probe in the given mode and checks that the
# probe got its figure (it prints "<what>-us <n>" and ends the process).
set -eu
exe=$1
mode=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
printf '<html><body>Home of the smoke test</body></html>' >"$home/home.html"
# A private home: the suite's data and the mail store stay out of the user's.
out=$(HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
  timeout 90 "$exe" "$mode" "file://$home/home.html" 2>"$home/stderr" || true)
echo "$out"
case "$mode" in
  single-pane) want=single-pane-us ;;
  belmora) want=maildesk-us ;;
esac
if echo "$out" | grep -q "^$want [0-9]"; then
  echo "passed: $mode"
else
  cat "$home/stderr" >&2
  echo "failed: $mode" >&2
  exit 1
fi
