# The Windows program as `cmake --install` lays it out, which the zip and the
# installer (installer.nsi) carry: in the suite's folder only the program and
# its console twin; everything else in the folder "datumkontroll" beside
# them (the program's library, Qt's and the compiler's run-time libraries,
# Qt's plugins and translations, the manual page as text, the licences). Qt
# finds its plugins and translations there through the qt.conf built into
# the program's library.
set(DK_QT_WINDOWS_PREFIX "" CACHE PATH "The Windows Qt the program is built with (scripts/windows/build-qt.sh)")
if(NOT DK_QT_WINDOWS_PREFIX)
  get_filename_component(DK_QT_WINDOWS_PREFIX "${Qt6_DIR}/../../.." ABSOLUTE)
endif()
set(own datumkontroll)
install(TARGETS datumkontroll datumkontroll_console RUNTIME DESTINATION .)
# The library alone: its import library is for no one.
install(FILES $<TARGET_FILE:datumkontroll_program> DESTINATION ${own})
install(FILES
  ${DK_QT_WINDOWS_PREFIX}/bin/Qt6Core.dll
  ${DK_QT_WINDOWS_PREFIX}/bin/Qt6Gui.dll
  ${DK_QT_WINDOWS_PREFIX}/bin/Qt6Widgets.dll
  DESTINATION ${own})
install(FILES ${DK_QT_WINDOWS_PREFIX}/plugins/platforms/qwindows.dll DESTINATION ${own}/plugins/platforms)
install(FILES ${DK_QT_WINDOWS_PREFIX}/plugins/styles/qwindowsvistastyle.dll DESTINATION ${own}/plugins/styles)
# The compiler's run-time libraries, wherever this mingw-w64 keeps them.
foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}")
    find_file(path_${runtime} ${runtime} PATHS /usr/${DK_MINGW_TRIPLE}/lib /usr/${DK_MINGW_TRIPLE}/bin
              NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    set(path ${path_${runtime}})
  endif()
  if(path AND EXISTS "${path}")
    install(FILES ${path} DESTINATION ${own})
  endif()
endforeach()
# The manual page as text (packaging/windows/CMakeLists.txt).
install(FILES ${CMAKE_BINARY_DIR}/packaging/windows/manual.txt DESTINATION ${own})
# Qt's catalogues, the same files as on Linux (qt6-translations-l10n).
file(GLOB qt_catalogues /usr/share/qt6/translations/qt_*.qm /usr/share/qt6/translations/qtbase_*.qm)
list(FILTER qt_catalogues EXCLUDE REGEX "qt_help_")
install(FILES ${qt_catalogues} DESTINATION ${own}/translations)

# The licences of what the folder carries, as Debian states them for the
# sources it was built from: Qt (LGPL 3, with the GPL it builds on, and where
# its source is), GCC's run-time libraries (GPL 3 with the GCC Runtime
# Library Exception) and MinGW-w64's (winpthreads, and the start-up code
# linked into the two programs).
execute_process(COMMAND dpkg-query -W -f=\${Version} qt6-base-dev
                OUTPUT_VARIABLE DK_QT_DEBIAN_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/qt.txt.in ${CMAKE_BINARY_DIR}/licences/Qt.txt @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${own} RENAME copyright.txt)
install(FILES ${CMAKE_BINARY_DIR}/licences/Qt.txt DESTINATION ${own}/licenser)
install(FILES /usr/share/doc/libqt6core6/copyright DESTINATION ${own}/licenser RENAME Qt-copyright.txt)
install(FILES /usr/share/common-licenses/LGPL-3 DESTINATION ${own}/licenser RENAME LGPL-3.txt)
install(FILES /usr/share/common-licenses/GPL-3 DESTINATION ${own}/licenser RENAME GPL-3.txt)
install(FILES /usr/share/doc/gcc-mingw-w64-base/copyright DESTINATION ${own}/licenser
        RENAME GCC-runtime-copyright.txt)
install(FILES /usr/share/doc/mingw-w64-common/copyright DESTINATION ${own}/licenser
        RENAME MinGW-w64-winpthreads-copyright.txt)
