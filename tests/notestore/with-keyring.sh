#!/bin/sh
# Runs a command inside a private session bus with a fresh, unlocked keyring.
# Usage: dbus-run-session -- sh with-keyring.sh COMMAND [ARG...]
set -e
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
eval "$(printf 'keyring-test\n' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL VANTREL_TEST_KEYRING=1
"$@"
