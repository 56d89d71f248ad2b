# Cross build for 64-bit Windows with Debian's mingw-w64 compilers (the posix thread variant,
# which std::thread and Qt need). Used for Qt itself and for Morvane.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MORVANE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MORVANE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MORVANE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MORVANE_MINGW_TRIPLET}-windres)

# Look for headers, libraries and packages only among Windows ones, never the Linux ones in /usr;
# programs (moc, rcc, uic of the host Qt) come from the host. A Qt for Windows given through
# CMAKE_PREFIX_PATH becomes one more root.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${MORVANE_MINGW_TRIPLET} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config would otherwise answer with the host's libraries.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${MORVANE_MINGW_TRIPLET}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
