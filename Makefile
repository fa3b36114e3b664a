# A thin front for CMake. `make run N=31` prints the table for 31 steps.
BUILD ?= build
N ?= 12
PREFIX ?= /usr/local
CMAKEFLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all configure run test install package bench bench-check fuzz clean
FUZZTIME ?= 60

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKEFLAGS)

# Builds the tool alone, without the build's chatter (errors still show),
# and prints its table.
run:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKEFLAGS) >/dev/null
	@cmake --build $(BUILD) --target edoratios -j $(JOBS) >/dev/null
	@echo '$(N)' | $(BUILD)/edoratios && echo

# Shows each failing test in full, and of the passing ones only the count.
test: all
	cd $(BUILD) && { ctest --output-on-failure --no-tests=error -j $(JOBS) \
	  >ctest.log 2>&1; status=$$?; \
	  grep -vE '^ *(Start +[0-9]+: |[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed)' \
	  ctest.log; exit $$status; }

install: all
	DESTDIR='$(DESTDIR)' cmake --install $(BUILD) --prefix '$(PREFIX)'

# A Debian package, edoratios_<version>_amd64.deb, in $(BUILD).
package: all
	cd $(BUILD) && cpack -G DEB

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
