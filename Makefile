# make run    install dependencies, build (Release) and start Kesto Viruz
# make test   install dependencies, build and run the whole suite headless
#             (the stress harness runs in make sanitize)
# make bench  build and run the benchmarks: the goals a user feels and every
#             figure
# make bench BASE=<commit>  run them beside another tree's, by turns
# make bench-teeth  check the benchmarks themselves (each fails when broken,
#                   each figure moves with its path); on a pass it writes
#                   bench/teeth-passed, which .ci/run compares
# make sanitize  build with AddressSanitizer and ThreadSanitizer and run the
#                dictation tests and the stress harness under both

BUILD ?= build
BUILD_RELEASE ?= build-release
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The test build has an updater whose feed is on this computer, where nothing
# answers; the tests give the updaters they drive a feed of their own.
TEST_BUILD_FLAGS ?= -DKESTO_UPDATE_FEED_URL=http://127.0.0.1:9/kesto-update-feed.xml \
	-DKESTO_UPDATE_PUBLIC_KEY=Ey7Il+pcJ1WJkJUwRhCmiLc1RFPdCgrhlSNo5oVwa4g=

.PHONY: all deps configure build run test bench bench-build bench-teeth sanitize clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(TEST_BUILD_FLAGS) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: deps
	@cmake -S . -B $(BUILD_RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_RELEASE) -j $(JOBS)
	@if [ -x $(BUILD_RELEASE)/src/shell/kesto-viruz ]; then \
		exec $(BUILD_RELEASE)/src/shell/kesto-viruz; \
	else \
		echo "kesto-viruz is not built yet"; \
	fi

test: build
	@scripts/test-env start $(BUILD)/test-env >/dev/null
	@. $(BUILD)/test-env/env && cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE stress; \
		rc=$$?; cd $(CURDIR) && scripts/test-env stop $(BUILD)/test-env; exit $$rc

bench-build: deps
	@cmake -S . -B $(BUILD_RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTO_BUILD_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_RELEASE) -j $(JOBS) --target kesto_benchmarks

ifdef BASE
bench: deps
	@BUILD_RELEASE=$(BUILD_RELEASE) JOBS=$(JOBS) bench/compare $(BASE)
else
bench: bench-build
	@scripts/test-env start $(BUILD_RELEASE)/test-env >/dev/null
	@rm -rf $(BUILD_RELEASE)/bench-figures
	@bench/settle.sh $(BUILD_RELEASE)/bench-figures
	@. $(BUILD_RELEASE)/test-env/env && cd $(BUILD_RELEASE) && ctest -L bench --output-on-failure; \
		rc=$$?; cd $(CURDIR) && scripts/test-env stop $(BUILD_RELEASE)/test-env; \
		bench/summary.py $(BUILD_RELEASE)/bench-figures $(BUILD_RELEASE)/bench-summary.md || rc=1; exit $$rc
endif

bench-teeth: bench-build
	@scripts/test-env start $(BUILD_RELEASE)/test-env >/dev/null
	@. $(BUILD_RELEASE)/test-env/env && cd $(BUILD_RELEASE) && ctest -L teeth --no-tests=error --output-on-failure; \
		rc=$$?; cd $(CURDIR) && scripts/test-env stop $(BUILD_RELEASE)/test-env; \
		if [ $$rc -eq 0 ]; then bench/teeth-stamp --write; fi; exit $$rc

sanitize: deps
	@JOBS=$(JOBS) scripts/sanitize

clean:
	rm -rf $(BUILD) $(BUILD_RELEASE) build-asan build-tsan
