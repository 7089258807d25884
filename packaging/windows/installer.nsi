; The Windows installer. Into the folder the user picks, which is the Tovek
; suite's folder where tovek.ini lives, it puts the program: datumkontroll.exe,
; datumkontroll.com and the folder datumkontroll with everything else, and
; its own uninstaller, datumkontroll-avinstallera.exe. Nothing else: the
; suite's programs and libraries, and any other program's, stay as they are.
; A shortcut in the Start menu for all users, and an entry under Add/Remove
; Programs for that folder, so that two suites on one machine keep one each.
; Runs silently with /S /D=FOLDER.
;
; Defined by scripts/windows/build.sh: VERSION, BITS (64 or 32), SIZE_KB,
; FILES_DIR (install-files.nsh, uninstall-files.nsh), OUTFILE, ICON.
;
; BITS "both" (scripts/windows/build-dual.sh) carries the 64-bit and the
; 32-bit program and installs the one that fits the chosen folder: the width
; of the suite's gds32.dll there, which the program must match to load it;
; without one, the width of Windows. It is a 32-bit installer, so that it
; runs on either Windows. FILES_DIR then holds the lists with -64 and -32 in
; their names, and SIZE_KB_32 is the 32-bit program's size.

Unicode true
!if "${BITS}" == "64"
  Target amd64-unicode
!endif
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

!define UNINSTALL_ROOT "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALLER "datumkontroll-avinstallera.exe"

Name "Datumkontroll ${VERSION}"
OutFile "${OUTFILE}"
!if "${BITS}" == "64"
  !define DEFAULT_DIR "$PROGRAMFILES64\Tovek"
!else
  !define DEFAULT_DIR "$PROGRAMFILES32\Tovek"
!endif
InstallDir "${DEFAULT_DIR}"
BrandingText "Datumkontroll ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

Var UninstallKey
Var Shortcut

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_DIRECTORYPAGE_TEXT_TOP "Välj mappen där Tovek-programmen och tovek.ini ligger. Datumkontroll läser tovek.ini i sin egen mapp."
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckSuiteFolder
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

