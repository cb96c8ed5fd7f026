#!/usr/bin/env bash
# The evaluation of the hardened Release build (the packages' program)
# against the same build with ZEPHALON_HARDEN=OFF, side by side on one log
# (bench/compare_builds.sh), for logs of 100,000 and 1,000,000 records.
#
#   bench/hardening.sh [ROUNDS]
set -eu
cd "$(dirname "$0")/.."
for hardening in on off; do
  cmake -S . -B build-harden-$hardening -DCMAKE_BUILD_TYPE=Release -DZEPHALON_HARDEN=${hardening^^} \
    -DBUILD_TESTING=OFF > /dev/null
  cmake --build build-harden-$hardening -j "$(nproc)" --target zephalon > /dev/null
done
for records in 100000 1000000; do
  bench/compare_builds.sh build-harden-off/zephalon build-harden-on/zephalon "$records" "${1:-21}"
done
