#!/bin/sh
# Makes the reference files of the levelling tests with Debian's gmt (run
# once; the tests read the committed results and never run gmt):
#   tracks.txt          jittered lines and ties: "id tie x y value" rows
#   x2sys_cross.txt     gmt x2sys_cross on those tracks (lines against ties)
#   coe.txt             a synthetic crossover list (x2sys_solve's input)
#   x2sys_solve.txt     gmt x2sys_solve -Cz -Ec on that list
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - "$here" <<'PY'
import math, random, sys
here = sys.argv[1]
random.seed(58)
def field(x, y):
    return 50.0 * math.sin(x / 170.0) + 30.0 * math.cos(y / 230.0) + 0.01 * x
rows = []
# Five north-south lines (ids 101..105) and three east-west ties (901..903),
# 5 m jitter across the track, 20 m steps along it.
for i in range(5):
    pts = []
    for k in range(41):
        x = 100.0 + 150.0 * i + random.uniform(-5, 5)
        y = 20.0 * k + random.uniform(-2, 2)
        pts.append((x, y))
    for x, y in pts:
        rows.append((101 + i, 0, x, y, field(x, y) + 3.0 * (i - 2)))
for j in range(3):
    for k in range(46):
        x = 20.0 * k + random.uniform(-2, 2)
        y = 150.0 + 250.0 * j + random.uniform(-5, 5)
        rows.append((901 + j, 1, x, y, field(x, y) - 1.5 * j))
with open(here + "/tracks.txt", "w") as f:
    f.write("# id tie x y value\n")
    for r in rows:
        f.write("%d %d %.6f %.6f %.6f\n" % r)
for tid in sorted(set(r[0] for r in rows)):
    with open("%d.xyz" % tid, "w") as f:
        for r in rows:
            if r[0] == tid:
                f.write("%.6f %.6f %.6f\n" % (r[2], r[3], r[4]))
# The crossover list: lines L1..L8 against ties T1..T4, a few crossings
# each, small offsets so that the printed constants keep six decimals.
random.seed(5801)
off = {}
for k in range(1, 9):
    off["L%d" % k] = random.uniform(-0.8, 0.8)
for k in range(1, 5):
    off["T%d" % k] = random.uniform(-0.8, 0.8)
with open(here + "/coe.txt", "w") as f:
    f.write("# Tag: LEV z\n# Command: x2sys_list -Cz -Fcn\n#\n# z_x\ttrack_1\ttrack_2\n")
    for l in range(1, 9):
        for t in range(1, 5):
            for _ in range(1 + (l + t) % 3):
                d = off["L%d" % l] - off["T%d" % t] + random.gauss(0, 0.05)
                f.write("%.6f\tL%d\tT%d\n" % (d, l, t))
PY
cat > xyz.fmt <<'FMT'
#ASCII
#SKIP 0
#name	intype	NaN-proxy?	NaN-proxy	scale	offset	oformat
x	a	N	0	1	0	%.6f
y	a	N	0	1	0	%.6f
z	a	N	0	1	0	%.6f
FMT
export X2SYS_HOME="$work"
gmt x2sys_init LEV -Dxyz.fmt -Exyz -Cc -Nd -R-50/1000/-50/1000 -I50/50 >/dev/null 2>&1
gmt x2sys_cross 10?.xyz 90?.xyz -TLEV -Qe 2>/dev/null >"$here/x2sys_cross.txt"
gmt x2sys_solve "$here/coe.txt" -Cz -Ec -TLEV >"$here/x2sys_solve.txt"
