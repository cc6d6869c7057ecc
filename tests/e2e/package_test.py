#!/usr/bin/python3
"""Makes the Debian package of this build, has lintian look at it, installs it into a fresh
Debian 12 root, starts the installed game there under Xvfb from an empty folder, runs the
installed tools, then removes the package and looks for anything it left behind."""
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

import needs

BUILD_DIR, SOURCE_DIR = sys.argv[1], sys.argv[2]
HOST_SOURCES = "/etc/apt/sources.list.d/debian.sources"


def mirror():
    """The Debian mirror this machine's apt uses."""
    if os.path.exists(HOST_SOURCES):
        with open(HOST_SOURCES) as sources:
            for line in sources:
                if line.startswith("URIs:") and "security" not in line:
                    return line.split()[1]
    return "http://deb.debian.org/debian"


def mirror_reachable():
    release = mirror().rstrip("/") + "/dists/bookworm/Release"
    try:
        with urllib.request.urlopen(release, timeout=30):
            pass
    except OSError as error:
        needs.skip(f"needs Debian's mirror for debootstrap, and {release} cannot be had ({error})")


needs.root()
needs.programs("debootstrap", "lintian", "dpkg-deb", "cpack", "unshare", "chroot", "setpriv")
needs.mount_namespaces()
mirror_reachable()
needs.display_server()

from screens import load_title, title_drift
from xvfb import Xserver

# In the build folder, where a root of a few hundred MB is expected; a name of this run's own.
SCRATCH = tempfile.mkdtemp(prefix="package-test-", dir=BUILD_DIR)
ROOT = os.path.join(SCRATCH, "root")
# What a package run leaves that belongs to no package: apt's and dpkg's books, caches, logs.
# and what the player's programs keep in the player's home (their music folder, caches).
BOOKKEEPING = ("proc", "dev", "tmp", "run", "root", "var/cache", "var/lib/apt", "var/lib/dpkg",
               "var/log", "var/lib/systemd", "etc/ld.so.cache", "home/player")
PLAYER = dict(HOME="/home/player", USER="player", LOGNAME="player",
              PATH="/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games")
failures = []


def check(condition, message, detail=""):
    """Says how a check went, and what was seen when it failed."""
    print(("ok   " if condition else "FAIL ") + message, flush=True)
    if not condition:
        print(detail.strip(), flush=True)
        failures.append(message)
    return condition


def require(condition, message, detail=""):
    """A check the later steps cannot do without."""
    if not check(condition, message, detail):
        raise SystemExit(1)


def step(message):
    print(f"--- {message} ({time.strftime('%H:%M:%S')})", flush=True)


def mounted_under(path):
    with open("/proc/mounts") as mounts:
        return [line.split()[1] for line in mounts if line.split()[1].startswith(path + "/")]


def remove_scratch():
    # A mount left inside the root would take the host's files with it.
    if mounted_under(ROOT):
        raise RuntimeError(f"still mounted under {ROOT}: {mounted_under(ROOT)}")
    shutil.rmtree(SCRATCH, ignore_errors=True)


def in_root(command, as_player=False, **options):
    """Runs command inside the root, as root or as its player, with its own /proc in a mount
    namespace that ends with it."""
    become = ["setpriv", "--reuid=player", "--regid=player", "--init-groups"] if as_player else []
    wrapped = ["/usr/bin/unshare", "--mount", "--propagation", "private", "--fork", "/usr/sbin/chroot", ROOT,
               "/bin/sh", "-c", 'mount -t proc proc /proc && exec "$@"', "sh"] + become + command
    env = dict(PLAYER) if as_player else dict(PATH="/usr/sbin:/usr/bin:/sbin:/bin", HOME="/root")
    env.update(LANG="C.UTF-8", DEBIAN_FRONTEND="noninteractive", **options.pop("env", {}))
    return subprocess.Popen(wrapped, env=env, **options)


