# qlookup: `make run` shows the program on the demo site, `make test` runs every test.
# Both install what they need first (scripts/setup.sh).

BUILD ?= build
JOBS ?= $(shell nproc)
HOME_URL ?=
ENGINE_IMAGE ?=

# Both settings are passed on every configure, empty when not given, so a plain
# build means the defaults (the demo site, the stand-in engine) whatever an
# earlier build was given.
CONFIGURE = cmake -S . -B $(BUILD) -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
	-DHOME_URL="$(HOME_URL)" -DENGINE_IMAGE="$(if $(ENGINE_IMAGE),$(abspath $(ENGINE_IMAGE)))"

.PHONY: setup configure build run test bench fuzz clean

setup:
	@bash scripts/setup.sh

configure:
	@$(CONFIGURE) > /dev/null

build: setup configure
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	@bash scripts/run.sh $(BUILD)

test: build
	@bash scripts/test.sh $(BUILD)

bench: build
	@cmake --build $(BUILD) --target bench

# Fuzz the stand-in's parsers on the host (clang with libFuzzer), a minute each.
fuzz:
	@bash scripts/setup.sh fuzz
	@cmake -S tests/host -B $(BUILD)-fuzz -G "Unix Makefiles" -DCMAKE_CXX_COMPILER=clang++ > /dev/null
	@cmake --build $(BUILD)-fuzz -j$(JOBS) --target fuzz_html fuzz_css
	@for f in fuzz_html fuzz_css; do $(BUILD)-fuzz/$$f -max_total_time=60 -rss_limit_mb=2048; done

clean:
	rm -rf $(BUILD) $(BUILD)-host $(BUILD)-fuzz
