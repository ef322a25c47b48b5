# shellcheck shell=bash disable=SC2034,SC2154
# A recipe of scripts/windows-deps, which sources it; the fields are
# described there.

# googletest and gmock, static, for the test programs only. gtest's own
# Win32 threading rather than winpthreads; Debian's patch makes the choice
# part of the library's interface either way.
src=googletest
dev=libgtest-dev
licence=LICENSE
tests_only=1
pc_modules=(gtest gtest_main gmock gmock_main)

build() {
  cmake_install -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=ON
}
