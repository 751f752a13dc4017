# Sourced by the bench scripts: wall time of one run, and the median of a set of figures.

# seconds COMMAND...: the wall time of one run of COMMAND, its output discarded.
seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN {print b - a}'
}

# The median of the numbers on stdin (separated by white space or new lines); with an even count,
# the mean of the middle two.
median() {
    tr -s ' \t' '\n\n' | grep . | sort -g |
        awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'
}
