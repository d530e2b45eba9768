"""The tests' servers: tools/leaderboard/run-local.sh --no-game starts PostgreSQL, Redis and
the service in a temporary folder; tools/leaderboard/stack.sh stops and starts the pieces
one at a time. Everything is stopped again by process id."""
import os
import signal
import subprocess
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
STACK = os.path.join(ROOT, "tools", "leaderboard", "stack.sh")
RUN_LOCAL = os.path.join(ROOT, "tools", "leaderboard", "run-local.sh")


class Stack:
    def __init__(self, build, **settings):
        env = dict(os.environ)
        for key, value in settings.items():
            env["LEADERBOARD_" + key.upper()] = str(value)
        self.proc = subprocess.Popen([RUN_LOCAL, "--build", build, "--no-game"], stdout=subprocess.PIPE,
                                     text=True, env=env, start_new_session=False)
        self.url = self.proc.stdout.readline().strip()
        self.dir = self.proc.stdout.readline().strip()
        if not self.url.startswith("http://"):
            self.stop()
            raise RuntimeError("run-local.sh did not start the stack")

    def env(self):
        values = {}
        with open(os.path.join(self.dir, "env")) as f:
            for line in f:
                key, _, value = line.strip().partition("=")
                values[key] = value
        return values

    def step(self, *args, timeout=None):
        out = subprocess.run([STACK, self.dir, *args], check=True, stdout=subprocess.PIPE, text=True, timeout=timeout)
        return out.stdout.strip()

    def psql(self, sql):
        port = self.env()["PG_PORT"]
        cmd = ["psql", "-h", "127.0.0.1", "-p", port, "-U", "postgres", "-tAc", sql, "leaderboard"]
        if os.geteuid() == 0:
            cmd = ["runuser", "-u", "postgres", "--"] + cmd
        return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, text=True).stdout.strip()

    def log(self, name="main"):
        with open(os.path.join(self.dir, f"service-{name}.log"), errors="replace") as f:
            return f.read()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()


def wait_until(predicate, seconds=15, step=0.1):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(step)
    return False
