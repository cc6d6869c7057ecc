"""What an end-to-end test needs of the machine, checked before it starts, and the private
folders it plays in.

A test whose machine lacks something ends with SKIP (CTest's SKIP_RETURN_CODE for these tests)
after one line saying what was missing: a machine that cannot run it has not failed it."""
import atexit
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def skip(reason):
    print(f"skipped: {reason}", flush=True)
    sys.exit(SKIP)


def programs(*names):
    missing = [name for name in names if not shutil.which(name)]
    if missing:
        skip(f"needs {', '.join(missing)}, not installed (scripts/install-deps.sh --test installs it)")


def modules(*names):
    missing = [name for name in names if importlib.util.find_spec(name) is None]
    if missing:
        skip(f"needs the Python modules {', '.join(missing)} (scripts/install-deps.sh --test installs them)")


def display_server(window_manager=False):
    """A private X server to start, and what the tests drive and read it with."""
    programs("Xvfb", "xdotool", "import", *(["openbox"] if window_manager else []))
    modules("PIL", "Xlib")


def root():
    if os.geteuid() != 0:
        skip("needs root")


def mount_namespaces():
    """A private mount namespace with a /proc of its own mounted in it, as the package test
    runs its root's commands: a container or chroot may allow neither."""
    with tempfile.TemporaryDirectory() as folder:
        probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "--fork", "/bin/sh", "-c",
                                'mount -t proc proc "$0"', folder], capture_output=True, text=True)
    if probe.returncode != 0:
        said = probe.stderr.strip().splitlines()
        skip("needs mount namespaces, which this machine refuses"
             + (f" ({said[-1]})" if said else ""))


def private_user_folders():
    """Points the player's folders (data, settings, caches) into a fresh temporary folder for
    this process and everything it starts, removed at exit: records, replays, the music folder
    and font caches never reach the real user's home."""
    home = tempfile.mkdtemp(prefix="kestrava-e2e-")
    atexit.register(shutil.rmtree, home, ignore_errors=True)
    for name, folder in (("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache")):
        os.environ[name] = os.path.join(home, folder)
        os.makedirs(os.environ[name])
    return home
