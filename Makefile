# Front end to CMake and CTest. "make run" and "make test" are the two
# commands a new machine needs; the rest is for developers.
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all build configure test unit e2e soak run bench fuzz clean install uninstall package

all: build

# Quiet when it works; a failure shows CMake's own lines (which package is
# missing, which compiler was refused).
configure:
	@out=$$(cmake -S . -B $(BUILD) $(CMAKE_FLAGS) 2>&1) || { printf '%s\n' "$$out" >&2; \
	  echo "make: configuring $(BUILD) failed; the README's \"Getting started\" lists what a build needs" >&2; exit 1; }

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L unit

e2e: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L e2e

# The soak run alone: 10,000 control-file records over 200 files
# (SOAK_RECORDS for another count); make test runs it as well.
SOAK_RECORDS ?= 10000
soak: build
	BUILD_DIR=$(abspath $(BUILD)) SOURCE_DIR=$(CURDIR) SOAK_RECORDS=$(SOAK_RECORDS) bash tests/e2e/soak_control_file.sh

# Starts the program in a scratch copy of examples/, so the printer stream
# it writes (DOVRIN.PRT) lands there and not in the source tree.
run: build
	@if [ ! -x $(BUILD)/bin/dovrin ]; then echo "make run: the dovrin program is not built yet"; exit 1; fi
	@rm -rf $(BUILD)/sample && cp -r examples $(BUILD)/sample
	cd $(BUILD)/sample && XELCFG=XELCFG.CFG ../bin/dovrin

# "make install PREFIX=/opt/dovrin": programs, library, manual pages, samples.
# What it put there (files, and the folders it made) is kept in
# $(BUILD)/installed.txt, which "make package" leaves alone, for
# "make uninstall".
install: build
	@bash cmake/installation.sh install $(BUILD) $(PREFIX)

uninstall:
	@bash cmake/installation.sh uninstall $(BUILD)

# A Debian package, $(BUILD)/dovrin_<version>_<arch>.deb.
package: build
	cd $(BUILD) && cpack -G DEB

bench: build
	@for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done; true
	@echo "== bench/preview_throughput.py" && python3 bench/preview_throughput.py $(BUILD)

# The fuzz targets, built with clang in a folder of their own and run one
# after the other for FUZZ_SECONDS each (FUZZ_TARGETS: only those named).
fuzz:
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DDOVRIN_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD)
