#!/bin/sh
# Stops the servers that start.sh started, by their process ids, and removes their folder.
#
#   stop.sh ENVFILE        (the file start.sh wrote)
#   stop.sh --dir FOLDER   (the temporary folder itself)
set -u

if [ "${1:-}" = "--dir" ]; then
  D=${2:?usage: stop.sh --dir FOLDER}
  ENVFILE=""
else
  ENVFILE=${1:?usage: stop.sh ENVFILE}
  [ -f "$ENVFILE" ] || { echo "stop.sh: no $ENVFILE, nothing to stop"; exit 0; }
  D=$(sed -n 's/^MAILTEST_DIR=//p' "$ENVFILE")
fi
case "$D" in
  /tmp/aurevo-mail.*) ;;
  *) echo "stop.sh: refusing to touch '$D'" >&2; exit 1 ;;
esac
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  exec sudo -n "$0" "$@"
fi

stop_pid() {
  pid=$1
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  i=0
  while kill -0 "$pid" 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
  kill -KILL "$pid" 2>/dev/null || true
}

stop_pid "$(cat "$D/exim/exim.pid" 2>/dev/null)"
stop_pid "$(cat "$D/dovecot/run/master.pid" 2>/dev/null)"
rm -rf "$D"
[ -z "$ENVFILE" ] || rm -f "$ENVFILE"
echo "mail servers in $D stopped"
