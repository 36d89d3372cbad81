# A thin wrapper over CMake for people; the build logic lives in CMakeLists.txt.

PREFIX ?= /usr/local
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
RELEASE := build/release
DEBUG := build/debug
FUZZ := build/fuzz
LINT := build/lint
BENCH := build/bench
# make run starts the program here, so that its task file never lands in the work tree.
RUN := build/run
LAYERS := build/layers
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# make deb builds the Debian package in a copy of the tree and leaves the packages here.
DEB := build/deb

.PHONY: all run test deps deps-test deps-lint deps-bench deps-fuzz deps-deb install bench fuzz \
  clean picture layers lint deb

# Every target that builds first installs what it needs (tools/install-deps.sh): building and
# running the program need the packages of `deps` alone, and the tests, the lint, the benchmarks
# and the fuzz targets each add their own set. The configure stamps wait for it, also under
# make -j.
all: deps $(RELEASE)/stamp
	cmake --build $(RELEASE)

$(RELEASE)/stamp: CMakeLists.txt | deps
	cmake -S . -B $(RELEASE) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DMERKO_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	touch $@

# The program's screen hides whatever came before it: the run directory is named on the line just
# before it starts and again once it has ended, also by Ctrl-C.
run: all
	@mkdir -p $(RUN)
	@echo "merko runs in $(RUN)/, its task file is $(RUN)/MERKO.DAT"
	@cd "$(RUN)" && trap : INT && "$(CURDIR)/$(RELEASE)/merko"; status=$$?; \
	  echo "merko ran in $(RUN)/, its task file is $(RUN)/MERKO.DAT"; exit $$status

deps:
	./tools/install-deps.sh

deps-test:
	./tools/install-deps.sh test

deps-lint:
	./tools/install-deps.sh lint

deps-bench:
	./tools/install-deps.sh bench

deps-fuzz:
	./tools/install-deps.sh fuzz

deps-deb:
	./tools/install-deps.sh deb

$(DEBUG)/stamp: CMakeLists.txt | deps-test
	cmake -S . -B $(DEBUG) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DMERKO_SANITIZE=ON \
	  -DMERKO_TESTS=ON
	touch $@

test: deps-test $(DEBUG)/stamp
	cmake --build $(DEBUG) -j $(JOBS)
	ctest --test-dir $(DEBUG) --output-on-failure -j $(JOBS)

# Every subsystem library built shared and linked with --no-undefined: a call against the
# direction of the dependencies fails to link here, whatever the order of the archives.
$(LAYERS)/stamp: CMakeLists.txt | deps
	cmake -S . -B $(LAYERS) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DMERKO_TESTS=OFF \
	  -DMERKO_SHARED_CHECK=ON
	touch $@

layers: deps $(LAYERS)/stamp
	cmake --build $(LAYERS) -j $(JOBS)

# The habits CI keeps: the formatting, warnings as errors with missing declarations and every
# header on its own (the lint build, compiled for its diagnostics only), and clang-tidy; the
# compiler and clang-tidy run side by side. tools/lint.sh lists the lint build's objects with
# Ninja, so that build always uses it.
$(LINT)/stamp: CMakeLists.txt | deps-lint
	cmake -S . -B $(LINT) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMERKO_LINT=ON -DMERKO_BENCH=ON \
	  -DMERKO_TESTS=ON
	touch $@

lint: deps-lint $(LINT)/stamp
	./tools/lint.sh $(LINT) $(JOBS)

# The README's picture: the real program in the test suite's terminal, drawn as SVG.
picture: deps-test $(DEBUG)/stamp
	cmake --build $(DEBUG) -j $(JOBS) --target test_e2e
	mkdir -p docs
	MERKO_PICTURE_OUT=$(CURDIR)/docs/screen.svg ./$(DEBUG)/tests/test_e2e --gtest_filter='Picture.*'

# The libFuzzer targets, built with clang, each run for FUZZ_SECONDS.
$(FUZZ)/stamp: CMakeLists.txt | deps-fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DMERKO_SANITIZE=ON -DMERKO_TESTS=OFF -DMERKO_FUZZ=ON
	touch $@

fuzz: deps-fuzz $(FUZZ)/stamp
	cmake --build $(FUZZ) -j $(JOBS)
	./tests/fuzz/run_fuzz.sh $(FUZZ) $(FUZZ_SECONDS)

# The benchmarks, optimised and without sanitizers; they print their figures and never fail.
bench: deps-bench
	cmake -S . -B $(BENCH) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DMERKO_SANITIZE=OFF \
	  -DMERKO_TESTS=OFF -DMERKO_BENCH=ON
	cmake --build $(BENCH) -j $(JOBS) --target run_bench

install: deps all
	cmake --install $(RELEASE) --prefix $(PREFIX)

# The Debian package, built by dpkg-buildpackage in a copy of the tree (its build trees go with
# the copy) and checked by lintian; the packages land in build/deb/.
deb: deps-deb
	./tools/make-deb.sh $(DEB) $(JOBS)

# Removes what the builds made. No task file goes: build/run/ stays whole, and so does a
# MERKO.DAT (in any case) that a run left elsewhere under build/, with the folders that hold it.
clean:
	if [ -d build ]; then \
	  find build -mindepth 1 ! -path $(RUN) ! -path '$(RUN)/*' ! -iname merko.dat \
	    \( ! -type d -o -empty \) -delete; \
	fi
