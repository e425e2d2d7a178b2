# Two commands do everything on a fresh Debian machine:
#   make run    installs what is missing, builds the game and starts it on assets/
#   make test   installs what is missing, builds with ASan/UBSan and runs every test
JOBS ?= $(shell nproc)
# ctest's slots: two a core. A test that keeps a core busy takes two, a
# whole-game run that mostly waits on its game takes one
# (ORVELLE_CORE_SLOTS, cmake/Orvelle.cmake).
TEST_SLOTS ?= $(shell echo $$(( $(JOBS) * 2 )))

# A compiler cache makes a rebuild in a fresh clone cheap (paths inside the
# checkout are hashed relative to it), once it holds the build: a cold one
# only costs (a cold build through an empty cache took a fifth longer on 2
# cores than without it). So it is used where the machine's cache already
# holds files; `make test CCACHE=yes` starts one, CCACHE=no leaves it out.
CCACHE ?= auto
ifeq ($(CCACHE),auto)
override CCACHE := $(shell command -v ccache >/dev/null 2>&1 && d=$$(ccache --get-config cache_dir 2>/dev/null) && [ -n "$$d" ] && [ -n "$$(find "$$d" -mindepth 2 -type f -print -quit 2>/dev/null)" ] && echo yes)
endif
ifeq ($(CCACHE),yes)
export CMAKE_CXX_COMPILER_LAUNCHER ?= ccache
export CMAKE_C_COMPILER_LAUNCHER ?= ccache
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1
# The cache reads the dependencies the compiler writes anyway instead of
# running the preprocessor once more on a miss, and takes the libraries'
# precompiled headers as the files they are.
export CCACHE_DEPEND ?= 1
export CCACHE_SLOPPINESS ?= pch_defines,time_macros,include_file_mtime,include_file_ctime
endif

.PHONY: run test build bench fuzz tsan content deps clean

deps:
	@./tools/install-deps.sh

build: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

run: build
	./build/release/orvelle $(ARGS)

test: deps
	@cmake --preset test >/dev/null
	@cmake --build --preset test -j $(JOBS)
	@ctest --preset test -j $(TEST_SLOTS)

bench: deps
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)
	@./tools/run-benchmarks.sh build/bench

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

# The thread-safety stress tests (label "tsan") under ThreadSanitizer.
tsan: deps
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan -j $(JOBS) --target sound_stress_tests services_stress_tests script_stress_tests
	@ctest --preset tsan

# Regenerates every committed picture, sound, particle file and level script
# from art/
# (pictures need rsvg-convert, which tools/render-art.sh installs when
# missing).
content: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target orvelle-synth orvelle-psi orvelle-levels
	@./tools/render-art.sh
	@./tools/synth-audio.sh build/release/orvelle-synth
	@./tools/make-particles.sh build/release/orvelle-psi
	@./tools/make-animations.sh
	@./tools/make-levels.sh build/release/orvelle-levels

clean:
	rm -rf build
