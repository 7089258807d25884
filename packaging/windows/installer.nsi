; The Windows installer: the program folder (the program, Qt's and the
; compiler's libraries, plugins and translations) into the folder the user
; picks, which is the Tovek suite's folder where tovek.ini lives; a shortcut
; in the Start menu; an entry under Add/Remove Programs whose uninstaller
; removes exactly the files put there. Runs silently with /S /D=FOLDER.
;
; Defined by scripts/windows/build.sh: VERSION, BITS (64 or 32), SIZE_KB,
; FILES_DIR (install-files.nsh, uninstall-files.nsh), OUTFILE, ICON.
;
; BITS "both" (scripts/windows/build-dual.sh) carries the 64-bit and the
; 32-bit program and installs the one that fits the chosen folder: the width
; of the suite's gds32.dll there, which the program must match to load it;
; without one, the 64-bit program. Only 64-bit Windows has that choice, so
; this installer is a 64-bit one too (32-bit Windows takes the 32-bit
; installer). FILES_DIR then holds the lists with -64 and -32 in their names,
; and SIZE_KB_32 is the 32-bit program's size.

Unicode true
!if "${BITS}" != "32"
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
!if "${BITS}" == "32"
  InstallDir "$PROGRAMFILES32\Tovek"
!else
  InstallDir "$PROGRAMFILES64\Tovek"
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
!if "${BITS}" != "32"
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "Den här installationen är för 64-bitars Windows."
    Abort
  ${EndIf}
  SetRegView 64
!endif
FunctionEnd

!if "${BITS}" == "both"
Var Bits

; The machine field of a Windows DLL's header: 332 (0x14C) for 32-bit
; programs, 34404 (0x8664) for 64-bit ones, 0 when the file is none.
; Push the path; pops into $0.
Function MachineOf
  Exch $1
  Push $2
  Push $3
  Push $4
  StrCpy $0 0
  ClearErrors
  FileOpen $2 $1 r
  IfErrors done
  ; The DOS header's e_lfanew at 60 points at "PE\0\0", then the machine.
  FileSeek $2 60 SET
  FileReadWord $2 $3
  FileReadWord $2 $4
  IntOp $4 $4 << 16
  IntOp $3 $3 | $4
  FileSeek $2 $3 SET
  FileReadWord $2 $4
  ${If} $4 == 17744  ; "PE" read as a little-endian word
    FileSeek $2 2 CUR
    FileReadWord $2 $0
  ${EndIf}
  FileClose $2
  IfErrors 0 done
  StrCpy $0 0
done:
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

Function PickWidth
  StrCpy $Bits 64
  ${If} ${FileExists} "$INSTDIR\gds32.dll"
    Push "$INSTDIR\gds32.dll"
    Call MachineOf
    ${If} $0 == 332
      StrCpy $Bits 32
      DetailPrint "gds32.dll i mappen är 32-bitars: 32-bitarsprogrammet installeras."
    ${EndIf}
  ${EndIf}
FunctionEnd
!endif

Function un.onInit
!if "${BITS}" != "32"
  SetRegView 64
!endif
FunctionEnd

Section "Datumkontroll"
  SetOutPath "$INSTDIR"
!if "${BITS}" == "both"
  Call PickWidth
  ${If} $Bits == 64
    !include "${FILES_DIR}/install-files-64.nsh"
  ${Else}
    !include "${FILES_DIR}/install-files-32.nsh"
  ${EndIf}
!else
  !include "${FILES_DIR}/install-files.nsh"
!endif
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
!if "${BITS}" == "both"
  ; The uninstaller takes back the files of the width installed here.
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "Bits" $Bits
  ${If} $Bits == 64
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  ${Else}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB_32}
  ${EndIf}
!else
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
!endif
SectionEnd

; Only what the installer put there goes; tovek.ini and the suite's other
; programs stay, and so does the folder when anything else is in it.
Section "Uninstall"
!if "${BITS}" == "both"
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "Bits"
  ${If} $0 == 32
    !include "${FILES_DIR}/uninstall-files-32.nsh"
  ${Else}
    !include "${FILES_DIR}/uninstall-files-64.nsh"
  ${EndIf}
!else
  !include "${FILES_DIR}/uninstall-files.nsh"
!endif
  Delete "$SMPROGRAMS\Datumkontroll.lnk"
  Delete "$INSTDIR\${UNINSTALLER}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  RMDir "$INSTDIR"
SectionEnd
