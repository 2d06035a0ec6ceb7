# Entry points: `make run`, `make test`, `make bench`, `make fuzz`.
# Each one installs what is missing first (scripts/install-deps), so a fresh Debian 12 works.
JOBS ?= $(shell nproc)
# `make test` runs half again as many tests at once as it has cores: a test that draws under Xvfb
# reserves two of ctest's slots (it may use two cores) but keeps about one and a third busy, so
# with one slot a core the cores stood idle a quarter of the time (8 cores: 6.0 busy at -j 8,
# 7.6 at -j 12, 20 % sooner).
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 3 / 2 > 0 ? $(JOBS) * 3 / 2 : 1 )))
# ccache rewrites paths under the clone to relative ones, so another clone (CI's, a worktree)
# reuses the objects this one compiled.
export CCACHE_BASEDIR ?= $(CURDIR)
FUZZ_SECONDS ?= 60
# `make run SIGNIN=portal` starts the app at the university portal's sign-in (the dev portal).
SIGNIN ?= password
# `make run MOTION=1` opens the lift and stairs measuring with the sensors replaying a lift ride.
MOTION ?=
# `make run HUNT=1` opens the beacon hunt with the sensors replaying a walk through HG's beacons;
# HUNT=camera opens its first beacon's camera placement as well (the camera path without taps).
HUNT ?=
# `make run FREESCAN=1` opens "Improve accuracy", where "Start free scan on HG …" starts a free
# scan on the sensors replaying a walk through HG.
FREESCAN ?=
# `make run WALK=1` opens "Improve accuracy" with the sensors replaying a walk through HG, where
# "Find a walk near me" plans a guided walk from the replayed position.
WALK ?=
# `make run SHOW=profile` opens the profile sheet at start (also in the headless picture);
# SHOW=socials the socials tab, SHOW=group:g-lunch the crew's page there.
SHOW ?=

.PHONY: deps run test bench fuzz shots clean format

# bash for pipefail: `make test` keeps ctest's status through its tee.
SHELL := /bin/bash

deps:
	./scripts/install-deps

# `make run` builds only the demo's programs and data (the `demo` target). After `make test` it
# uses the test tree, where they are built already (the tests run the same demo under the
# sanitizers) and only what changed since is rebuilt; otherwise the Debug tree without
# sanitizers. RUN_PRESET=dev asks for the Debug tree in any case. The tree is chosen when the
# recipe runs, not when make reads this file, so `make test run` on a fresh clone builds one
# tree. A tree that is configured already is not configured again (about a minute): its build
# re-runs CMake itself when a CMakeLists.txt changed.
RUN_PRESET ?=
# Where `make test` notes how long its build and its tests took, shown again at its end.
TEST_TIMES = build/asan/make-test-times.txt
# ctest's output, whose summary line is repeated last (a reader of the log finds it at the end).
TEST_LOG = build/asan/make-test-ctest.txt

run: deps
	@set -e; preset="$(RUN_PRESET)"; \
	  if [ -z "$$preset" ]; then \
	    if [ -f build/asan/build.ninja ]; then preset=asan; else preset=dev; fi; \
	  fi; \
	  echo "make run: the $$preset tree (build/$$preset)"; \
	  [ -f build/$$preset/build.ninja ] || cmake --preset $$preset; \
	  cmake --build --preset $$preset -j $(JOBS) --target demo; \
	  QVN_DEMO_SIGNIN=$(SIGNIN) QVN_DEMO_MOTION=$(MOTION) QVN_DEMO_HUNT=$(HUNT) QVN_DEMO_FREESCAN=$(FREESCAN) QVN_DEMO_WALK=$(WALK) QVN_DEMO_SHOW=$(SHOW) ./scripts/run-demo build/$$preset

test: deps
	./scripts/check-format
	cmake --preset asan
	@rm -f $(TEST_TIMES)
	./scripts/timed $(TEST_TIMES) build -- cmake --build --preset asan -j $(JOBS)
	@set -o pipefail; ./scripts/timed $(TEST_TIMES) tests -- ctest --preset asan -j $(TEST_JOBS) \
	  | tee $(TEST_LOG); status=$$?; \
	  echo "make test with JOBS=$(JOBS), TEST_JOBS=$(TEST_JOBS):"; sed 's/^/  /' $(TEST_TIMES); \
	  grep -E '^[0-9]+% tests passed' $(TEST_LOG) | tail -n 1; exit $$status

# `make bench` builds only the benchmarks and what they need (the `benchmarks` target).
bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target benchmarks
	./scripts/run-benchmarks build/release

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	./scripts/run-fuzzers build/fuzz $(FUZZ_SECONDS)

# Every state of every screen as PNG files in build/dev/shots (under Xvfb with Mesa's OpenGL
# when it is there, else Qt's offscreen platform), and a contact sheet per screen in
# build/dev/shots/sheets.
shots: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS) --target qvn-shot qvn-contact-sheet
	./scripts/run-shots --sheet build/dev

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
