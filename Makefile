# Entry points: `make run`, `make test`, `make bench`, `make fuzz`.
# Each one installs what is missing first (scripts/install-deps), so a fresh Debian 12 works.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: deps run test bench fuzz clean format

deps:
	./scripts/install-deps

run: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)
	./scripts/run-demo build/dev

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

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
