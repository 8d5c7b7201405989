# Two commands do all set-up on a fresh Debian 12 machine:
#   make test   install what is missing, configure, build, run the whole suite
#   make demo   install what is missing, build, run the sample import end to end
#   make dist   build, then copy the release package to dist/
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all bootstrap configure build test demo dist screenshot bench clean

all: build

bootstrap:
	@bash tools/bootstrap.sh

$(BUILD)/CMakeCache.txt: CMakeLists.txt cmake/mingw-i686.cmake
	cmake -S . -B $(BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake $(CMAKE_FLAGS)

configure: bootstrap $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	@bash tools/demo.sh $(BUILD)

# Every build makes the package (tools/package); its name holds the project's version.
dist: build
	@version=$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(BUILD)/CMakeCache.txt); \
	  mkdir -p dist && cp $(BUILD)/dist/corvane-tessik-$$version-win32.zip dist/ && \
	  echo "dist/corvane-tessik-$$version-win32.zip"

screenshot: build
	@bash tools/bootstrap.sh --screen
	@bash tools/screenshot.sh $(BUILD)

bench: build
	@bash tools/bench.sh $(BUILD)

clean:
	rm -rf $(BUILD)
