# qlookup: `make run` shows the program on the demo site, `make test` runs every test.
# Both install what they need first (scripts/setup.sh).

BUILD ?= build
JOBS ?= $(shell nproc)
HOME_URL ?=
ENGINE_IMAGE ?=

# Both settings are passed on every configure, empty when not given, so a plain
# build means the defaults (the demo site, the stand-in engine) whatever an
# earlier build was given.
CONFIGURE = cmake --no-warn-unused-cli -S . -B $(BUILD) -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
	-DHOME_URL="$(HOME_URL)" -DENGINE_IMAGE="$(if $(ENGINE_IMAGE),$(abspath $(ENGINE_IMAGE)))"

.PHONY: setup configure build run pictures test soak bench fuzz conformance clean

setup:
	@bash scripts/setup.sh

configure:
	@$(CONFIGURE) > /dev/null

build: setup configure
	@cmake --build $(BUILD) -j$(JOBS) -- --no-print-directory

run: build
	@bash scripts/run.sh $(BUILD)

# The README's pictures (docs/*.png), taken from the program on the demo site.
pictures: build
	@bash scripts/run.sh $(BUILD) --pictures docs

test: build
	@bash scripts/test.sh $(BUILD)

# The soaks at their full counts: 1,000 navigations, 10,000 OnBtnClick calls,
# 10,000 title changes and 1,000 window.open calls (`make test` runs them short).
soak: build
	@QLOOKUP_SOAK=full bash scripts/test.sh $(BUILD) soak

bench: build
	@cmake --build $(BUILD) --target bench

# Fuzz the stand-in's core and the program's byte layouts on the host (clang
# with libFuzzer), a minute each target (`make test` runs each briefly).
fuzz: setup
	@cmake -S tests/host -B $(BUILD)-host -G "Unix Makefiles" -DCMAKE_CXX_COMPILER=clang++ > /dev/null
	@cmake --build $(BUILD)-host -j$(JOBS)
	@for f in $(BUILD)-host/fuzz_*; do if [ -f "$$f" ] && [ -x "$$f" ]; then $$f -max_total_time=60 -rss_limit_mb=2048 || exit 1; fi; done

# The parsers against the public html5lib and URL suites (../shared/conformance), on the host.
conformance: setup
	@cmake -S tests/host -B $(BUILD)-host -G "Unix Makefiles" -DCMAKE_CXX_COMPILER=clang++ > /dev/null
	@cmake --build $(BUILD)-host -j$(JOBS) --target conformance
	@$(BUILD)-host/conformance

clean:
	rm -rf $(BUILD) $(BUILD)-host
