# The two commands: `make run` builds the door and the user-list tool (no
# test framework needed) and runs the door on the example board in local
# mode on this terminal (NAME="J.R. EWING" for another caller);
# `make test` builds everything and runs every test, the replay of the
# fuzz targets' corpora among them.
# `make fuzz` fuzzes each target for FUZZ_SECONDS (clang with libFuzzer).
BUILD        ?= build
BUILD_FUZZ   ?= build-fuzz
SANITIZE     ?= OFF
TSAN         ?= OFF
FUZZ_SECONDS ?= 60
JOBS         ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build test run bench fuzz deps clean

all: build

deps:
	@tools/ensure-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DMIRABEX_SANITIZE=$(SANITIZE) -DMIRABEX_THREAD_SANITIZE=$(TSAN)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

fuzz: deps
	@JOBS=$(JOBS) tests/fuzz/fuzz.sh run $(BUILD_FUZZ) $(FUZZ_SECONDS)

# Only what the example runs; the build directory is the one `make test`
# uses, so a later `make test` builds the rest. The build says nothing while
# it goes well; its output is kept in $(BUILD)/run-build.log, and when it
# fails its errors are shown (tools/quiet-build.sh).
run:
	@tools/ensure-deps.sh run
	@tools/quiet-build.sh $(BUILD) $(JOBS) -DMIRABEX_SANITIZE=$(SANITIZE) -DMIRABEX_THREAD_SANITIZE=$(TSAN)
	@NAME="$(NAME)" tools/run-example.sh $(BUILD)

bench: build
	@echo "The benchmarks: bench_key_wait_cpu waits at a key prompt for a minute; the others take seconds."
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD) $(BUILD_FUZZ) build-sanitize build-clang build-tsan
