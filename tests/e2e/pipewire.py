"""A private PipeWire for an end-to-end test: pipewire, wireplumber and, if asked, its
PulseAudio layer pipewire-pulse, on a session D-Bus of their own, with a null sink ("out",
recorded through "out.monitor") as the only device. Everything lives in the test's folder
(runtime folder, home, settings, state): nothing reaches the user's own sound server or
devices, so any number of these run side by side.

    import pipewire
    with pipewire.running(folder, pulse=True) as server:
        subprocess.run([game], env=server.env)  # clients run with server.env
        server.kill()                             # the sound server dies (not the bus)
        server.start()                            # and comes back: True once it answers

`running` skips the test (needs.skip) where the programs are missing or PipeWire cannot start
here, saying why; it is ready when the server itself says so (the sink is the default one, and
with pulse=True the PulseAudio layer names it too), never after a fixed time."""
import contextlib
import os
import signal
import subprocess
import time

import needs

SINK = "out"
POLL = 0.05  # how often a wait asks the server again

# The null sink is the graph's only device and driver; the rate is the graph's own.
SERVER_CONF = """context.properties = {{ default.clock.rate = {rate} }}
context.objects = [
    {{ factory = adapter
        args = {{
            factory.name     = support.null-audio-sink
            node.name        = {sink}
            node.description = "Test sink"
            media.class      = Audio/Sink
            audio.position   = [ FL FR ]
            object.linger    = true
            priority.driver  = 1000
            priority.session = 1000
        }}
    }}
]
"""
# The session manager leaves the machine's real devices alone.
SESSION_CONF = {
    "main.lua.d": "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\n"
                  "libcamera_monitor.enabled = false\n",
    "bluetooth.lua.d": "bluez_monitor.enabled = false\n",
}


def programs(pulse=True):
    """Skips the test unless the programs are installed."""
    needs.programs("dbus-daemon", "pipewire", "wireplumber", "pw-cli", "pw-metadata",
                   *(["pipewire-pulse", "pactl"] if pulse else []))


class PipeWire:
    def __init__(self, folder, pulse=True, rate=48000):
        self.folder, self.pulse = folder, pulse
        runtime = os.path.join(folder, "run")
        os.makedirs(runtime, mode=0o700)
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith(("PIPEWIRE_", "PULSE_", "DBUS_", "XDG_", "SDL_AUDIO"))
                    and key != "DISPLAY"}
        for name, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_STATE_HOME", "state"),
                          ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache")):
            self.env[name] = os.path.join(folder, sub)
            os.makedirs(self.env[name])
        self.env["XDG_RUNTIME_DIR"] = runtime
        # Without the PulseAudio layer the address leads nowhere: no client finds, or spawns, another.
        self.env["PULSE_SERVER"] = "unix:" + os.path.join(runtime, "pulse", "native")
        config = self.env["XDG_CONFIG_HOME"]
        os.makedirs(os.path.join(config, "pipewire", "pipewire.conf.d"))
        with open(os.path.join(config, "pipewire", "pipewire.conf.d", "50-test.conf"), "w") as conf:
            conf.write(SERVER_CONF.format(rate=rate, sink=SINK))
        for sub, text in SESSION_CONF.items():
            os.makedirs(os.path.join(config, "wireplumber", sub))
            with open(os.path.join(config, "wireplumber", sub, "51-test.lua"), "w") as conf:
                conf.write(text)
        self.log_path = os.path.join(folder, "pipewire.log")
        self.log = open(self.log_path, "ab")
        self.bus = None
        self.servers = []

    def _spawn(self, *command):
        return subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL, stdout=self.log,
                                stderr=self.log)

    def _asks(self, command, answer):
        said = subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, timeout=30)
        return said.returncode == 0 and answer in said.stdout

    def _until(self, command, answer, deadline):
        while time.monotonic() < deadline:
            if any(process.poll() is not None for process in [self.bus, *self.servers]):
                return False
            if self._asks(command, answer):
                return True
            time.sleep(POLL)
        return False

    def start(self, timeout=30):
        """Starts the servers (and the bus, the first time): True once they answer, False if
        they cannot start here."""
        deadline = time.monotonic() + timeout
        if self.bus is None:
            self.bus = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--print-address=1",
                 "--address=unix:path=" + os.path.join(self.env["XDG_RUNTIME_DIR"], "bus")],
                env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self.log, text=True)
            address = self.bus.stdout.readline().strip()  # printed once it listens
            if not address:
                return False
            self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.servers = [self._spawn("pipewire")]
        if not self._until(["pw-cli", "info", "0"], "Core", deadline):
            return False
        self.servers.append(self._spawn("wireplumber"))
        if self.pulse:
            self.servers.append(self._spawn("pipewire-pulse"))
        # The session manager has taken the sink as the default one.
        if not self._until(["pw-metadata", "0", "default.audio.sink"], f'"name":"{SINK}"', deadline):
            return False
        return not self.pulse or self._until(["pactl", "info"], f"Default Sink: {SINK}", deadline)

    def kill(self):
        """The sound server dies at once, as in a crash; the bus stays."""
        for process in reversed(self.servers):
            process.send_signal(signal.SIGKILL)
            process.wait()
        self.servers = []

    def stop(self):
        for process in [*reversed(self.servers), *([self.bus] if self.bus else [])]:
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.servers, self.bus = [], None
        self.log.close()

    def last_words(self):
        """The log's last line, to say why it would not start."""
        with open(self.log_path, errors="replace") as log:
            said = log.read().strip().splitlines()
        return said[-1] if said else ""


@contextlib.contextmanager
def running(folder, pulse=True, rate=48000):
    """A PipeWire started in `folder` (which must exist), stopped on leaving; skips the test
    where it cannot start. pulse: with its PulseAudio layer. rate: the graph's rate."""
    programs(pulse)
    server = PipeWire(folder, pulse, rate)
    try:
        if not server.start():
            server.stop()
            said = server.last_words()
            needs.skip("PipeWire cannot start here" + (f" ({said})" if said else ""))
        yield server
    finally:
        if server.bus or server.servers:
            server.stop()
