# Shared by the scripts that drive Hitmapper's windows. Source it; it needs $repo set.

# The Windows form of a host path: Wine sees the host's file system as drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Runs the calling script again on a virtual display when there is none.
ensure_display() {
    if [ -z "${DISPLAY:-}" ]; then
        exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
    fi
}
