# An Xvfb display for the Wine runs, sourced by scripts/wine-run and
# scripts/test.sh.
#   start_display DISPLAY SCREEN  starts Xvfb there unless a live server is there
#                                 already; display_pid is the server it started,
#                                 empty when it found one
#   stop_display                  stops the server start_display started, by its
#                                 process id, waiting at most five seconds

# Only a socket that takes a connection is a live display: a server that ended
# without cleaning up leaves its lock and socket behind.
display_live() {
  python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).connect(sys.argv[1])' "/tmp/.X11-unix/X${1#:}" \
    2>/dev/null
}

start_display() {
  display_pid=
  local display=$1 screen=$2 number=${1#:}
  display_live "$display" && return 0
  rm -f "/tmp/.X11-unix/X$number" "/tmp/.X$number-lock"
  # In a session of its own, so no signal meant for the caller's terminal
  # reaches it; it holds none of the caller's output.
  setsid Xvfb "$display" -screen 0 "$screen" -nolisten tcp </dev/null >/dev/null 2>&1 &
  display_pid=$!
  for _ in $(seq 50); do display_live "$display" && return 0; sleep 0.1; done
  echo "Xvfb did not start on $display" >&2
  return 1
}

stop_display() {
  [ -n "${display_pid:-}" ] || return 0
  kill "$display_pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$display_pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$display_pid" 2>/dev/null || true
  display_pid=
}
