# What the comparison scripts share, sourced by them: the tick log they time
# the program on. Its dates run round the calendar over and over (so nearly
# every line is one the check names); its ticks run from -900 to 900, never 0.
#
#   make_bench_log FILE RECORDS
make_bench_log() {
  awk -v n="$2" 'BEGIN { srand(42); for (i = 0; i < n; i++) { t = int(rand() * 1801) - 900; if (t == 0) t = 300;
    printf "%02d/%02d/%02d   %d\r\n", i % 12 + 1, i % 28 + 1, i % 100, t } }' > "$1"
}
