#!/bin/sh
# How ctest starts the Windows build's test programs under Wine: the command
# given (env, the prefix, wine64, the program and its arguments) is run with
# its two streams kept aside. Wine now and then fails to start a program at
# all, ending it with a nonzero status and nothing on either stream (seen
# about once in a thousand starts, most often when the machine is loaded). A
# GoogleTest program always prints before it tests, so such an end is never
# the test's own: the start is made again, at most twice, and said on
# standard error. The streams are then passed on as the program left them.
out=$(mktemp) || exit 70
err=$(mktemp) || { rm -f "$out"; exit 70; }
trap 'rm -f "$out" "$err"' EXIT
attempt=0
while :; do
  "$@" >"$out" 2>"$err"
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$attempt" -ge 2 ]; then
    break
  fi
  attempt=$((attempt + 1))
  echo "wine-launch: Wine ended the start with status $status and no output; starting it" \
    "again ($attempt of 2)" >&2
done
cat "$out"
cat "$err" >&2
exit "$status"
