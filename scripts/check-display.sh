#!/usr/bin/env bash
# Exits 0 when the program can show its windows here. Otherwise says so in one line (Polish under
# a Polish locale, English otherwise) with the way to run it under Xvfb, and exits 1: Qt itself
# would abort with advice to reinstall the application.
set -euo pipefail

has() { [ -n "${!1:-}" ]; }

case "${QT_QPA_PLATFORM:-}" in
    "") if has DISPLAY || has WAYLAND_DISPLAY; then exit 0; fi ;;
    xcb*) if has DISPLAY; then exit 0; fi ;;
    wayland*) if has WAYLAND_DISPLAY; then exit 0; fi ;;
    *) exit 0 ;; # offscreen, vnc, ...: a platform chosen that needs no display
esac

lang=${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}
if [[ "$lang" == pl* ]]; then
    echo "KALVESTRA potrzebuje sesji graficznej (nie ustawiono DISPLAY ani WAYLAND_DISPLAY); bez niej: xvfb-run -a ./run.sh" >&2
else
    echo "KALVESTRA needs a desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set); without one: xvfb-run -a ./run.sh" >&2
fi
exit 1
