# A thin front for CMake. `make run N=31` prints the table for 31 steps.
BUILD ?= build
N ?= 12
PREFIX ?= /usr/local
CMAKEFLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all configure run test install bench clean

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

bench:
	$(MAKE) all BUILD=build-bench CMAKEFLAGS='-DEDORATIOS_BENCH=ON $(CMAKEFLAGS)'
	bench/run build-bench

clean:
	rm -rf build build-*
