#!/usr/bin/perl
# Writes COUNT messages straight into USER's Maildir (as the `mail` user), the fast way to fill
# a large inbox for tests and benchmarks. Message n (FIRST, FIRST+1, ...) follows fixed rules,
# so that tests can compute what they should see:
#   - date: 2026-01-01 08:00:00 UTC plus n minutes (also the file's mtime, the internal date)
#   - unread when n % 3 == 0, otherwise flagged \Seen
#   - n % 4 == 1: From "Zoë Ångström" <zoe@example.org> and Subject "Grüße n", both encoded words;
#     otherwise From "Sender n" <sender(n % 7)@example.org> and Subject "Message n"
#   - n % 10 == 2: multipart/mixed with attachment "report-n.bin" (3000 bytes, byte j = (j + n) % 256)
#   - n % 10 == 7: multipart/mixed with attachment "résumé n.txt" (name as an encoded word),
#     text "Résumé of n\r\n" in UTF-8
#   - the body text is "Hello number n.\r\nLine two.\r\n"
#
#   seed.pl ENVFILE USER COUNT [FIRST]
use strict;
use warnings;
use POSIX qw(strftime);
use MIME::Base64 qw(encode_base64);

my ($envfile, $user, $count, $first) = @ARGV;
die "usage: seed.pl ENVFILE USER COUNT [FIRST]\n" unless defined $count && $count =~ /^\d+$/;
$first = 1 unless defined $first;
die "bad user\n" unless $user =~ /^[a-z]+$/;

my %env;
open(my $fh, '<', $envfile) or die "seed.pl: $envfile: $!\n";
while (<$fh>) { chomp; $env{$1} = $2 if /^(\w+)=(.*)$/; }
close $fh;
my $cur = "$env{MAILTEST_MAILDIR_ROOT}/$user/Maildir/cur";
die "seed.pl: no Maildir $cur\n" unless -d $cur;

if ($> == 0) {   # Dovecot's mail processes run as `mail` (uid and gid 8)
  my ($uid, $gid) = (getpwnam('mail'))[2, 3];
  $) = "$gid $gid"; $( = $gid; $> = $uid; $< = $uid;
}

my $base = 1767254400;   # 2026-01-01 08:00:00 UTC
my $host = 'seed';
my $ramp = join(q(), map { chr($_ % 256) } 0 .. 3255);
for my $n ($first .. $first + $count - 1) {
  my $t = $base + 60 * $n;
  my $date = strftime('%a, %d %b %Y %H:%M:%S +0000', gmtime($t));
  my ($from, $subject);
  if ($n % 4 == 1) {
    $from = '=?UTF-8?B?Wm/DqyDDhW5nc3Ryw7Zt?= <zoe@example.org>';
    $subject = "=?UTF-8?Q?Gr=C3=BC=C3=9Fe_$n?=";
  } else {
    $from = "Sender $n <sender" . ($n % 7) . '@example.org>';
    $subject = "Message $n";
  }
  my $head = "Return-Path: <sender\@example.org>\r\nFrom: $from\r\nTo: $user\@aurevo.test\r\n"
           . "Subject: $subject\r\nDate: $date\r\nMessage-ID: <seed-$n\@example.org>\r\nMIME-Version: 1.0\r\n";
  my $text = "Hello number $n.\r\nLine two.\r\n";
  my $msg;
  if ($n % 10 == 2 || $n % 10 == 7) {
    my $b = "=-=seed-$n=-=";
    my ($name, $type, $data);
    if ($n % 10 == 2) {
      $name = "report-$n.bin"; $type = 'application/octet-stream';
      $data = substr($ramp, $n % 256, 3000);
    } else {
      $name = "=?UTF-8?Q?r=C3=A9sum=C3=A9_$n.txt?="; $type = 'text/plain; charset=UTF-8';
      $data = "R\xc3\xa9sum\xc3\xa9 of $n\r\n";
    }
    my $enc = encode_base64($data, "\r\n");
    $msg = $head . "Content-Type: multipart/mixed; boundary=\"$b\"\r\n\r\n"
         . "--$b\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n$text"
         . "--$b\r\nContent-Type: $type; name=\"$name\"\r\nContent-Disposition: attachment; filename=\"$name\"\r\n"
         . "Content-Transfer-Encoding: base64\r\n\r\n$enc--$b--\r\n";
  } else {
    $msg = $head . "Content-Type: text/plain; charset=us-ascii\r\n\r\n$text";
  }
  my $flags = ($n % 3 == 0) ? '' : 'S';
  my $file = sprintf('%s/%d.M%dP%d.%s,S=%d:2,%s', $cur, $t, $n, $$, $host, length($msg), $flags);
  open(my $out, '>:raw', $file) or die "seed.pl: $file: $!\n";
  print $out $msg;
  close $out;
  utime($t, $t, $file);
}
