#!/usr/bin/env python3
"""The large employer's benchmarks at 2,000 and at 10,000 employees, made the
same way, with the growth of each figure: how the program's cost follows the
company (five times the data).

    bench/large_employer_growth.py [PELVO_BENCH] [FILTER]

PELVO_BENCH is a Release build's pelvo_bench (build/release/bench/pelvo_bench
by default), FILTER a benchmark filter (the large employer's benchmarks by
default). Each size runs in a process of its own, three repetitions, and the
medians are compared; the peak resident memory is that whole process's. A
size's company file is made on its first run (about 3 minutes for 2,000,
about 15 minutes for 10,000, in Release) and kept in the build folder.
"""
import json
import os
import resource
import subprocess
import sys
import tempfile

SIZES = (2000, 10000)


def run(bench, bench_filter, employees, out):
    env = dict(os.environ, PELVO_BENCH_EMPLOYEES=str(employees))
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    subprocess.run([bench, f"--benchmark_filter={bench_filter}", "--benchmark_repetitions=3",
                    "--benchmark_report_aggregates_only=true", f"--benchmark_out={out}",
                    "--benchmark_out_format=json"], env=env, check=True, stdout=subprocess.DEVNULL)
    # ru_maxrss of the children is the largest of them so far, in kB.
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    with open(out, encoding="utf-8") as f:
        data = json.load(f)
    medians = {b["run_name"]: b["real_time"] for b in data["benchmarks"]
               if b.get("aggregate_name") == "median" and b.get("error_occurred") is not True}
    unit = {b["run_name"]: b.get("time_unit", "ns") for b in data["benchmarks"]}
    return medians, unit, (peak if peak > before else None)


def main():
    bench = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/pelvo_bench"
    bench_filter = sys.argv[2] if len(sys.argv) > 2 else "LargeEmployer"
    results = {}
    with tempfile.TemporaryDirectory() as tmp:
        for n in SIZES:
            results[n] = run(bench, bench_filter, n, os.path.join(tmp, f"{n}.json"))
    small, large = (results[n][0] for n in SIZES)
    units = results[SIZES[0]][1]
    print(f"{'benchmark':60} {'2,000':>12} {'10,000':>12} {'growth':>8}")
    for name in small:
        if name not in large:
            print(f"{name:60} {small[name]:12.1f} {'-':>12}")
            continue
        growth = large[name] / small[name] if small[name] else float("nan")
        print(f"{name:60} {small[name]:10.1f}{units[name]:>2} {large[name]:10.1f}{units[name]:>2} {growth:7.2f}x")
    for n in SIZES:
        peak = results[n][2]
        if peak is not None:
            print(f"peak resident memory of the run at {n}: {peak / 1024:.0f} MB")


if __name__ == "__main__":
    main()
