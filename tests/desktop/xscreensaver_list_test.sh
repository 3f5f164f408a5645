#!/usr/bin/env bash
# marevo-xscreensaver on the files users have: a new account, a file of the
# settings dialog's with a "selected:" saver, files edited by hand (Marevo
# in the middle, no list of their own, the list as the last line), a linked
# file, and the dialog open. The daemon's side is in the daemon tests.
# Usage: xscreensaver_list_test.sh path/to/marevo-xscreensaver
set -uo pipefail
command="$1"
defaults=/etc/X11/app-defaults/XScreenSaver
status=0
fail() { echo "FAIL: $*"; status=1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

run() { HOME="$work/home" sh "$command" "$@"; }
fresh() { rm -rf "$work/home"; mkdir -p "$work/home"; }
file="$work/home/.xscreensaver"

# The entries of the file's programs list, one to a line (as the daemon
# numbers them, from 1), and the value of one setting.
programs() {
  awk '/^[[:space:]]*programs[[:space:]]*:/ { inside = 1 }
       inside { line = $0; more = sub(/\\$/, "", line); value = value line; if (!more) exit }
       END { sub(/^[[:space:]]*programs[[:space:]]*:/, "", value)
             n = split(value, parts, /\\n/)
             for (i = 1; i <= n; ++i) { gsub(/^[[:space:]]+|[[:space:]]+$/, "", parts[i]); if (parts[i] != "") print parts[i] } }' "$1"
}
setting() { sed -n "s/^$2:[[:space:]]*//p" "$1"; }
systemCount="$(awk '/^\*programs/ { inside = 1 } inside { n += gsub(/\\n/, "") } inside && !/\\$/ { print n; exit }' "$defaults")"

echo "== a new account: the system's list, then Marevo =="
fresh
said="$(run add)" || fail "add on a new account"
count="$(programs "$file" | wc -l)"
[ "$count" -eq "$((systemCount + 1))" ] || fail "$count programs, not $systemCount + 1"
[ "$(programs "$file" | tail -n 1)" = '"Marevo"  marevo --root' ] || fail "Marevo is not last: $(programs "$file" | tail -n 1)"
[[ "$said" == *"program $count "* ]] || fail "it does not say Marevo's number: $said"
[ "$(stat -c %a "$file")" = 644 ] || fail "mode $(stat -c %a "$file")"
cp "$file" "$work/once"
run add >/dev/null || fail "add again"
cmp -s "$file" "$work/once" || fail "a second add changed the file"
run remove >/dev/null || fail "remove"
diff <(programs "$file") <(programs <(sed 's/^\*//' "$defaults")) >/dev/null || fail "remove did not give back the system's list"

echo "== the dialog's file with a selected saver: the selection stays =="
fresh
{ printf '# XScreenSaver Preferences File\nmode:\t\tone\nselected:\t2\n'
  printf 'programs:\t\t\t\t\t      \\\n\t\t\t\tmaze --root\t\t\t\t    \\n\\\n'
  printf -- '-\t\t\t\tpyro --root\t\t\t\t    \\n\\\n\t\t\t\tpopsquares -root\t\t\t    \\n\\\n'
  printf -- '- GL: \t\t\t\tsquirtorus --root\t\t\t    \\n\n\npointerHysteresis: 10\n'; } >"$file"
chmod 600 "$file"
cp "$file" "$work/before"
run add >/dev/null || fail "add"
[ "$(programs "$file" | sed -n 3p)" = 'popsquares -root' ] || fail "program 3 (selected: 2) moved"
[ "$(setting "$file" selected)" = 2 ] || fail "selected: $(setting "$file" selected)"
[ "$(programs "$file" | sed -n 5p)" = '"Marevo"  marevo --root' ] || fail "Marevo is not program 5"
[ "$(setting "$file" pointerHysteresis)" = 10 ] || fail "a setting after the list was lost"
[ "$(stat -c %a "$file")" = 600 ] || fail "the file's mode changed"
run remove >/dev/null || fail "remove"
cmp -s "$file" "$work/before" || { fail "remove did not give back the file"; diff "$work/before" "$file"; }

echo "== Marevo in the middle (the old hand edit): later selections move up =="
for selected in 0:0 1:-1 3:2; do
  fresh
  { printf 'selected: %s\nprograms: \\\n  maze --root \\n\\\n  "Marevo" /usr/libexec/xscreensaver/marevo --root \\n\\\n' "${selected%%:*}"
    printf '  qix --root \\n\\\n  popsquares --root \\n\n'; } >"$file"
  run remove >/dev/null || fail "remove"
  [ "$(programs "$file" | tr '\n' ,)" = 'maze --root,qix --root,popsquares --root,' ] || fail "list: $(programs "$file" | tr '\n' ,)"
  [ "$(setting "$file" selected)" = "${selected##*:}" ] || fail "selected: ${selected%%:*} became $(setting "$file" selected), not ${selected##*:}"
done

echo "== a file with no list of its own, and one whose list ends the file =="
fresh
printf 'mode: one\nselected: 7\n' >"$file"
run add >/dev/null || fail "add"
[ "$(programs "$file" | wc -l)" -eq "$((systemCount + 1))" ] || fail "the system's list is not kept before Marevo"
[ "$(setting "$file" selected)" = 7 ] || fail "selected changed"
fresh
printf 'mode: random\nprograms: maze --root \\n\\\n  qix --root' >"$file"
run add >/dev/null || fail "add"
[ "$(programs "$file" | tr '\n' ,)" = 'maze --root,qix --root,"Marevo"  marevo --root,' ] || fail "list: $(programs "$file" | tr '\n' ,)"

echo "== a linked file stays a link; nothing to remove changes nothing =="
fresh
mkdir -p "$work/dotfiles"
printf 'programs: maze --root \\n\n' >"$work/dotfiles/xscreensaver"
ln -s "$work/dotfiles/xscreensaver" "$file"
run add >/dev/null || fail "add"
[ -L "$file" ] || fail "the link was replaced"
grep -q marevo "$work/dotfiles/xscreensaver" || fail "the linked file did not change"
rm -f "$work/dotfiles/xscreensaver" "$file"
run remove >/dev/null || fail "remove without a file"
[ ! -e "$file" ] || fail "remove made a file"

echo "== the settings dialog open: refused, file untouched =="
fresh
printf 'programs: maze --root \\n\n' >"$file"
cp "$file" "$work/before"
cp "$(command -v sleep)" "$work/xscreensaver-settings"
"$work/xscreensaver-settings" 30 &
dialog=$!
# Until it runs under that name (the shell's fork is still "bash").
for _ in $(seq 1000); do [ "$(cat "/proc/$dialog/comm" 2>/dev/null)" = xscreensaver-se ] && break; done
said="$(run add 2>&1)"
code=$?
kill "$dialog"
[ "$code" -eq 1 ] || fail "add with the dialog open ended with $code"
[[ "$said" == *"xscreensaver-settings is open"* ]] || fail "it does not say why: $said"
cmp -s "$file" "$work/before" || fail "the file changed"

echo "== Marevo listed already: its number, the file untouched =="
fresh
printf 'programs: maze --root \\n\\\n  "Marevo" marevo --root \\n\\\n  qix --root \\n\n' >"$file"
cp "$file" "$work/before"
said="$(run add)" || fail "add with Marevo listed"
[[ "$said" == *"already program 2 "* ]] || fail "it does not say Marevo's number: $said"
cmp -s "$file" "$work/before" || fail "the file changed"

# A refusal: exit 1, one line on stderr that names the command, nothing on
# stdout, the file byte for byte as it was and no temporary file beside it.
# The line is left in $said.
refused() { # what, then the command's words
  local what="$1" out code
  shift
  cp -p "$file" "$work/before" 2>/dev/null || rm -f "$work/before"
  out="$("$@" 2>"$work/err")"
  code=$?
  said="$(cat "$work/err")"
  [ "$code" -eq 1 ] || fail "$what: exit $code"
  [ -z "$out" ] || fail "$what: said on stdout: $out"
  [ "$(wc -l <"$work/err")" -eq 1 ] && [[ "$said" == marevo-xscreensaver:* ]] || fail "$what: not one line of ours: $said"
  if [ -e "$work/before" ]; then cmp -s "$file" "$work/before" || fail "$what: the file changed"; fi
  ls -A "$(dirname "$file")" | grep -q '^\.xscreensaver\.' && fail "$what: a temporary file is left: $(ls -A "$(dirname "$file")")"
}

echo "== files XScreenSaver never writes: refused, left alone =="
for kind in nul crlf; do
  for action in add remove; do
    fresh
    case $kind in
    nul) printf 'mode: one\000\nprograms: maze --root \\n\\\n  "Marevo" marevo --root \\n\n' >"$file" ;;
    crlf) printf 'mode: one\r\nprograms: maze --root \\n\\\r\n  "Marevo" marevo --root \\n\r\n' >"$file" ;;
    esac
    refused "$kind $action" run "$action"
    case $kind in nul) want=NUL ;; crlf) want=CRLF ;; esac
    [[ "$said" == *"$want"* ]] || fail "$kind $action: it does not say why: $said"
  done
