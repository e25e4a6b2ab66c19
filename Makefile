# Keyquill: build, run and test. Every target first makes sure the Debian
# packages it needs are there, installing them when run as root.

PREFIX ?= /usr/local
ARGS ?=
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

BUILD_PACKAGES := g++ cmake make pkg-config libasound2-dev libspeechd-dev libbrlapi-dev libgtest-dev libboost-dev
FUZZ_PACKAGES := clang libclang-rt-14-dev
# The braille tests run a private BRLTTY; the renderer's replay test runs
# pyte; the browser test drives Debian's chromium from node with the npm
# packages locked in tests/web/package-lock.json, and again through a
# private nginx with a certificate openssl makes.
TEST_PACKAGES := brltty python3 python3-pyte chromium nodejs npm nginx openssl
# The benchmarks beside gtypist run it as the peer and follow the screens
# with pyte.
BENCH_PACKAGES := libbenchmark-dev python3 python3-pyte gtypist
DEB_PACKAGES := debhelper dpkg-dev fakeroot lintian pkgconf
DEB_BUILD ?= build-deb

.PHONY: build run test install fuzz bench deb deps clean

deps:
	@sh tools/ensure-packages.sh $(BUILD_PACKAGES)

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEYQUILL_WERROR=OFF
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/keyquill $(ARGS)

# The tests build with warnings as errors; `make build` and `make run` do
# not, so that a newer compiler's new warning never stops a student's build.
test:
	@sh tools/ensure-packages.sh $(BUILD_PACKAGES) $(TEST_PACKAGES)
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEYQUILL_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKEYQUILL_SANITIZE=ON -DKEYQUILL_WERROR=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

fuzz:
	@sh tools/ensure-packages.sh $(BUILD_PACKAGES) $(FUZZ_PACKAGES)
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEYQUILL_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)

bench:
	@sh tools/ensure-packages.sh $(BUILD_PACKAGES) $(BENCH_PACKAGES)
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKEYQUILL_BENCH=ON
	cmake --build build-bench -j $(JOBS)

# The Debian package, built by the Debian tools in a copy of the tracked
# files (so this tree gets no debian/ build litter), checked by lintian and
# left here as keyquill_<version>_<arch>.deb.
deb:
	@sh tools/ensure-packages.sh $(BUILD_PACKAGES) $(DEB_PACKAGES)
	rm -rf $(DEB_BUILD)
	mkdir -p $(DEB_BUILD)/keyquill
	if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then \
	  git ls-files -z | xargs -0 cp --parents -t $(DEB_BUILD)/keyquill; \
	else \
	  tar -c --exclude='./build*' --exclude=./.git --exclude='./keyquill_*.deb' . \
	    | tar -x -C $(DEB_BUILD)/keyquill; \
	fi
	cd $(DEB_BUILD)/keyquill && DEB_BUILD_OPTIONS="parallel=$(JOBS) $$DEB_BUILD_OPTIONS" dpkg-buildpackage -us -uc -b
	lintian --info $(DEB_BUILD)/keyquill_*.changes
	rm -f keyquill_*.deb
	cp $(DEB_BUILD)/keyquill_*.deb .

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(DEB_BUILD) build-fuzz build-bench
