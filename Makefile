# The two set-up commands: `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all configure build run test test-clang test-arm64 install bench clean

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

# Evaluation against cp on logs of 100,000 and 1,000,000 records, and the
# trend step checked for all 2^32 inputs.
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target evaluation_bench trend_sweep
	./$(BUILD)/evaluation_bench ./$(BUILD)/zephalon 100000 1000000
	./$(BUILD)/trend_sweep

# The whole suite built by clang with warnings as errors.
test-clang:
	CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DZEPHALON_WERROR=ON
	cmake --build build-clang -j $(JOBS)
	cd build-clang && ctest --output-on-failure -j $(JOBS)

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
	rm -rf $(BUILD) build-clang build-arm64