done
fresh
printf 'programs: maze --root \\n\n' >"$file"
chmod 444 "$file"
refused "a 0444 file" run add
[[ "$said" == *read-only* ]] || fail "a 0444 file: $said"
# Nothing to change there: nothing to refuse.
[[ "$(run remove 2>&1)" == "Marevo is not listed in "* ]] || fail "remove on a 0444 file without Marevo"

# Full and read-only file systems need a mount of their own (root).
fresh
if mount -t tmpfs -o size=32k,mode=755 tmpfs "$work/home" 2>/dev/null; then
  trap 'umount "$work/home" 2>/dev/null; rm -rf "$work"' EXIT
  # Fills the disk up to less than half the file's size.
  fill() { head -c $(( $(stat -f -c '%a * %S' "$work/home") - $(stat -c %s "$file") / 2 )) /dev/zero >"$work/home/filler" 2>/dev/null; }
  echo "== a full disk: the file as it was, no temporary, one line =="
  # Marevo listed (remove has to write), then not (add has to).
  for action in remove add; do
    rm -f "$work/home/filler"
    [ $action = remove ] && { run add >/dev/null || fail "add on the small disk"; }
    [ $action = add ] && { run remove >/dev/null || fail "remove on the small disk"; }
    fill
    refused "$action on a full disk" run $action
    [[ "$said" == *"No space left on device"* ]] || fail "$action on a full disk: it does not say why: $said"
  done
  rm -f "$work/home/filler"
  echo "== a read-only home =="
  run add >/dev/null || fail "add on the small disk"
  mount -o remount,ro "$work/home"
  refused "a read-only home" run remove
  [[ "$said" == *"Read-only file system"* ]] || fail "a read-only home: $said"
  umount "$work/home"
