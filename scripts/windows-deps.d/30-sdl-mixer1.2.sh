# shellcheck shell=bash disable=SC2034,SC2154
# A recipe of scripts/windows-deps, which sources it; the fields are
# described there.

# SDL_mixer 1.2: MP3 through libmad and WAV as music, as on Debian (the
# tests play a WAV as music); no other music format. Its demo programs do
# not link for Windows, so only the headers and the library install.
src=sdl-mixer1.2
dev=libsdl-mixer1.2-dev
licence=COPYING
pc_modules=(SDL_mixer)

build() {
  configure_dll --with-sdl-prefix="$prefix" --disable-sdltest \
    --disable-music-cmd --disable-music-mod \
    --disable-music-midi --disable-music-ogg --disable-music-flac \
    --disable-music-mp3 --disable-smpegtest --enable-music-mp3-mad-gpl \
    CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib -static-libgcc $no_time" \
    CFLAGS="$cflags" CC="$cc" CXX="$cxx" SDL_CONFIG="$prefix/bin/sdl-config"
  run make -j"$jobs" build/libSDL_mixer.la
  run make install-hdrs install-lib
}
