# The comparison of two velorin-render dumps, for the lane's numbers check
# (in the machine) and for the lane's own check of its tolerance (here).
# Sourced; brings nothing else in.
# shellcheck shell=bash

# The tolerance in the emulated machine. QEMU computes fsin and fcos in
# double precision where the x87 keeps a 64-bit mantissa, so the 32-bit
# dump there parts from the Linux build's: seen up to about 1e-12 relative
# on ordinary values, and up to 4e-10 relative on values near zero, where
# the absolute difference stayed under 1e-14 and alone means anything.
# 1e-10 relative with a floor of 1e-12 absolute leaves that a wide margin
# and still fails another seed, frame or colour mode by many orders (their
# dumps part by 1e-4 and more); it cannot see an x87 precision fault, which
# the Windows suite's byte-for-byte comparison catches where 32-bit programs
# run natively.
LANE32_EMULATED_RELATIVE=1e-10
LANE32_EMULATED_FLOOR=1e-12

# compare_dumps WANT GOT: true when GOT has WANT's shape and each value is
# within DUMP_RELATIVE of WANT's (relative to the larger) or DUMP_FLOOR
# absolute; by default the pinned 4 double epsilons, floor 1e-16. Prints the
# worst relative difference, or what was beyond.
compare_dumps() {
  awk -F, -v tol="${DUMP_RELATIVE:-8.881784197001252e-16}" -v floor="${DUMP_FLOOR:-1e-16}" '
    NR == FNR { want[FNR] = $0; n = FNR; next }
    { got[FNR] = $0; m = FNR }
    END {
      if (n == 0 || n != m || want[1] != got[1]) { printf "shape: %d lines, expected %d\n", m, n; exit 1 }
      bad = 0; worst = 0
      for (i = 2; i <= n; i++) {
        if (want[i] == got[i]) continue
        k = split(want[i], a, ","); if (split(got[i], b, ",") != k) { printf "line %d: fields\n", i; exit 1 }
        for (j = 1; j <= k; j++) {
          if (a[j] == b[j]) continue
          d = a[j] - b[j]; if (d < 0) d = -d
          s = (a[j] < 0 ? -a[j] : a[j]); t = (b[j] < 0 ? -b[j] : b[j]); if (t > s) s = t
          r = s > 0 ? d / s : 0; if (r > worst) { worst = r; at = i ":" j " " a[j] " " b[j] }
          if (d > tol * s && d > floor) bad++
        }
      }
      if (bad) { printf "%d values beyond; worst relative %.3g (%s)\n", bad, worst, at; exit 1 }
      printf "worst relative %.3g\n", worst
    }' "$1" "$2"
}