else
  echo "(not root: the full and read-only disks are not tried)"
fi

echo "== after the package is removed: the note's one step takes Marevo out =="
step="$(sed -n 's/^.*\(sed -i .*\.xscreensaver\).*$/\1/p' "$(dirname "$command")/postrm")"
[ -n "$step" ] || fail "no sed step in the package's note"
for account in new dialog; do
  fresh
  if [ $account = dialog ]; then
    { printf '# XScreenSaver Preferences File\nmode:\t\tone\nselected:\t1\n'
      printf 'programs:\t\t\t\t\t      \\\n\t\t\t\tmaze --root\t\t\t\t    \\n\\\n'
      printf -- '-\t\t\t\tpyro --root\t\t\t\t    \\n\n\npointerHysteresis: 10\n'; } >"$file"
  fi
  run add >/dev/null || fail "$account: add"
  cp "$file" "$work/added"
  run remove >/dev/null || fail "$account: remove"
  cp "$file" "$work/removed"
  cp "$work/added" "$file"
  HOME="$work/home" sh -c "$step" || fail "$account: '$step' failed"
  [ "$(programs "$file" | grep -c -i marevo)" -eq 0 ] || fail "$account: Marevo is still listed after '$step'"
  diff <(programs "$file") <(programs "$work/removed") >/dev/null || fail "$account: '$step' gives another list than remove"
  [ $account = dialog ] && { [ "$(setting "$file" pointerHysteresis)" = 10 ] || fail "$account: a setting after the list was lost"; }
done

echo "== the command line =="
for arguments in "" "list" "add remove"; do
  # shellcheck disable=SC2086
  run $arguments >/dev/null 2>&1
  code=$?
  [ "$code" -eq 2 ] || fail "'$arguments' ended with $code"
done
[[ "$(run --help)" == "Usage: marevo-xscreensaver add|remove"* ]] || fail "--help"
exit $status