def run_in_root(command, as_player=False, timeout=900):
    process = in_root(command, as_player, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    output, _ = process.communicate(timeout=timeout)
    return process.returncode, output


def is_bookkeeping(path):
    return any(path == kept or path.startswith(kept + "/") for kept in BOOKKEEPING)


def files_in_root():
    found = set()
    for folder, subfolders, files in os.walk(ROOT):
        relative = os.path.relpath(folder, ROOT)
        subfolders[:] = [name for name in subfolders
                         if not is_bookkeeping(os.path.normpath(os.path.join(relative, name)))]
        for name in files + subfolders:
            path = os.path.normpath(os.path.join(relative, name))
            if not is_bookkeeping(path):
                found.add(path)
    return found


def build_package():
    step("cpack -G DEB")
    made = subprocess.run(["cpack", "-G", "DEB", "-B", os.path.join(SCRATCH, "deb")], cwd=BUILD_DIR,
                          capture_output=True, text=True)
    require(made.returncode == 0, "cpack makes the package", made.stdout + made.stderr)
    debs = glob.glob(os.path.join(SCRATCH, "deb", "kestrava_*.deb"))
    require(len(debs) == 1, "it makes one package", str(debs))
    deb = debs[0]
    depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], capture_output=True, text=True).stdout
    print(f"{os.path.basename(deb)}: {os.path.getsize(deb)} bytes\nDepends: {depends.strip()}")
    for library in ("libsdl2", "libmpg123", "libfftw3", "libtheora", "libfontconfig", "libgl1"):
        check(library in depends, f"it depends on {library}")
    return deb


def lint(deb):
    step("lintian")
    report = subprocess.run(["lintian", "--display-info", deb], capture_output=True, text=True)
    print(report.stdout + report.stderr)
    errors = [line for line in report.stdout.splitlines() if line.startswith("E:")]
    check(not errors, "lintian finds no error", "\n".join(errors))


def make_root():
    step("debootstrap")
    made = subprocess.run(["debootstrap", "--variant=minbase", "bookworm", ROOT, mirror()],
                          capture_output=True, text=True)
    require(made.returncode == 0, "debootstrap makes a Debian 12 root", made.stderr[-3000:])
    if os.path.exists(HOST_SOURCES):
        # The same suites as this machine (updates and security too), which the package was built on.
        os.remove(os.path.join(ROOT, "etc/apt/sources.list"))
        shutil.copy(HOST_SOURCES, os.path.join(ROOT, "etc/apt/sources.list.d"))
    policy = os.path.join(ROOT, "usr/sbin/policy-rc.d")
    with open(policy, "w") as script:
        script.write("#!/bin/sh\nexit 101\n")  # no service starts inside the root
    os.chmod(policy, 0o755)
    code, output = run_in_root(["apt-get", "update", "-qq"])
    require(code == 0, "apt-get update in the root", output[-3000:])
    code, output = run_in_root(["useradd", "--create-home", "player"])
    require(code == 0, "a player's account in the root", output)
    code, output = run_in_root(["mkdir", "/home/player/empty"], as_player=True)
    require(code == 0, "an empty folder to start from", output)


def install(deb):
    step("apt install ./kestrava_*.deb")
    shutil.copy(deb, os.path.join(ROOT, "tmp"))
    code, output = run_in_root(["apt-get", "install", "-y", "-qq", "--no-install-recommends",
                                "/tmp/" + os.path.basename(deb)])
    require(code == 0, "apt installs the package and what it depends on", output[-3000:])
    code, listing = run_in_root(["dpkg", "-L", "kestrava"])
    installed = set(listing.split())
    for path in ("/usr/games/kestrava", "/usr/games/kestrava-analyze", "/usr/games/kestrava-sim",
                 "/usr/share/kestrava/dat/image/board/title.png",
                 "/usr/share/applications/kestrava.desktop",
                 "/usr/share/icons/hicolor/256x256/apps/kestrava.png",
                 "/usr/share/metainfo/io.github.kestrava.Kestrava.metainfo.xml",
                 "/usr/share/doc/kestrava/copyright", "/usr/share/man/man6/kestrava.6.gz",
                 "/usr/share/man/man6/kestrava-analyze.6.gz", "/usr/share/man/man6/kestrava-sim.6.gz"):
        check(path in installed, f"the package installs {path}")
    return installed


