#!/usr/bin/python3
"""Plays one `webgrab simulate` run as shards on a Dask cluster and merges them.

    /usr/bin/python3 scripts/simulate-dask.py --webgrab build/dev/webgrab --workers 4 \\
        --sessions 10000 --variant sandbox/remote-config/default.json \\
        --variant sandbox/remote-config/gap2.json --devices flagship:3,android8-2gb@IN:1 \\
        --json out.json --chart out.svg

Each shard is a task that runs `webgrab simulate OPTIONS --shard I/N --out FILE` on a worker
and returns the result file's text; the driver writes the texts to a temporary folder and runs
`webgrab simulate --merge` on them, which prints and writes exactly what one run on one machine
would (the table, --csv, --json, --chart). Every option the driver does not know goes to the
shards unchanged (--sessions, --variant, --devices, --seed, --model, --player, --jobs, ...);
--csv, --json and --chart go to the merge.

With --scheduler ADDRESS the shards go to that running cluster (`dask scheduler` and
`dask worker ADDRESS` on the machines); its workers need the program at the --webgrab path
and the files the options name at the same paths (a shared folder, or the same checkout on
each machine). Without it a local cluster of --workers processes plays them, each shard with
--jobs (cores / workers) unless the options give --jobs.

Needs the distro's python3-distributed, run with /usr/bin/python3. Exit code: the merge's
(0 when the figures are written, 2 for a wrong command line or shards that do not merge), 1
when a shard fails (its error is printed), 2 for a wrong command line of the driver.
"""

import argparse
import logging
import os
import shutil
import subprocess
import sys
import tempfile

DRIVER_OWNS = ("--shard", "--out", "--merge")
OUTPUTS = ("--csv", "--json", "--chart")


def play_shard(webgrab, options, index, count, cwd):
    """Runs shard index/count on the worker; returns its result file's text."""
    import socket

    with tempfile.TemporaryDirectory(prefix="webgrab-shard-") as folder:
        out = os.path.join(folder, "shard.json")
        done = subprocess.run(
            [webgrab, "simulate", *options, "--shard", f"{index}/{count}", "--out", out],
            cwd=cwd if os.path.isdir(cwd) else None,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE,
            text=True,
            check=False,
        )
        if done.returncode != 0:
            raise RuntimeError(
                f"shard {index}/{count} on {socket.gethostname()}: webgrab exited with "
                f"{done.returncode}: {done.stderr.strip()}"
            )
        with open(out, encoding="utf-8") as f:
            return f.read()


def parse(argv):
    parser = argparse.ArgumentParser(
        description="Plays a webgrab simulate run as shards on a Dask cluster and merges them.",
        epilog="Every other option goes to webgrab simulate unchanged.",
        allow_abbrev=False,
    )
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="a running Dask scheduler (tcp://host:8786); none: a local cluster")
    parser.add_argument("--workers", type=int, metavar="K",
                        help="worker processes of the local cluster (default: 4)")
    parser.add_argument("--shards", type=int, metavar="N",
                        help="how many slices to cut the players in (default: one per worker)")
    parser.add_argument("--webgrab", metavar="PATH",
                        help="the program, at this path on every worker (default: webgrab on PATH)")
    for name in OUTPUTS:
        parser.add_argument(name, metavar="FILE", help="given to the merge")
    args, options = parser.parse_known_args(argv)
    for word in options:
        if word.split("=", 1)[0] in DRIVER_OWNS:
            parser.error(f"{word.split('=', 1)[0]} is the driver's to give: leave it out")
    if args.scheduler and args.workers is not None:
        parser.error("--workers sizes a local cluster: leave it out with --scheduler")
    if args.workers is not None and args.workers < 1:
        parser.error("--workers takes a number of 1 or more")
    if args.shards is not None and args.shards < 1:
        parser.error("--shards takes a number of 1 or more")
    webgrab = args.webgrab or shutil.which("webgrab")
    if not webgrab:
        parser.error("no webgrab on PATH: give --webgrab PATH")
    args.webgrab = os.path.abspath(webgrab) if os.sep in webgrab else webgrab
    return args, options


def play(client, args, options, shards):
    futures = [
        client.submit(play_shard, args.webgrab, options, i, shards, os.getcwd(), pure=False)
        for i in range(1, shards + 1)
    ]
    return client.gather(futures)


def main(argv):
    args, options = parse(argv)
    from distributed import Client, LocalCluster

    try:
        if args.scheduler:
            with Client(args.scheduler) as client:
                workers = len(client.scheduler_info()["workers"])
                shards = args.shards or workers
                if shards < 1:
                    print(f"simulate-dask: the scheduler at {args.scheduler} has no workers yet: "
                          "give --shards N", file=sys.stderr)
                    return 2
                print(f"simulate-dask: {shards} shards on the {workers} workers of "
                      f"{args.scheduler}", file=sys.stderr)
                texts = play(client, args, options, shards)
        else:
            workers = args.workers or 4
            shards = args.shards or workers
            if not any(o == "--jobs" or o.startswith("--jobs=") for o in options):
                options = [*options, "--jobs", str(max(1, (os.cpu_count() or 1) // workers))]
            # The scheduler's HTTP server on a port the system picks: two local clusters on one
            # machine would otherwise meet on the default one, and the second says so on stderr.
            with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                              dashboard_address=":0", silence_logs=logging.ERROR) as cluster, \
                    Client(cluster) as client:
                print(f"simulate-dask: {shards} shards on a local cluster of {workers} workers",
                      file=sys.stderr)
                texts = play(client, args, options, shards)
    except Exception as e:  # A failed shard, or a scheduler that cannot be reached.
        print(f"simulate-dask: {e}", file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory(prefix="webgrab-merge-") as folder:
        files = []
        for i, text in enumerate(texts, start=1):
            files.append(os.path.join(folder, f"shard-{i}-of-{shards}.json"))
            with open(files[-1], "w", encoding="utf-8") as f:
                f.write(text)
        merge = [args.webgrab, "simulate", "--merge", *files]
        for name in OUTPUTS:
            value = getattr(args, name[2:])
            if value:
                merge += [name, value]
        sys.stdout.flush()
        return subprocess.run(merge, check=False).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
