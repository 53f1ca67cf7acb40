#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over every file of our own in a build's compile
# database: src/, tests/, bench/ and fuzz/. Prints the findings and exits non-zero on any.
#
#   scripts/tidy.sh [BUILD_DIR] [FILE_REGEX]   (default build/dev, every file)
#
# The build is a g++ one: its precompiled headers are g++'s, which clang cannot read, and it
# names a few g++-only warnings. The check runs on a copy of the database that includes the
# precompiled headers' source text instead, and clang passes over warnings it does not know.
# The compiler's own warnings are the builds' job; clang's -Wshadow also counts a parameter named
# like a static member, which g++'s does not, so it is off here as in the fuzz preset.
# Settings (environment): CLANG_TIDY (default clang-tidy-14), TIDY_JOBS (default every core).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/dev}
[ -f "$BUILD/compile_commands.json" ] || {
  echo "tidy: no $BUILD/compile_commands.json: configure and build $BUILD first" >&2
  exit 2
}
exec /usr/bin/python3 - "$PWD" "$BUILD" "${2:-}" "${CLANG_TIDY:-clang-tidy-14}" \
  "${TIDY_JOBS:-$(nproc)}" <<'PY'
import concurrent.futures, json, os, re, shutil, subprocess, sys

root, build, only, tidy, jobs = sys.argv[1:6]
source = os.path.join(build, "compile_commands.json")
out = os.path.join(build, "tidy")
os.makedirs(out, exist_ok=True)

ours = tuple(os.path.join(root, d) + "/" for d in ("src", "tests", "bench", "fuzz"))
entries, seen = [], set()
for entry in json.load(open(source)):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    # Generated files and the link-check programs are not ours to check; a file built into
    # several targets is checked once.
    if not path.startswith(ours) or path in seen:
        continue
    seen.add(path)

    def copy(match):
        header = match.group(1)
        name = re.sub(r"[^A-Za-z0-9]+", "_", os.path.relpath(header, build)) + ".hxx"
        shutil.copyfile(header, os.path.join(out, name))
        return "-include " + os.path.abspath(os.path.join(out, name))

    command = entry["command"].replace(" -Winvalid-pch", "")
    command = re.sub(r"-include (\S+/cmake_pch\.hxx)", copy, command)
    entries.append(dict(entry, file=path, command=command))
json.dump(entries, open(os.path.join(out, "compile_commands.json"), "w"), indent=1)


def check(path):
    run = subprocess.run([tidy, "-p", out, "--quiet", "--use-color=false",
                          "--extra-arg=-Wno-unknown-warning-option", "--extra-arg=-Wno-shadow",
                          path],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return path, run.returncode, run.stdout


findings, failed = [], []
with concurrent.futures.ThreadPoolExecutor(max_workers=int(jobs)) as pool:
    chosen = [e["file"] for e in entries if not only or re.search(only, e["file"])]
    for path, status, text in pool.map(check, chosen):
        lines = text.splitlines()
        # A header's finding repeats in every file that includes it: each is printed once, with
        # the lines that follow it (the source line and its caret).
        for i, line in enumerate(lines):
            if re.search(r": (warning|error): ", line) and line not in findings:
                findings.append(line)
                print("\n".join(lines[i:i + 3]))
        if status != 0 and not any(re.search(r": (warning|error): ", l) for l in lines):
            failed.append(path)
            print(text)
for path in failed:
    print("tidy: clang-tidy failed on %s" % path)
print("tidy: %d files, %d findings" % (len(chosen), len(findings)))
sys.exit(1 if findings or failed else 0)
PY
