#!/usr/bin/env bash
# Runs a test (the command and its arguments) with a home folder and XDG
# folders of its own, made for this run and removed after it: no test reads
# or writes the home of whoever runs the suite (a file dialog's history, a
# screen reader's settings), and none sees another's.
set -u
home="$(mktemp -d "${TMPDIR:-/tmp}/corvale-test-home.XXXXXX")"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state"
"$@"
