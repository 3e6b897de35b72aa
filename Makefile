# make run       : install what running needs, build the program and its help files, start it in examples/
# make demo      : make the demo model in examples/ again by typing it into the program
# make test      : install what building and testing need, build, run every test through CTest
# make bench     : build and run the benchmarks
# make install   : the program, its office module, help files, manual page and examples under PREFIX
# make uninstall : removes what make install put under PREFIX, and names what it could not
BUILD ?= build
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-release
JOBS ?= $(shell nproc)
# The seed of the one shuffled order of the unit and session tests that changes from run to run; give it
# to repeat a run: make test PLEXO_SHUFFLE_SEED=N.
ifndef PLEXO_SHUFFLE_SEED
PLEXO_SHUFFLE_SEED := $(shell shuf -i 1-99999 -n 1)
endif

.PHONY: all deps deps-run build program run demo test test-sanitize bench fuzz fuzz-build fuzz-long docs install uninstall clean

all: build

# What the tests, fuzz targets and benchmarks need besides the program's own (deps-run).
deps:
	@scripts/install-deps test
deps-run:
	@scripts/install-deps run

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Everything, the tests and benchmarks included (a build made by make run had them off).
build: deps $(BUILD)/build.ninja
	cmake -S . -B $(BUILD) -DPLEXO_TESTS=ON -DPLEXO_BENCH=ON > /dev/null
	cmake --build $(BUILD) -j $(JOBS)

# What running needs, without the tests and benchmarks.
program: deps-run $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target plexo plexo_help

# On a machine without a print queue the demo prints to demo.lst in examples/. The demo's start page is
# ours: its start macro, if it has one, runs without a question.
run: program
	@cd examples && if command -v lpstat > /dev/null && lpstat -d 2> /dev/null | grep -q ':'; then \
	  exec ../$(BUILD)/plexo --trust-start-page; \
	else \
	  echo "No print queue here: the demo prints to $$(pwd)/demo.lst"; \
	  exec ../$(BUILD)/plexo --trust-start-page --print-device demo.lst; \
	fi

# The demo model in examples/, typed into the program afresh (a few minutes).
demo: program
	tools/make-demo.sh $(BUILD)/plexo

# The fuzz run comes first so that CTest's summary closes the output. Besides one process per test, CTest
# runs the unit and session tests in one process in shuffled orders: three fixed ones and the seed above.
test: build fuzz
	@echo "shuffled single-process run with random seed $(PLEXO_SHUFFLE_SEED)"
	cd $(BUILD) && PLEXO_SHUFFLE_SEED=$(PLEXO_SHUFFLE_SEED) ctest --output-on-failure -j $(JOBS) --timeout 600

# Every fuzz target (tests/fuzz/NAME_fuzz.cpp) under libFuzzer for FUZZ_SECONDS each, FUZZ_JOBS at a time,
# from a copy of its seed corpus kept in the tree (the run adds to the copy in the fuzz build, never to the
# tree); a finding fails the run and is kept in the fuzz build. fuzz-long runs each for FUZZ_LONG_SECONDS.
FUZZ_SECONDS ?= 8
FUZZ_JOBS ?= 2
FUZZ_LONG_SECONDS ?= 600
FUZZ_TARGETS = $(patsubst tests/fuzz/%.cpp,%,$(wildcard tests/fuzz/*_fuzz.cpp))

fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DPLEXO_FUZZ=ON -DPLEXO_TESTS=OFF -DPLEXO_BENCH=OFF > /dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)

fuzz: fuzz-build
	scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

fuzz-long: fuzz-build
	scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_LONG_SECONDS) $(JOBS)

# The unit, session and terminal tests of a build under ASan and UBSan (UBSan stops at the first report,
# so any report fails its test).
SANITIZE_BUILD ?= build-sanitize
test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLEXO_SANITIZE=ON -DPLEXO_BENCH=OFF > /dev/null
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && PLEXO_SHUFFLE_SEED=$(PLEXO_SHUFFLE_SEED) \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 1200

# The user guide in docs/, made from the help pages under help/ (the same pages as the help on screen).
docs: build
	cmake --build $(BUILD) --target docs

# The program, its help files, the manual page and the examples under PREFIX (default /usr/local):
# bin/plexo, lib/plexo/plexo_office.so, share/plexo/*.hlp, share/man/man1/plexo.1, share/plexo/examples/.
# Through sudo when PREFIX is not writable.
PREFIX ?= /usr/local
SUDO_UNLESS_WRITABLE = $(shell [ -w "$(PREFIX)" ] || [ -w "$$(dirname "$(PREFIX)")" -a ! -e "$(PREFIX)" ] || [ "$$(id -u)" = 0 ] || echo sudo)
install: deps-run
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) > /dev/null
	cmake --build $(BUILD) -j $(JOBS) --target plexo plexo_help
	$(SUDO_UNLESS_WRITABLE) cmake --install $(BUILD)

# The fixed list make install installs (the demo's files are named in tools/demo-files).
uninstall:
	@$(SUDO_UNLESS_WRITABLE) scripts/uninstall $(PREFIX)

# The benchmarks measure a release build of their own: no contract checks, whole-program optimisation.
bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLEXO_TESTS=OFF -DPLEXO_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target plexo_bench plexo plexo_chain_worksheet
	$(BENCH_BUILD)/plexo_bench

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)
