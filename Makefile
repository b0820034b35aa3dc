# The two everyday commands: `make run` starts the editor, `make test` runs every test.
# `make install` puts the editor under PREFIX (DESTDIR for staging, as usual).
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: deps build run test test-plain test-asan build-fuzz fuzz test-fuzz fuzz-check bench install clean web serve-web test-web bench-web

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	@cmake --build build -j $(JOBS)

run: build
	./build/ansimal

test-plain: build web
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

# The headless unit tests once more, built for the browser and run by node.
test-web: web
	ctest --test-dir build-web --output-on-failure -j $(JOBS)

# Every stage runs, even after one failed, and the last line says how it went. Sub-makes keep
# quiet about the folders they enter, so that line is the run's last word.
TEST_STAGES = test-plain test-asan test-web test-fuzz
test:
	@failed=""; \
	for stage in $(TEST_STAGES); do \
	  $(MAKE) --no-print-directory $$stage || failed="$$failed $$stage"; \
	done; \
	if [ -z "$$failed" ]; then \
	  echo "make test: all passed ($(TEST_STAGES))"; \
	else \
	  echo "make test: FAILED in$$failed"; exit 1; \
	fi

# Benchmarks, not part of the tests: figures and ratios of one run, side by side (needs Xvfb).
bench: web
	@scripts/install-deps.sh bench
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	@cmake --build build -j $(JOBS)
	python3 bench/run.py

# The editor as a static web page in build-web/site (emscripten, built for size: the page is
# downloaded before it starts); `make serve-web` serves it on
# http://localhost:$(WEB_PORT)/. Debian's emcc finds its JavaScript modules through NODE_PATH.
WEB_PORT ?= 8080
WEB_ENV = NODE_PATH=$(if $(NODE_PATH),$(NODE_PATH):)/usr/share/nodejs

web:
	@scripts/install-deps.sh web
	@$(WEB_ENV) emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=MinSizeRel > /dev/null
	@$(WEB_ENV) cmake --build build-web -j $(JOBS)

serve-web: web
	python3 -m http.server --bind 127.0.0.1 --directory build-web/site $(WEB_PORT)

# The page's figures alone (make bench measures them too, after the window's).
bench-web: web
	@cmake --build build -j $(JOBS) > /dev/null
	python3 bench/run.py --web

install: build
	cmake --install build --prefix "$(PREFIX)"

clean:
	rm -rf build build-asan build-fuzz build-web
