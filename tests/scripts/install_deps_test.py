#!/usr/bin/env python3
"""scripts/install-deps.sh while another apt holds the package lock: it says
it waits, apt waits for the lock instead of failing, and goes on once the
lock is free. apt works on a tree of its own here (APT_CONFIG), so the
system's lock and packages are not touched.
Usage: install_deps_test.py path/to/install-deps.sh"""
import fcntl
import os
import subprocess
import sys
import tempfile
import threading

script = sys.argv[1]
failures = []


def fail(message):
    print("FAIL: " + message)
    failures.append(message)


with tempfile.TemporaryDirectory() as root:
    for folder in ("var/lib/dpkg", "var/lib/apt/lists/partial", "var/cache/apt/archives/partial",
                   "etc/apt/sources.list.d", "etc/apt/apt.conf.d", "etc/apt/preferences.d", "var/log/apt"):
        os.makedirs(os.path.join(root, folder))
    open(os.path.join(root, "var/lib/dpkg/status"), "w").close()
    config = os.path.join(root, "apt.conf")
    with open(config, "w") as out:
        out.write(f'Dir "{root}/";\nDir::State::status "{root}/var/lib/dpkg/status";\n')

    # Held as apt and dpkg hold it (a POSIX record lock).
    lock = os.open(os.path.join(root, "var/lib/dpkg/lock-frontend"), os.O_RDWR | os.O_CREAT)
    fcntl.lockf(lock, fcntl.LOCK_EX)
    environment = dict(os.environ, APT_CONFIG=config, MAREVO_APT_LOCK_TIMEOUT="120")
    # A package no system has, so that it is missing and apt ends at once
    # once it has the lock.
    run = subprocess.Popen(["bash", script, "marevo-no-such-package"], env=environment,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    killer = threading.Timer(60, run.kill)
    killer.start()
    lines = []
    for line in run.stdout:
        lines.append(line.rstrip("\n"))
        if line.startswith("Waiting for cache lock"):
            break
    said = "\n".join(lines)
    if not any("waiting up to 120 s" in line for line in lines):
        fail("no line says that it waits for the lock:\n" + said)
    if not lines or not lines[-1].startswith("Waiting for cache lock"):
        fail("apt did not wait for the lock:\n" + said)
    if run.poll() is not None:
        fail(f"it ended ({run.returncode}) while the lock was held")
    os.close(lock)
    rest = run.stdout.read()
    run.wait()
    killer.cancel()
    if "Unable to locate package marevo-no-such-package" not in rest:
        fail("it did not go on once the lock was free:\n" + rest)

sys.exit(1 if failures else 0)
