# Radexo: `make run` starts the program, `make test` runs every test.
# Each goal first installs what it needs and is missing (scripts/install-deps
# with the sections of scripts/debian-packages.txt): `make run` what building and
# running need, `make test` also what the tests and the package add.

BUILD      ?= build
SAN_BUILD  ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

.PHONY: all deps configure configure-tests build run test test-sanitize test-kill bench screenshots \
	package fuzz clean

all: build

# Every list: all that any goal needs.
deps:
	@scripts/install-deps run test package fuzz

# A first configure without GoogleTest leaves the tests out (RADEXO_TESTS);
# the goals that run tests ask for them.
configure:
	@scripts/install-deps run
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) >/dev/null

configure-tests:
	@scripts/install-deps run test package
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DRADEXO_TESTS=ON $(CMAKE_ARGS) >/dev/null

# The program, the tests and the tools (the benchmarks only with `make bench`).
build: configure-tests
	@cmake --build $(BUILD) -j $(JOBS)

# Only the program: the window appears without waiting for the tests.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target radexo
	@exec $(BUILD)/radexo

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	@scripts/install-deps run test package
	@cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DRADEXO_SANITIZE=ON -DRADEXO_TESTS=ON \
		$(CMAKE_ARGS) >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
		ctest --output-on-failure -j $(JOBS)

# The long kill test of the recovery journals: 500 kills, 1,000,000-row fills
# among the commands, every lost second counted (a short run is in `make test`).
# It fails on a table restored that was never the table; add --strict to fail
# on more than a second lost as well (which a loaded machine can cause).
test-kill: configure-tests
	@cmake --build $(BUILD) -j $(JOBS) --target recovery-kill
	@$(BUILD)/recovery-kill --kills 500 --million

bench: configure-tests
	@cmake --build $(BUILD) -j $(JOBS) --target benches
	@set -e; for b in $(BUILD)/*_bench; do echo "== $$b"; $$b; done

# Every window at its design size, at twice the pixels (2x/) and under a dark
# desktop palette (dark/).
screenshots: configure
	@cmake --build $(BUILD) -j $(JOBS) --target radexo-screenshots
	@mkdir -p $(BUILD)/screenshots
	@QT_QPA_PLATFORM=offscreen $(BUILD)/radexo-screenshots $(BUILD)/screenshots
	@QT_QPA_PLATFORM=offscreen $(BUILD)/radexo-screenshots --scale 2 $(BUILD)/screenshots/2x
	@QT_QPA_PLATFORM=offscreen $(BUILD)/radexo-screenshots --dark $(BUILD)/screenshots/dark

# The Debian package of the program, with its desktop entry, metainfo and
# icons: the program is all it builds.
package: configure
	@scripts/install-deps package
	@cmake --build $(BUILD) -j $(JOBS) --target radexo
	@cd $(BUILD) && cpack -G DEB >/dev/null && ls $(CURDIR)/$(BUILD)/*.deb

# Each fuzzer runs FUZZ_SECONDS on its own corpus folder under $(FUZZ_BUILD)/corpus, in
# FUZZ_JOBS processes at once (one a core); the executions of all are added up.
FUZZ_JOBS ?= 2
fuzz:
	@scripts/install-deps fuzz
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DRADEXO_FUZZ=ON $(CMAKE_ARGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@set -e; cd $(FUZZ_BUILD); for f in ./*_fuzz; do \
		name=$$(basename $$f); mkdir -p corpus/$$name logs/$$name; rm -f logs/$$name/*.log; \
		echo "== $$name"; \
		(cd logs/$$name && ../../$$f -jobs=$(FUZZ_JOBS) -workers=$(FUZZ_JOBS) \
			-max_total_time=$(FUZZ_SECONDS) -artifact_prefix=../../ ../../corpus/$$name \
			>/dev/null 2>&1) || { cat logs/$$name/*.log | tail -40; exit 1; }; \
		if grep -q "ERROR: libFuzzer\|SUMMARY: " logs/$$name/*.log; then \
			cat logs/$$name/*.log | tail -40; exit 1; fi; \
		cat logs/$$name/*.log | awk '/^Done [0-9]+ runs/ { n += $$2 } \
			END { printf "%s: %d executions in %s s on $(FUZZ_JOBS) processes\n", "'$$name'", n, $(FUZZ_SECONDS) }'; \
	done

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
