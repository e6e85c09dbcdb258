#!/bin/sh
# Starts a private Dovecot (IMAP with STARTTLS, IMAPS, LMTP on a unix socket) and Exim
# (SMTP with STARTTLS, AUTH PLAIN/LOGIN only after TLS, delivery to Dovecot over LMTP)
# on free loopback ports, from a fresh temporary folder, with a throwaway CA.
#
#   start.sh ENVFILE
#
# ENVFILE receives shell-style KEY=VALUE lines for the tests (ports, CA files, users and
# their passwords file, the folder); stop.sh ENVFILE stops both servers by their pids.
# Needs root (the mail processes run as the `mail` user, Exim drops to Debian-exim).
set -eu

ENVFILE=${1:?usage: start.sh ENVFILE}
HERE=$(cd "$(dirname "$0")" && pwd)
DOMAIN=aurevo.test
USERS="alice bob carol dave erin frank grace heidi ivan judy road"

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    exec sudo -n "$0" "$@"
  fi
  echo "start.sh: must run as root (or with password-less sudo)" >&2
  exit 1
fi
for tool in dovecot doveadm exim openssl perl; do
  command -v "$tool" >/dev/null 2>&1 || { echo "start.sh: $tool is missing (tools/install-deps.sh)" >&2; exit 1; }
done

D=$(mktemp -d /tmp/aurevo-mail.XXXXXX)
chmod 755 "$D"
mkdir -p "$D/tls" "$D/dovecot/run" "$D/dovecot/state" "$D/mail" "$D/exim/spool" "$D/exim/log" "$D/log"

# Free loopback ports, taken by binding port 0 and releasing them together.
set -- $(perl -MIO::Socket::INET -e '
  my @s = map { IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 1, ReuseAddr => 1) or die "bind: $!" } 1..3;
  print join(" ", map { $_->sockport } @s), "\n";')
IMAP_PORT=$1 IMAPS_PORT=$2 SMTP_PORT=$3