def play():
    step("the installed game")
    title = load_title(SOURCE_DIR)
    with Xserver() as xserver, tempfile.TemporaryFile() as errors:
        # The root shares this machine's network, so the game reaches the X server by its
        # abstract socket.
        game = in_root(["/bin/sh", "-c", "cd ~/empty && exec kestrava"], as_player=True,
                       stderr=errors, env=dict(DISPLAY=xserver.name, SDL_AUDIODRIVER="dummy"))
        try:
            window = xserver.find_window(game, timeout=120)
            shot, _ = xserver.wait_for_picture(window, lambda shot: title_drift(shot, title) < 6, frames=600)
            drift = title_drift(shot, title)
            check(drift < 6, f"the installed game shows its title picture (difference {drift:.1f})")
            pid = subprocess.run(["xdotool", "getwindowpid", str(window)], env=xserver.env,
                                 capture_output=True, text=True).stdout
            os.kill(int(pid), signal.SIGTERM)  # the game itself, not the chroot around it
            code = game.wait(30)
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()
        errors.seek(0)
        said = errors.read().decode(errors="replace")
    check(code == 0, f"SIGTERM ends it with 0 (got {code})", said)
    check("cannot load picture" not in said.lower(), "every picture loads", said)
    music = os.path.join(ROOT, "home/player/.local/share/kestrava/PlayList")
    shipped = sorted(name for name in os.listdir(os.path.join(SOURCE_DIR, "PlayList"))
                     if name.endswith(".mp3"))
    check(os.path.isdir(music) and sorted(os.listdir(music)) == shipped,
          "the first start makes the player's music folder with the demo tracks")
    check(not os.listdir(os.path.join(ROOT, "home/player/empty")),
          "nothing is written into the working folder")


def run_tools():
    step("the installed tools")
    track = "/usr/share/kestrava/PlayList/" + sorted(
        name for name in os.listdir(os.path.join(SOURCE_DIR, "PlayList")) if name.endswith(".mp3"))[0]
    code, output = run_in_root(["/bin/sh", "-c", 'cd ~/empty && exec kestrava-sim --track "$0" '
                                "--seed 1 --frames 300 --bot", track], as_player=True)
    check(code == 0 and "stage 1:" in output, "kestrava-sim plays from an empty folder", output[-3000:])
    code, output = run_in_root(["kestrava-analyze", track], as_player=True)
    check(code == 0 and "band" in output.lower(), "kestrava-analyze reads a track", output[-3000:])


def remove(installed, before):
    step("apt purge kestrava")
    code, output = run_in_root(["apt-get", "purge", "-y", "-qq", "kestrava"])
    check(code == 0, "apt removes the package", output[-3000:])
    left = [path for path in installed
            if os.path.lexists(ROOT + path) and not os.path.isdir(ROOT + path)]
    check(not left, "none of its files is left", "\n".join(left))
    code, output = run_in_root(["apt-get", "autoremove", "--purge", "-y", "-qq"])
    check(code == 0, "apt removes what only it needed", output[-3000:])
    left = sorted(files_in_root() - before)
    check(not left, "the root is as it was before the package came", "\n".join(left[:100]))


try:
    deb = build_package()
    lint(deb)
    make_root()
    before = files_in_root()
    installed = install(deb)
    play()
    run_tools()
    remove(installed, before)
finally:
    step("done")
    remove_scratch()
sys.exit(1 if failures else 0)
