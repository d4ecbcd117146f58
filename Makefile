# The two set-up commands of a fresh Debian machine: `make demo` and `make test`.
BUILD_DIR ?= build
# The demo's own build: the programs and what they need, no test and no benchmark.
DEMO_BUILD_DIR ?= build-demo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build demo test bench clean

all: build

deps:
	./scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS)

demo: deps
	cmake -S . -B $(DEMO_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release \
	      -DZOLVENT_BUILD_TESTS=OFF -DZOLVENT_BUILD_BENCH=OFF
	cmake --build $(DEMO_BUILD_DIR) -j $(JOBS)
	./scripts/demo.sh $(DEMO_BUILD_DIR)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	./bench/run.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(DEMO_BUILD_DIR) demo
