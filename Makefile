# The commands of the README: `make run`, `make check` and `make test`. Everything else is CMake.
BUILD_DIR ?= build
SAN_DIR   ?= build-sanitize
FUZZ_DIR  ?= build-fuzz
FUZZ_TIME ?= 30
JOBS      ?= $(shell nproc)
CMAKE_FLAGS ?=
# CI: warnings fail the build, and debug information is line tables only (-g1: file and line in
# backtraces and sanitizer reports, no variables), which takes a quarter off compiling and linking.
ifeq ($(CI),true)
CMAKE_FLAGS += -DTW_WERROR=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
endif

.PHONY: all deps configure build check test run fuzz sanitize lint clean gallery package

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The everyday loop: the build and its tests but those inside the real agents (which install them
# from the npm registry), and without the fuzzer, sanitizer build and lint that `make test` adds.
check: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) -LE agents

# The whole gate, as CI runs it. The style check first (seconds), then the fuzzer, the sanitizer
# build's tests and clang-tidy, so that the test runner's summary closes the output.
test: build
	bash scripts/lint.sh format
	$(MAKE) --no-print-directory fuzz
	$(MAKE) --no-print-directory sanitize
	LINT_JOBS=$(JOBS) bash scripts/lint.sh tidy $(BUILD_DIR)
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The non-Qt layers (core, engine, integration, cli, ui-model and their tests) built with the
# address and undefined-behaviour sanitizers (any report fails the test that caused it), and their
# tests run. That is where the engine's and the readers' memory and integer handling lives. Left out
# through TW_APP=OFF: the Qt application and windows, which would triple the cost (measured: the
# whole tree sanitized takes 42 minutes of processor time to build and 143 s to test, these layers
# 14 minutes and 32 s); the benchmark; the tests inside the real agents (they check the agents' side
# of the hooks, which the plain build's run covers, and would install them a second time); the
# self-contained-engine check skips itself. Optimised at -O1, as the sanitizers' manuals advise: the
# same reports as at -O2, for less compile time.
sanitize: deps
	cmake -S . -B $(SAN_DIR) -G Ninja $(CMAKE_FLAGS) -DTW_SANITIZE=ON -DTW_APP=OFF -DTW_BENCH=OFF -DTW_AGENT_TESTS=OFF \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 $(if $(filter true,$(CI)),-g1,-g) -DNDEBUG"
	cmake --build $(SAN_DIR) -j $(JOBS)
	ctest --test-dir $(SAN_DIR) --output-on-failure -j $(JOBS)

# The house style, checked (scripts/lint.sh): clang-format-14 in check mode against .clang-format
# on every C++ file git tracks, and clang-tidy-22 with .clang-tidy on every one the build compiles
# (all but the fuzzer's, built only in $(FUZZ_DIR)), with the headers they include, through the
# build's compile_commands.json. Any finding fails. `make test` runs both: the format check takes
# seconds, clang-tidy about a quarter of the run's processor time.
lint: configure
	LINT_JOBS=$(JOBS) bash scripts/lint.sh all $(BUILD_DIR)

# The JSON parser under libFuzzer with address and undefined-behaviour sanitizers, for FUZZ_TIME
# seconds on a scratch copy of the committed seed corpus; any crash or report fails the target.
# Configured without the application, so that the fuzzer's build never looks for Qt.
fuzz:
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_DIR) -G Ninja -DTW_FUZZ=ON -DTW_APP=OFF -DTW_TESTS=OFF -DTW_BENCH=OFF
	cmake --build $(FUZZ_DIR) --target json_parse_fuzzer -j $(JOBS)
	rm -rf $(FUZZ_DIR)/corpus/json && mkdir -p $(FUZZ_DIR)/corpus/json $(FUZZ_DIR)/artifacts
	cp fuzz/corpus/json/* $(FUZZ_DIR)/corpus/json/
	$(FUZZ_DIR)/fuzz/json_parse_fuzzer -max_total_time=$(FUZZ_TIME) -timeout=10 -dict=fuzz/json.dict \
	  -artifact_prefix=$(FUZZ_DIR)/artifacts/ -print_final_stats=1 $(FUZZ_DIR)/corpus/json

# Every page and component state of the dashboard as PNG files, light and dark, narrow and wide,
# with an index: $(BUILD_DIR)/gallery/index.html.
gallery: configure
	cmake --build $(BUILD_DIR) --target tarnwell-gallery -j $(JOBS)
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/gallery/tarnwell-gallery $(BUILD_DIR)/gallery

# The desktop application from the build tree (a development build: the engine beside it is
# tarnwell-cli, and it never updates itself).
run: build
	$(BUILD_DIR)/app/tarnwell-app

# The release archive: $(BUILD_DIR)/Tarnwell-<version>-linux-<arch>.tar.gz, holding the Tarnwell
# folder to unpack into ~/Applications.
package: build
	cd $(BUILD_DIR) && cpack

clean:
	rm -rf $(BUILD_DIR) $(SAN_DIR) $(FUZZ_DIR)
