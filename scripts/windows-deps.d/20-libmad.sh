# shellcheck shell=bash disable=SC2034,SC2154
# A recipe of scripts/windows-deps, which sources it; the fields are
# described there.

# libmad, SDL_mixer's MP3 decoder. gcc dropped -fforce-mem long ago;
# -no-undefined lets libtool make a DLL.
src=libmad
dev=libmad0-dev
licence=COPYING

build() {
  run sed -i 's/ -fforce-mem//' configure
  configure_dll --enable-fpm=64bit "${autotools_env[@]}"
  run make -j"$jobs" LDFLAGS="-no-undefined -static-libgcc $no_time"
  run make install LDFLAGS="-no-undefined -static-libgcc $no_time"
}