; The names that belong to one folder's installation: its Add/Remove
; Programs entry ($UninstallKey; a key's name cannot hold "\", so the folder
; is written with "/") and its Start-menu shortcut ($Shortcut, named after
; the folder's last part).
!macro DEFINE_FOLDER_NAMES un
Function ${un}FolderNames
  Push $0
  Push $1
  Push $2
  StrCpy $0 ""
  StrCpy $1 0
  loop:
    StrCpy $2 $INSTDIR 1 $1
    StrCmp $2 "" done
    StrCmp $2 "\" 0 +2
      StrCpy $2 "/"
    StrCpy $0 "$0$2"
    IntOp $1 $1 + 1
    Goto loop
  done:
  StrCpy $UninstallKey "${UNINSTALL_ROOT}\Datumkontroll $0"
  ; The last part of the folder's name: after its last "\".
  StrLen $1 $INSTDIR
  StrCpy $0 $INSTDIR
  last:
    IntOp $1 $1 - 1
    IntCmp $1 0 lastdone lastdone
    StrCpy $2 $INSTDIR 1 $1
    StrCmp $2 "\" 0 last
    IntOp $1 $1 + 1
    StrCpy $0 $INSTDIR "" $1
  lastdone:
  StrCpy $Shortcut "$SMPROGRAMS\Datumkontroll ($0).lnk"
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro DEFINE_FOLDER_NAMES ""
!insertmacro DEFINE_FOLDER_NAMES "un."

; BASE\Tovek, else the first folder just below BASE that holds tovek.ini,
; into $0; empty when there is none.
Function FindSuiteBelow
  Exch $1
  Push $2
  Push $3
  StrCpy $0 ""
  ${If} ${FileExists} "$1\Tovek\tovek.ini"
    StrCpy $0 "$1\Tovek"
  ${Else}
    FindFirst $2 $3 "$1\*"
    ${DoWhile} $3 != ""
      ${If} $3 != "."
      ${AndIf} $3 != ".."
      ${AndIf} ${FileExists} "$1\$3\tovek.ini"
        StrCpy $0 "$1\$3"
        ${Break}
      ${EndIf}
      FindNext $2 $3
    ${Loop}
    FindClose $2
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

Function .onInit
!if "${BITS}" == "64"
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "Den här installationen är för 64-bitars Windows." /SD IDOK
    Abort
  ${EndIf}
!endif
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
  ; The folder follows the suite: where the default has no tovek.ini (and
  ; no /D= named another), the first suite found in the program folders.
  ${IfNot} ${FileExists} "$INSTDIR\tovek.ini"
  ${AndIf} $INSTDIR == "${DEFAULT_DIR}"
    Push $PROGRAMFILES32
    Call FindSuiteBelow
    ${If} $0 == ""
    ${AndIf} ${RunningX64}
      Push $PROGRAMFILES64
      Call FindSuiteBelow
    ${EndIf}
    ${If} $0 != ""
      StrCpy $INSTDIR $0
    ${EndIf}
  ${EndIf}
FunctionEnd

; The program reads tovek.ini beside itself: a folder without one is most
; likely not the suite's.
Function CheckSuiteFolder
  ${IfNot} ${FileExists} "$INSTDIR\tovek.ini"
    MessageBox MB_YESNO|MB_ICONEXCLAMATION "Det finns ingen tovek.ini i $INSTDIR.$\r$\n$\r$\nDatumkontroll läser tovek.ini i sin egen mapp och behöver installeras i Tovek-programmens mapp. Installera här ändå?" /SD IDYES IDYES +2
    Abort
  ${EndIf}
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

; The program must have the width of the suite's client library to load it.
Function PickWidth
  ${If} ${RunningX64}
    StrCpy $Bits 64
  ${Else}
    StrCpy $Bits 32
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\gds32.dll"
    Push "$INSTDIR\gds32.dll"
    Call MachineOf
    ${If} $0 == 332
      StrCpy $Bits 32
      DetailPrint "gds32.dll i mappen är 32-bitars: 32-bitarsprogrammet installeras, som kan läsa in det."
    ${ElseIf} $0 == 34404
      DetailPrint "gds32.dll i mappen är 64-bitars: 64-bitarsprogrammet installeras, som kan läsa in det."
    ${Else}
      DetailPrint "gds32.dll i mappen går inte att läsa som ett Windows-bibliotek: $Bits-bitarsprogrammet installeras, som Windows."
    ${EndIf}
  ${Else}
    DetailPrint "Ingen gds32.dll i mappen: $Bits-bitarsprogrammet installeras, som Windows. Det använder Firebird-klienten (fbclient.dll) som är installerad för $Bits-bitarsprogram."
  ${EndIf}
FunctionEnd
!endif

Function un.onInit
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
FunctionEnd

Section "Datumkontroll"
  SetShellVarContext all
  Call FolderNames
  ; A version already in this folder goes first, by its own uninstaller,
  ; which knows what it put there: what the new version no longer has does
  ; not stay behind.
  ${If} ${FileExists} "$INSTDIR\${UNINSTALLER}"
    DetailPrint "Tar bort den tidigare versionen i $INSTDIR"
    ExecWait '"$INSTDIR\${UNINSTALLER}" /S _?=$INSTDIR'
  ${EndIf}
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
  CreateShortCut "$Shortcut" "$INSTDIR\datumkontroll.exe" "" "$INSTDIR\datumkontroll.exe" 0
  WriteRegStr HKLM "$UninstallKey" "DisplayName" "Datumkontroll ($INSTDIR)"
  WriteRegStr HKLM "$UninstallKey" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "$UninstallKey" "Publisher" "Tovek"
  WriteRegStr HKLM "$UninstallKey" "DisplayIcon" "$INSTDIR\datumkontroll.exe"
  WriteRegStr HKLM "$UninstallKey" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "$UninstallKey" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "$UninstallKey" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "$UninstallKey" "NoModify" 1
  WriteRegDWORD HKLM "$UninstallKey" "NoRepair" 1
!if "${BITS}" == "both"
  ; The uninstaller takes back the files of the width installed here.
  WriteRegDWORD HKLM "$UninstallKey" "Bits" $Bits
  ${If} $Bits == 64
    WriteRegDWORD HKLM "$UninstallKey" "EstimatedSize" ${SIZE_KB}
  ${Else}
    WriteRegDWORD HKLM "$UninstallKey" "EstimatedSize" ${SIZE_KB_32}
  ${EndIf}
!else
  WriteRegDWORD HKLM "$UninstallKey" "EstimatedSize" ${SIZE_KB}
!endif
SectionEnd

; Only what the installer put there goes: tovek.ini, the suite's programs and
; anything else in the folder stay, and so does the folder when anything is
; left in it.
Section "Uninstall"
  SetShellVarContext all
  Call un.FolderNames
!if "${BITS}" == "both"
  ReadRegDWORD $0 HKLM "$UninstallKey" "Bits"
  ${If} $0 == 32
    !include "${FILES_DIR}/uninstall-files-32.nsh"
  ${Else}
    !include "${FILES_DIR}/uninstall-files-64.nsh"
  ${EndIf}
!else
  !include "${FILES_DIR}/uninstall-files.nsh"
!endif
  Delete "$Shortcut"
  Delete "$INSTDIR\${UNINSTALLER}"
  DeleteRegKey HKLM "$UninstallKey"
  RMDir "$INSTDIR"
SectionEnd
