# Sourced by the shell tests that run an outside host, and by tools/krv for what the build runs.
# use_own_home DIR: makes DIR the home of everything the test starts, in full: HOME and the XDG
# folders below it (settings, caches, data, state), so that the host and the plug-in read and write
# nothing of the user's, wherever the user's XDG variables point, and the test finds what the host
# wrote where it expects it.
use_own_home() {
    export HOME="$1"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
    export XDG_DATA_HOME="$HOME/.local/share" XDG_STATE_HOME="$HOME/.local/state"
    mkdir -p "$HOME"
}
