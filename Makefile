# The two set-up commands: `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The link-time optimisation of a Release build's links runs JOBS jobs at a
# time too (cmake/link_jobs.sh), whatever the build folder.
export ZEPHALON_LINK_JOBS = $(JOBS)
# Where `make install` puts the program, and `make uninstall` takes it from:
# DESTDIR$(PREFIX), as GNU makefiles have it.
PREFIX ?= /usr/local
DESTDIR ?=
# Where `make package` leaves the packages and their SHA256SUMS.
PACKAGES ?= packages

# CTest, then each test it skipped, with the tool it lacked.
CTEST = $(CURDIR)/tests/run_ctest.sh
# A leg (the suite built with other tools, a package) is one command of the
# shell: $(call tools,LEG,TOOL...), then the leg's steps. Where this machine
# has every TOOL the steps run, each shown as it starts, and the leg stops
# at the first that fails; without one the leg says, loudly, that LEG is
# SKIPPED and ends with status 0, or 1 under ZEPHALON_REQUIRE_TOOLS=1, as
# .ci/run runs.
tools = $(if $(call missing,$(2)),$(call skipped,$(1),$(call missing,$(2))),set -ex)
missing = $(strip $(foreach tool,$(1),$(if $(shell command -v $(tool) 2> /dev/null),,$(tool))))
skipped = { echo; echo "*** $(1) SKIPPED: $(2) not found on this machine."; \
  echo "*** HACKING.md names the packages that bring every tool."; echo; } >&2; \
  if [ "$${ZEPHALON_REQUIRE_TOOLS:-}" = 1 ]; then echo "*** ZEPHALON_REQUIRE_TOOLS=1: a leg may not be skipped." >&2; exit 1; fi; \
  exit 0
# $(call cross-configure,FOLDER,TOOLCHAIN): a Release build with warnings as
# errors for another system, with cmake/TOOLCHAIN.cmake.
cross-configure = cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=Release -DZEPHALON_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE=cmake/$(2).cmake

.PHONY: all configure build run test test-kill test-clang test-arm64 test-armhf test-s390x test-windows test-sanitize \
  test-package fuzz install uninstall package bench clean mutants

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

# CMAKE_FLAGS reach a build folder that exists already too.
configure: $(BUILD)/CMakeCache.txt
ifneq ($(strip $(CMAKE_FLAGS)),)
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
endif

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Builds quietly, then starts the program in the current directory. Its
# normal end is exit status 52; make reports only other statuses.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target zephalon > $(BUILD)/run-build.log 2>&1 || { cat $(BUILD)/run-build.log; exit 1; }
	@status=0; ./$(BUILD)/zephalon || status=$$?; \
	if [ $$status -ne 52 ]; then echo "zephalon ended with status $$status" >&2; exit $$status; fi

test: build
	$(CTEST) $(BUILD) -j $(JOBS)

# SIGKILL at many moments of a long evaluation and of a large import, then
# the next start of the program: SPRDSHT.FIL is never left with part of a
# series, nor TICK.PRN with part of an import. Native only, and
# kept out of the quick suite.
test-kill: build
	tests/kill_test.sh $(BUILD)/zephalon
	tests/import_kill_test.sh $(BUILD)/zephalon

# Small faults made on purpose (the rows of tests/mutants.txt, planted by
# tests/mutants.sh), each in a scratch copy of the tree: every one must fail
# the tests its row names. Not part of `make test`, which checks only that
# every row applies; MUTANTS=PATTERN runs the faults whose names match it
# alone. Its builds and tests run JOBS jobs at a time.
MUTANTS ?=
mutants:
	JOBS=$(JOBS) tests/mutants.sh $(if $(MUTANTS),'$(MUTANTS)')

# Evaluation against cp on logs of 100,000 and 1,000,000 records (and the
# same I/O computing nothing); import of every day from 1969 to 2068, and
# export and check of the log it makes, each against an evaluation of the
# same log; and the trend step checked for all 2^32 inputs.
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target evaluation_bench io_floor trend_sweep import_export_bench
	./$(BUILD)/evaluation_bench ./$(BUILD)/zephalon ./$(BUILD)/io_floor 100000 1000000
	./$(BUILD)/import_export_bench ./$(BUILD)/zephalon 1000000
	./$(BUILD)/trend_sweep

