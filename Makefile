# The two everyday commands: `make run` starts the editor, `make test` runs every test.
# `make install` puts the editor under PREFIX (DESTDIR for staging, as usual).
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: deps build run test test-plain test-asan build-fuzz fuzz test-fuzz fuzz-check bench install clean

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	@cmake --build build -j $(JOBS)

run: build
	./build/ansimal

test-plain: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

test-asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DANSIMAL_SANITIZE=ON > /dev/null
	@cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# libFuzzer targets (clang-14, ASan, UBSan) of the readers of outside files; FUZZ_SECONDS each,
# side by side, FUZZ_JOBS processes per target, FUZZ_TARGETS to run only some (all by default).
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
FUZZ_TARGETS ?=

build-fuzz: deps
	@CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DANSIMAL_FUZZ=ON > /dev/null
	@cmake --build build-fuzz -j $(JOBS)

fuzz: build-fuzz
	scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

test-fuzz: build-fuzz
	scripts/fuzz.sh build-fuzz 10 1

# Plants a few faults, each in a scratch copy of the tree, and fuzzes FUZZ_SECONDS for each:
# every one must be found.
fuzz-check: deps
	scripts/fuzz_check.sh $(FUZZ_SECONDS)

test: test-plain test-asan test-fuzz

# Benchmarks, not part of the tests: figures and ratios of one run, side by side (needs Xvfb).
bench:
	@scripts/install-deps.sh bench
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	@cmake --build build -j $(JOBS)
	python3 bench/run.py

install: build
	cmake --install build --prefix "$(PREFIX)"

clean:
	rm -rf build build-asan build-fuzz
