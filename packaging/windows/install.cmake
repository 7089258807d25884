# The Windows program folder, as `cmake --install` lays it out: the program,
# Qt's and the compiler's run-time libraries, Qt's plugins and translations.
# The zip and the installer (installer.nsi) carry this folder.
# Qt finds its plugins and translations through qt.conf.
set(DK_QT_WINDOWS_PREFIX "" CACHE PATH "The Windows Qt the program is built with (scripts/windows/build-qt.sh)")
if(NOT DK_QT_WINDOWS_PREFIX)
  get_filename_component(DK_QT_WINDOWS_PREFIX "${Qt6_DIR}/../../.." ABSOLUTE)
endif()
install(TARGETS datumkontroll datumkontroll_console RUNTIME DESTINATION .)
install(FILES
  ${DK_QT_WINDOWS_PREFIX}/bin/Qt6Core.dll
  ${DK_QT_WINDOWS_PREFIX}/bin/Qt6Gui.dll
  ${DK_QT_WINDOWS_PREFIX}/bin/Qt6Widgets.dll
  DESTINATION .)
install(FILES ${DK_QT_WINDOWS_PREFIX}/plugins/platforms/qwindows.dll DESTINATION plugins/platforms)
install(FILES ${DK_QT_WINDOWS_PREFIX}/plugins/styles/qwindowsvistastyle.dll DESTINATION plugins/styles)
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
    install(FILES ${path} DESTINATION .)
  endif()
endforeach()
# Qt's catalogues, the same files as on Linux (qt6-translations-l10n).
file(GLOB qt_catalogues /usr/share/qt6/translations/qt_*.qm /usr/share/qt6/translations/qtbase_*.qm)
list(FILTER qt_catalogues EXCLUDE REGEX "qt_help_")
install(FILES ${qt_catalogues} DESTINATION translations)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/qt.conf DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION . RENAME copyright.txt)
