# A thin front for CMake. `make run N=31` prints the table for 31 steps.
BUILD ?= build
N ?= 12
PREFIX ?= /usr/local
CMAKEFLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all configure run test install package web serve web-test screenshots bench \
  bench-check fuzz clean
WEB ?= build-web
VERSION := $(shell awk '/^project/ { print $$3 }' CMakeLists.txt)
FUZZTIME ?= 60

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKEFLAGS)

# Builds the tool alone, without the build's chatter (errors still show),
# prints its table and says how to read it as plain columns.
run:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKEFLAGS) >/dev/null
	@cmake --build $(BUILD) --target edoratios -j $(JOBS) >/dev/null
	@echo '$(N)' | $(BUILD)/edoratios && echo && echo && \
	  echo "To read it in a terminal: $(BUILD)/edoratios -f text -c $(N)"

# Shows each failing test in full as it fails, of the passing ones only the
# count (on a terminal, how far the run has come), and at the end each test
# skipped and why; the build says nothing unless it fails. The status is
# ctest's.
test:
	@mkdir -p $(BUILD)
	@{ cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKEFLAGS) && \
	  cmake --build $(BUILD) -j $(JOBS); } >$(BUILD)/build.log 2>&1 || \
	  { cat $(BUILD)/build.log; exit 1; }
	@cd $(BUILD) && rm -f ctest.status && terminal=0 && \
	  { [ ! -t 1 ] || terminal=1; } && \
	  { ctest --output-on-failure --no-tests=error -j $(JOBS) 2>&1; \
	    echo $$? >ctest.status; } | \
	  awk -v terminal=$$terminal -f '$(CURDIR)/tests/ctestview.awk' && \
	  exit $$(cat ctest.status)

install: all
	DESTDIR='$(DESTDIR)' cmake --install $(BUILD) --prefix '$(PREFIX)'

# A Debian package, edoratios_<version>_amd64.deb, in $(BUILD).
package: all
	cd $(BUILD) && cpack -G DEB

# The page: the tool's sources compiled to WebAssembly with emscripten, and
# the page around them, in $(WEB), built for size: a fifth smaller than for
# speed, and as quick as that was before the row engine's runs. Emscripten's
# optimizer needs Debian's node modules.
web:
	mkdir -p $(WEB)
	NODE_PATH=/usr/share/nodejs em++ -std=c++20 -Os -ffp-contract=off \
	  -Wall -Wextra -Isrc -DEDORATIOS_VERSION='"$(VERSION)"' \
	  $(filter-out src/main.cpp,$(wildcard src/*.cpp)) web/edoratios-web.cpp \
	  -o $(WEB)/edoratios.js -sENVIRONMENT=worker -sALLOW_MEMORY_GROWTH=1 \
	  -sFILESYSTEM=0 -sEXPORTED_RUNTIME_METHODS=UTF8ToString \
	  -sEXPORTED_FUNCTIONS=_edoratiosrunpart,_edoratiosoptions,_malloc,_free
	cp web/index.html web/style.css web/*.js $(WEB)/
	mandoc -Thtml -Ostyle=style.css doc/edoratios.1 >$(WEB)/manual.html

# The README's pictures of the page, at 1366x768 and on a phone.
screenshots: web
	cd web && npm ci --no-audit --no-fund --loglevel=error
	node web/shot.mjs $(WEB) doc

# Serves the page at http://127.0.0.1:8000/.
serve: web
	python3 -m http.server 8000 --bind 127.0.0.1 --directory $(WEB)

# The page in headless Chromium, against the command line's bytes.
web-test: web all
	cd web && npm ci --no-audit --no-fund --loglevel=error
	node web/test.mjs $(WEB) $(BUILD)/edoratios

bench:
	$(MAKE) all BUILD=build-bench CMAKEFLAGS='-DEDORATIOS_BENCH=ON $(CMAKEFLAGS)'
	bench/run build-bench

# The bounds of bench/limits alone.
bench-check:
	$(MAKE) all BUILD=build-bench CMAKEFLAGS='-DEDORATIOS_BENCH=ON $(CMAKEFLAGS)'
	bench/run build-bench --check

# Feeds the command line and standard input random bytes for FUZZTIME
# seconds, from the seeds in tests/fuzzseeds; a crash fails.
fuzz:
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release \
	  -DEDORATIOS_FUZZ=ON -DBUILD_TESTING=OFF $(CMAKEFLAGS) >/dev/null
	cmake --build build-fuzz --target edoratios-fuzz -j $(JOBS)
	mkdir -p build-fuzz/corpus
	build-fuzz/edoratios-fuzz -max_total_time=$(FUZZTIME) -max_len=512 \
	  build-fuzz/corpus tests/fuzzseeds 2>build-fuzz/fuzz.log || \
	  { tail -50 build-fuzz/fuzz.log; exit 1; }
	tail -3 build-fuzz/fuzz.log

clean:
	rm -rf build build-*
