# The two set-up commands: `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all configure build run test test-kill test-clang test-arm64 test-s390x test-windows test-sanitize fuzz install bench clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

configure: $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Builds quietly, then starts the program in the current directory. Its
# normal end is exit status 52; make reports only other statuses.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target zephalon > $(BUILD)/run-build.log 2>&1 || { cat $(BUILD)/run-build.log; exit 1; }
	@status=0; ./$(BUILD)/zephalon || status=$$?; \
	if [ $$status -ne 52 ]; then echo "zephalon ended with status $$status" >&2; exit $$status; fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# SIGKILL at many moments of a long evaluation, then the next start of the
# program: SPRDSHT.FIL is never left with part of a series. Native only, and
# kept out of the quick suite.
test-kill: build
	tests/kill_test.sh $(BUILD)/zephalon

# Evaluation against cp on logs of 100,000 and 1,000,000 records (and the
# same I/O computing nothing), and the trend step checked for all 2^32 inputs.
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target evaluation_bench io_floor trend_sweep
	./$(BUILD)/evaluation_bench ./$(BUILD)/zephalon ./$(BUILD)/io_floor 100000 1000000
	./$(BUILD)/trend_sweep

# The whole suite built by clang with warnings as errors.
test-clang:
	CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DZEPHALON_WERROR=ON
	cmake --build build-clang -j $(JOBS)
	cd build-clang && ctest --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, built
# by g++ and by clang; any report fails it.
SANITIZE = address,undefined
test-sanitize:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPHALON_SANITIZE=$(SANITIZE)
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)
	CXX=clang++ cmake -S . -B build-asan-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPHALON_SANITIZE=$(SANITIZE)
	cmake --build build-asan-clang -j $(JOBS)
	cd build-asan-clang && ctest --output-on-failure -j $(JOBS)

# Each libFuzzer target for FUZZ_SECONDS, starting from the committed corpus
# (fuzz/corpus/TARGET). New inputs collect in build-fuzz/corpus/TARGET, and
# inputs that break a check in build-fuzz/crashes/: commit those to the
# corpus, where `make test` replays them.
FUZZ_SECONDS ?= 60
fuzz:
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPHALON_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz_evaluation fuzz_printing fuzz_entry fuzz_check
	mkdir -p build-fuzz/crashes
	set -e; for target in evaluation printing entry check; do \
	  mkdir -p build-fuzz/corpus/$$target; \
	  $(CURDIR)/build-fuzz/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -print_final_stats=1 \
	    -artifact_prefix=$(CURDIR)/build-fuzz/crashes/$$target- $(CURDIR)/build-fuzz/corpus/$$target $(CURDIR)/fuzz/corpus/$$target; \
	done

# The whole suite cross-built for 64-bit ARM and run under qemu-aarch64
# (the terminal tests stay with the native build).
test-arm64:
	cmake -S . -B build-arm64 -DCMAKE_BUILD_TYPE=Release -DZEPHALON_WERROR=ON \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
	cmake --build build-arm64 -j $(JOBS)
	cd build-arm64 && ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) build-clang build-arm64 build-s390x build-windows build-windows-e2e build-asan build-asan-clang build-fuzz

# A test under wine that fails is run once more: wine itself now and then
# fails to start a program on a loaded machine (seen once, with no output,
# in 0.01 s). A real failure fails twice.
WINE_RETRY = --repeat until-pass:2

# Windows: cross-built with mingw-w64, statically linked, with warnings as
# errors. The unit tests and the fuzz corpus run as Windows programs under
# wine, with a screen test in a tmux pane; the end-to-end tests (pipes,
# golden sessions, full disks) start zephalon.exe under wine from a native
# build of the tests.
test-windows:
	cmake -S . -B build-windows -DCMAKE_BUILD_TYPE=Release -DZEPHALON_WERROR=ON \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake
	cmake --build build-windows -j $(JOBS)
	cd build-windows && ctest --output-on-failure -j $(JOBS) $(WINE_RETRY)
	cmake -S . -B build-windows-e2e -DCMAKE_BUILD_TYPE=Release \
	  -DZEPHALON_TEST_PROGRAM=$(CURDIR)/build-windows/zephalon.exe \
	  -DZEPHALON_TEST_EMULATOR=$(CURDIR)/tests/wine-run.sh -DZEPHALON_TEST_PRINTER_FILE=PRINTER.TXT
	cmake --build build-windows-e2e -j $(JOBS) --target zephalon_tests
	cd build-windows-e2e && ZEPHALON_WINEPREFIX=$(CURDIR)/build-windows/wineprefix ctest --output-on-failure -j $(JOBS) $(WINE_RETRY)

# Big-endian: the suite cross-built for s390x and run under qemu-s390x (the
# terminal tests stay with the native build).
test-s390x:
	cmake -S . -B build-s390x -DCMAKE_BUILD_TYPE=Release -DZEPHALON_WERROR=ON \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
	cmake --build build-s390x -j $(JOBS)
	cd build-s390x && ctest --output-on-failure -j $(JOBS)