# Throwaway CA, a server certificate for localhost and 127.0.0.1, and an unrelated second CA.
(
  cd "$D/tls"
  for ca in ca other-ca; do
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 \
      -subj "/CN=Aurevo test $ca" -keyout "$ca.key" -out "$ca.crt" \
      -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
  done
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=localhost" \
    -keyout server.key -out server.csr 2>/dev/null
  printf '%s\n' "subjectAltName=DNS:localhost,IP:127.0.0.1" "extendedKeyUsage=serverAuth" \
    "keyUsage=critical,digitalSignature" "basicConstraints=CA:FALSE" > server.ext
  openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 \
    -extfile server.ext -out server.crt 2>/dev/null
  rm -f server.csr ca.key other-ca.key
  chgrp Debian-exim server.key
  chmod 640 server.key
  chmod 644 ./*.crt
)

# Users with random passwords: one file for the tests, one per server (same content, own owner).
: > "$D/users"
for u in $USERS; do
  echo "$u:$(openssl rand -hex 12)" >> "$D/users"
done
chmod 644 "$D/users"
sed 's/^\([^:]*\):\(.*\)$/\1:{PLAIN}\2/' "$D/users" > "$D/dovecot/passwd"
chgrp dovecot "$D/dovecot/passwd"; chmod 640 "$D/dovecot/passwd"
sed 's/^\([^:]*\):\(.*\)$/\1: \2/' "$D/users" > "$D/exim/passwd"
chgrp Debian-exim "$D/exim/passwd"; chmod 640 "$D/exim/passwd"

for u in $USERS; do
  mkdir -p "$D/mail/$u/Maildir/cur" "$D/mail/$u/Maildir/new" "$D/mail/$u/Maildir/tmp"
done
chown -R mail:mail "$D/mail"

cat > "$D/dovecot/dovecot.conf" <<EOF
instance_name = aurevo-$(basename "$D")
base_dir = $D/dovecot/run
state_dir = $D/dovecot/state
log_path = $D/log/dovecot.log
listen = 127.0.0.1
protocols = imap lmtp
ssl = required
ssl_cert = <$D/tls/server.crt
ssl_key = <$D/tls/server.key
ssl_min_protocol = TLSv1.2
disable_plaintext_auth = yes
auth_mechanisms = plain login
auth_username_format = %Ln
mail_location = maildir:~/Maildir
mail_fsync = never
first_valid_uid = 8
first_valid_gid = 8
default_login_user = dovenull
default_internal_user = dovecot
login_log_format_elements = user=<%u> method=%m rip=%r lip=%l mpid=%e %c session=<%{session}>
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%Ln $D/dovecot/passwd
}
userdb {
  driver = static
  args = uid=8 gid=8 home=$D/mail/%Ln
}
service imap-login {
  inet_listener imap {
    address = 127.0.0.1
    port = $IMAP_PORT
  }
  inet_listener imaps {
    address = 127.0.0.1
    port = $IMAPS_PORT
    ssl = yes
  }
}
service lmtp {
  unix_listener lmtp {
    mode = 0666
  }
}
protocol lmtp {
  postmaster_address = postmaster@$DOMAIN
}
EOF

cat > "$D/exim/exim.conf" <<EOF
primary_hostname = localhost
qualify_domain = $DOMAIN
domainlist local_domains = $DOMAIN
local_interfaces = 127.0.0.1
daemon_smtp_ports = $SMTP_PORT
keep_environment =
host_lookup =
rfc1413_hosts =
spool_directory = $D/exim/spool
log_file_path = $D/exim/log/%slog
pid_file_path = $D/exim/exim.pid
smtp_accept_queue_per_connection = 0
message_size_limit = 64M
tls_advertise_hosts = *
tls_certificate = $D/tls/server.crt
tls_privatekey = $D/tls/server.key
auth_advertise_hosts = \${if eq{\$tls_in_cipher}{}{}{*}}
acl_smtp_rcpt = check_rcpt

begin acl
check_rcpt:
  deny    message = authentication required
          !authenticated = *
  deny    message = relay not permitted
          !domains = +local_domains
  require message = unknown user
          verify = recipient
  accept

begin routers
dovecot_user:
  driver = accept
  domains = +local_domains
  local_parts = lsearch;$D/exim/passwd
  transport = dovecot_lmtp

begin transports
dovecot_lmtp:
  driver = lmtp
  socket = $D/dovecot/run/lmtp
  batch_max = 200

begin retry
*  *  F,10m,5s

begin authenticators
plain:
  driver = plaintext
  public_name = PLAIN
  server_prompts = :
  server_condition = \${if and{{!eq{\$auth3}{}}{eq{\$auth3}{\${lookup{\$auth2}lsearch{$D/exim/passwd}}}}}}
  server_set_id = \$auth2
  server_advertise_condition = \${if eq{\$tls_in_cipher}{}{no}{yes}}
login:
  driver = plaintext
  public_name = LOGIN
  server_prompts = Username:: : Password::
  server_condition = \${if and{{!eq{\$auth2}{}}{eq{\$auth2}{\${lookup{\$auth1}lsearch{$D/exim/passwd}}}}}}
  server_set_id = \$auth1
  server_advertise_condition = \${if eq{\$tls_in_cipher}{}{no}{yes}}
EOF
chown -R Debian-exim:Debian-exim "$D/exim/spool" "$D/exim/log"
chmod 644 "$D/exim/exim.conf"
chown Debian-exim "$D/exim"

# Servers keep no handle on our output: ctest waits for it to close.
dovecot -c "$D/dovecot/dovecot.conf" </dev/null >"$D/log/dovecot-start.log" 2>&1 || { cat "$D/log/dovecot-start.log" >&2; exit 1; }
setsid exim -C "$D/exim/exim.conf" -bd -q5s </dev/null >/dev/null 2>&1 &

# Wait until all three ports accept connections and both pid files exist (cap: 20 s).
i=0
until perl -MIO::Socket::INET -e '
    for (@ARGV) { IO::Socket::INET->new(PeerAddr => "127.0.0.1", PeerPort => $_, Timeout => 1) or exit 1 }' \
    "$IMAP_PORT" "$IMAPS_PORT" "$SMTP_PORT" \
    && [ -s "$D/dovecot/run/master.pid" ] && [ -s "$D/exim/exim.pid" ] && [ -S "$D/dovecot/run/lmtp" ]; do
  i=$((i + 1))
  if [ $i -gt 200 ]; then
    echo "start.sh: servers did not come up; logs in $D/log and $D/exim/log" >&2
    cat "$D/log/dovecot.log" "$D/exim/log/"* >&2 2>/dev/null || true
    "$HERE/stop.sh" --dir "$D" || true
    exit 1
  fi
  sleep 0.1
done

TMPENV="$ENVFILE.tmp.$$"
cat > "$TMPENV" <<EOF
MAILTEST_DIR=$D
MAILTEST_HOST=127.0.0.1
MAILTEST_IMAP_PORT=$IMAP_PORT
MAILTEST_IMAPS_PORT=$IMAPS_PORT
MAILTEST_SMTP_PORT=$SMTP_PORT
MAILTEST_CA=$D/tls/ca.crt
MAILTEST_OTHER_CA=$D/tls/other-ca.crt
MAILTEST_DOMAIN=$DOMAIN
MAILTEST_USERS_FILE=$D/users
MAILTEST_MAILDIR_ROOT=$D/mail
MAILTEST_DOVECOT_CONF=$D/dovecot/dovecot.conf
MAILTEST_DOVECOT_LOG=$D/log/dovecot.log
MAILTEST_DOVECOT_PID=$(cat "$D/dovecot/run/master.pid")
MAILTEST_EXIM_PID=$(cat "$D/exim/exim.pid")
MAILTEST_SEED=$HERE/seed.pl
EOF
chmod 644 "$TMPENV"
mv "$TMPENV" "$ENVFILE"
echo "mail servers up in $D: imap $IMAP_PORT, imaps $IMAPS_PORT, smtp $SMTP_PORT"
