; The Windows installer: the program folder (the program, Qt's and the
; compiler's libraries, plugins and translations) into the folder the user
; picks, which is the Tovek suite's folder where tovek.ini lives; a shortcut
; in the Start menu; an entry under Add/Remove Programs whose uninstaller
; removes exactly the files put there. Runs silently with /S /D=FOLDER.
;
; Defined by scripts/windows/build.sh: VERSION, BITS (64 or 32), SIZE_KB,
; FILES_DIR (install-files.nsh, uninstall-files.nsh), OUTFILE, ICON.

Unicode true
!if ${BITS} == 64
  Target amd64-unicode
!endif
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Datumkontroll"
!define UNINSTALLER "datumkontroll-avinstallera.exe"

Name "Datumkontroll ${VERSION}"
OutFile "${OUTFILE}"
!if ${BITS} == 64
  InstallDir "$PROGRAMFILES64\Tovek"
!else
  InstallDir "$PROGRAMFILES32\Tovek"
!endif
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Datumkontroll ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_DIRECTORYPAGE_TEXT_TOP "Välj mappen där Tovek-programmen och tovek.ini ligger. Datumkontroll läser tovek.ini i sin egen mapp."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Swedish"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_SWEDISH} "ProductName" "Datumkontroll"
VIAddVersionKey /LANG=${LANG_SWEDISH} "CompanyName" "Tovek"
VIAddVersionKey /LANG=${LANG_SWEDISH} "FileDescription" "Installation av Datumkontroll"
VIAddVersionKey /LANG=${LANG_SWEDISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SWEDISH} "LegalCopyright" "Tovek"

Function .onInit
!if ${BITS} == 64
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "Den här installationen är för 64-bitars Windows."
    Abort
  ${EndIf}
  SetRegView 64
!endif
FunctionEnd

Function un.onInit
!if ${BITS} == 64
  SetRegView 64
!endif
FunctionEnd

Section "Datumkontroll"
  SetOutPath "$INSTDIR"
  !include "${FILES_DIR}/install-files.nsh"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortCut "$SMPROGRAMS\Datumkontroll.lnk" "$INSTDIR\datumkontroll.exe" "" "$INSTDIR\datumkontroll.exe" 0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Datumkontroll"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Tovek"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\datumkontroll.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Only what the installer put there goes; tovek.ini and the suite's other
; programs stay, and so does the folder when anything else is in it.
Section "Uninstall"
  !include "${FILES_DIR}/uninstall-files.nsh"
  Delete "$SMPROGRAMS\Datumkontroll.lnk"
  Delete "$INSTDIR\${UNINSTALLER}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  RMDir "$INSTDIR"
SectionEnd
