# Entry points: `make run`, `make test`, `make bench`, `make fuzz`.
# Each one installs what is missing first (scripts/install-deps), so a fresh Debian 12 works.
JOBS ?= $(shell nproc)
# ccache rewrites paths under the clone to relative ones, so another clone (CI's, a worktree)
# reuses the objects this one compiled.
export CCACHE_BASEDIR ?= $(CURDIR)
FUZZ_SECONDS ?= 60
# `make run SIGNIN=portal` starts the app at the university portal's sign-in (the dev portal).
SIGNIN ?= password

.PHONY: deps run test bench fuzz shots clean format

deps:
	./scripts/install-deps

run: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)
	QVN_DEMO_SIGNIN=$(SIGNIN) ./scripts/run-demo build/dev

test: deps
	./scripts/check-format
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	./scripts/run-benchmarks build/release

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	./scripts/run-fuzzers build/fuzz $(FUZZ_SECONDS)

# Every state of every screen as PNG files in build/dev/shots (under Xvfb with Mesa's OpenGL
# when it is there, else Qt's offscreen platform).
shots: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS) --target qvn-shot
	./scripts/run-shots build/dev

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