# The whole suite built by clang with warnings as errors.
test-clang:
	@$(call tools,test-clang,clang++); \
	CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DZEPHALON_WERROR=ON; \
	cmake --build build-clang -j $(JOBS); \
	$(CTEST) build-clang -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, built
# by g++ and by clang; any report fails it.
SANITIZE = address,undefined
test-sanitize:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPHALON_SANITIZE=$(SANITIZE)
	cmake --build build-asan -j $(JOBS)
	$(CTEST) build-asan -j $(JOBS)
	@$(call tools,test-sanitize (clang),clang++); \
	CXX=clang++ cmake -S . -B build-asan-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPHALON_SANITIZE=$(SANITIZE); \
	cmake --build build-asan-clang -j $(JOBS); \
	$(CTEST) build-asan-clang -j $(JOBS)

# Each libFuzzer target for FUZZ_SECONDS, however long, starting from the
# committed corpus (fuzz/corpus/TARGET). New inputs collect in
# build-fuzz/corpus/TARGET, and inputs that break a check in
# build-fuzz/crashes/: commit those to the corpus, where `make test` replays
# them. libFuzzer's fork mode keeps fuzzing after a failing input (each one
# saved) and ends with status 1 when it met one; every target runs all the
# same, and the recipe fails at the end naming those that met one. Each
# target gets a TMPDIR of its own, which its processes' folders go into and
# which goes with them. (The paths are absolute: a target works in a folder
# of its own.)
FUZZ_SECONDS ?= 60
# One target for each fuzz/NAME_fuzz.cc, as CMakeLists.txt makes them.
FUZZ_TARGETS = $(patsubst fuzz/%_fuzz.cc,%,$(wildcard fuzz/*_fuzz.cc))
FUZZ = $(CURDIR)/build-fuzz
fuzz:
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPHALON_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build build-fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	mkdir -p build-fuzz/crashes
	@failed=; for target in $(FUZZ_TARGETS); do \
	  echo "== fuzz_$$target for $(FUZZ_SECONDS) s"; \
	  mkdir -p $(FUZZ)/corpus/$$target $(FUZZ)/tmp/$$target; \
	  TMPDIR=$(FUZZ)/tmp/$$target $(FUZZ)/fuzz_$$target -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
	    -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -print_final_stats=1 -artifact_prefix=$(FUZZ)/crashes/$$target- \
	    $(FUZZ)/corpus/$$target $(CURDIR)/fuzz/corpus/$$target || failed="$$failed $$target"; \
	  rm -rf $(FUZZ)/tmp/$$target; \
	done; \
	rm -rf $(FUZZ)/tmp; \
	if [ -n "$$failed" ]; then echo "*** inputs that break a check, in build-fuzz/crashes/, from:$$failed" >&2; exit 1; fi

# $(call cross-suite,ARCH,TOOLCHAIN): the suite cross-built in build-ARCH
# with cmake/TOOLCHAIN.cmake and run under the emulator it names (the
# terminal tests stay with the native build).
cross-suite = $(call cross-configure,build-$(1),$(2)); \
  cmake --build build-$(1) -j $(JOBS); \
  $(CTEST) build-$(1) -j $(JOBS)

# The whole suite cross-built for 64-bit ARM and run under qemu-aarch64.
test-arm64:
	@$(call tools,test-arm64,aarch64-linux-gnu-g++ qemu-aarch64); $(call cross-suite,arm64,aarch64-linux-gnu)

# The same for 32-bit ARM (armhf, as on a Raspberry Pi) under qemu-arm.
test-armhf:
	@$(call tools,test-armhf,arm-linux-gnueabihf-g++ qemu-arm); $(call cross-suite,armhf,arm-linux-gnueabihf)

# Big-endian: the suite cross-built for s390x and run under qemu-s390x.
test-s390x:
	@$(call tools,test-s390x,s390x-linux-gnu-g++ qemu-s390x); $(call cross-suite,s390x,s390x-linux-gnu)

# The program stripped, its man page, README and LICENSE, into
# DESTDIR$(PREFIX); `make uninstall` with the same two removes exactly those
# files (an install into a scratch folder lists them) and the program's own
# doc folder.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

uninstall: build
	rm -rf $(BUILD)/uninstall
	DESTDIR="$(abspath $(BUILD))/uninstall" cmake --install $(BUILD) --prefix / > /dev/null
	cd $(BUILD)/uninstall && find . ! -type d | sed 's|^\./||' | sort | while read -r file; do \
	  echo "-- Removing: $(DESTDIR)$(PREFIX)/$$file"; rm -f "$(DESTDIR)$(PREFIX)/$$file"; done
	cd $(BUILD)/uninstall && find . -depth -type d -name zephalon | sed 's|^\./||' | while read -r folder; do \
	  rmdir "$(DESTDIR)$(PREFIX)/$$folder" 2> /dev/null || true; done
	rm -rf $(BUILD)/uninstall

# The packages, each from the build folder its leg tests, into $(PACKAGES):
# the Debian packages of the native build and of the arm64 and armhf cross
# builds, the Windows zip, and SHA256SUMS of them.
package:
	mkdir -p $(PACKAGES)
	rm -f $(PACKAGES)/zephalon_*.deb $(PACKAGES)/zephalon-*.zip $(PACKAGES)/SHA256SUMS
	@$(call tools,package (native .deb),dpkg-shlibdeps file gzip); $(call package-from,$(BUILD))
	@$(call tools,package (arm64 .deb),aarch64-linux-gnu-g++ dpkg-shlibdeps file gzip); \
	$(call package-from,build-arm64,aarch64-linux-gnu)
	@$(call tools,package (armhf .deb),arm-linux-gnueabihf-g++ dpkg-shlibdeps file gzip); \
	$(call package-from,build-armhf,arm-linux-gnueabihf)
	@$(call tools,package (Windows zip),x86_64-w64-mingw32-g++-posix groff); \
	$(call package-from,build-windows,x86_64-w64-mingw32)
	cd $(PACKAGES) && sha256sum zephalon[-_]* > SHA256SUMS
	@ls -l $(PACKAGES)

# $(call package-from,FOLDER[,TOOLCHAIN]): what CPack makes of the build in
# FOLDER (cross-built with cmake/TOOLCHAIN.cmake where one is given, else
# the native build), copied into $(PACKAGES).
package-from = $(if $(2),$(call cross-configure,$(1),$(2)),$(MAKE) --no-print-directory configure); \
  cmake --build $(1) -j $(JOBS); \
  rm -rf $(1)/cpack; \
  (cd $(1) && cpack); \
  find $(1)/cpack -maxdepth 1 -type f -name 'zephalon*' -exec cp {} $(PACKAGES)/ \;

# The packages as their users meet them: lintian, their contents, the golden
# sessions of each one's program (the foreign ones under qemu and wine), the
# Debian packages installed and purged in a scratch root; and `make install`
# and `make uninstall` into a scratch DESTDIR.
test-package: package
	ZEPHALON_WINEPREFIX=$(CURDIR)/build-windows/wineprefix tests/package_test.sh $(PACKAGES) tests/data/golden
	tests/install_test.sh $(MAKE) $(BUILD)

clean:
	rm -rf $(BUILD) build-clang build-arm64 build-armhf build-s390x build-windows build-windows-e2e build-asan \
	  build-asan-clang build-fuzz build-harden-on build-harden-off
	rm -f $(PACKAGES)/zephalon_*.deb $(PACKAGES)/zephalon-*.zip $(PACKAGES)/SHA256SUMS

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
	@$(call tools,test-windows,x86_64-w64-mingw32-g++-posix wine); \
	$(call cross-configure,build-windows,x86_64-w64-mingw32); \
	cmake --build build-windows -j $(JOBS); \
	$(CTEST) build-windows -j $(JOBS) $(WINE_RETRY); \
	cmake -S . -B build-windows-e2e -DCMAKE_BUILD_TYPE=Release \
	  -DZEPHALON_TEST_PROGRAM=$(CURDIR)/build-windows/zephalon.exe \
	  -DZEPHALON_TEST_EMULATOR=$(CURDIR)/tests/wine-run.sh -DZEPHALON_TEST_PRINTER_FILE=PRINTER.TXT; \
	cmake --build build-windows-e2e -j $(JOBS) --target zephalon_tests; \
	ZEPHALON_WINEPREFIX=$(CURDIR)/build-windows/wineprefix $(CTEST) build-windows-e2e -j $(JOBS) $(WINE_RETRY)
