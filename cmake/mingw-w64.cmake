# Cross-compiling for Windows with Debian's mingw-w64 (the posix thread model,
# which std::thread and Qt need). The architecture comes from DK_WINDOWS_ARCH
# (x86_64 or i686), given on the command line or in the environment; the
# environment also reaches the try_compile projects that re-read this file.
if(NOT DK_WINDOWS_ARCH)
  if(DEFINED ENV{DK_WINDOWS_ARCH})
    set(DK_WINDOWS_ARCH $ENV{DK_WINDOWS_ARCH})
  else()
    set(DK_WINDOWS_ARCH x86_64)
  endif()
endif()
set(ENV{DK_WINDOWS_ARCH} ${DK_WINDOWS_ARCH})
set(DK_MINGW_TRIPLE ${DK_WINDOWS_ARCH}-w64-mingw32)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${DK_WINDOWS_ARCH})
set(CMAKE_C_COMPILER ${DK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DK_MINGW_TRIPLE}-windres)

# Libraries and headers only from the cross sysroot and the prefixes given in
# CMAKE_PREFIX_PATH (the Windows Qt); programs (moc, rcc) from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${DK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
