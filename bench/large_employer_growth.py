#!/usr/bin/env python3
"""The large employer's benchmarks at 2,000 and at 10,000 employees, made the
same way, with the growth of each figure: how the program's cost follows the
company (five times the data).

    bench/large_employer_growth.py [PELVO_BENCH] [FILTER] [ROUNDS] [REPETITIONS]

PELVO_BENCH is a Release build's pelvo_bench (build/release/bench/pelvo_bench
by default), FILTER a benchmark filter (the large employer's benchmarks by
default), ROUNDS how many times each size runs (3 by default), REPETITIONS
the repetitions of each benchmark in a run (3 by default). Each run is a
process of its own; the sizes take turns, so that a busy spell of a shared
machine falls on both, and more rounds of fewer repetitions spread the
samples over more time. Every figure is the best of all
its repetitions (the machine's own speed, which the others only lose to
neighbours), with the median beside it; the growth is that of the best
figures. The peak resident memory is printed for every process, and the
largest of each size; the last line says whether the benchmarks' database
was memory-mapped (PELVO_BENCH_MMAP=bytes maps it, to compare).
A size's company file is made on its first run (in Release about 5 minutes for 2,000,
about 21 minutes for 10,000, on a shared machine) and kept in the build folder.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile

SIZES = (2000, 10000)


def run(bench, bench_filter, employees, out, repetitions):
    """One process: each benchmark's repetition times, its unit, and the
    process's peak resident memory in kB."""
    env = dict(os.environ, PELVO_BENCH_EMPLOYEES=str(employees))
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    proc = subprocess.Popen([bench, f"--benchmark_filter={bench_filter}", f"--benchmark_repetitions={repetitions}",
                             f"--benchmark_out={out}", "--benchmark_out_format=json"],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # The child's own peak, in kB, from its end.
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    peak = usage.ru_maxrss
    if proc.returncode != 0:
        raise SystemExit(f"{bench} at {employees} ended with {proc.returncode}")
    with open(out, encoding="utf-8") as f:
        data = json.load(f)
    times, units, mapped = {}, {}, set()
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred") is True:
            continue
        if "mmap_MB" in b:
            mapped.add(b["mmap_MB"])
        times.setdefault(b["run_name"], []).append(b["real_time"])
        units[b["run_name"]] = b.get("time_unit", "ns")
    return times, units, peak, mapped


def main():
    bench = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/pelvo_bench"
    bench_filter = sys.argv[2] if len(sys.argv) > 2 else "LargeEmployer"
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    repetitions = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    times = {n: {} for n in SIZES}
    units = {}
    peaks = {n: None for n in SIZES}
    runs = []
    mapped = set()
    order = []
    with tempfile.TemporaryDirectory() as tmp:
        for r in range(rounds):
            for n in SIZES:
                got, unit, peak, maps = run(bench, bench_filter, n, os.path.join(tmp, f"{n}-{r}.json"), repetitions)
                runs.append((r + 1, n, peak))
                mapped |= maps
                for name, values in got.items():
                    times[n].setdefault(name, []).extend(values)
                    if name not in order:
                        order.append(name)
                units.update(unit)
                if peak is not None:
                    peaks[n] = peak if peaks[n] is None else max(peaks[n], peak)
    small, large = times[SIZES[0]], times[SIZES[1]]
    print(f"best of {rounds} rounds of {repetitions} repetitions each (median in brackets)")
    print(f"{'benchmark':60} {'2,000':>22} {'10,000':>22} {'growth':>8}")
    for name in order:
        unit = units.get(name, "")
        cells = []
        for size in (small, large):
            if name in size:
                cells.append(f"{min(size[name]):9.1f}{unit:>2} ({statistics.median(size[name]):7.1f})")
            else:
                cells.append(f"{'-':>22}")
        growth = ""
        if name in small and name in large and min(small[name]) > 0:
            growth = f"{min(large[name]) / min(small[name]):7.2f}x"
        print(f"{name:60} {cells[0]:>22} {cells[1]:>22} {growth:>8}")
    for r, n, peak in runs:
        print(f"peak resident memory of round {r} at {n}: {peak / 1024:.0f} MB")
    for n in SIZES:
        if peaks[n] is not None:
            print(f"peak resident memory of a run at {n}: {peaks[n] / 1024:.0f} MB")
    if mapped:
        sizes = ", ".join(f"{m:.0f} MB" for m in sorted(mapped))
        state = "not memory-mapped" if mapped == {0} else f"memory-mapped ({sizes})"
        print(f"database: {state} (PRAGMA mmap_size of the benchmarks' connections)")


if __name__ == "__main__":
    main()
